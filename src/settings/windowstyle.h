#pragma once

class QLabel;
class QWidget;

// Gives a window the program's text: "ＭＳ Ｐゴシック" at 12 pixels, with the
// nearest Japanese gothic faces where it is missing.
void applyWindowFont(QWidget* window);

// Paints a field in the colour of button faces, as the program's display-only
// fields are.
void paintButtonFace(QWidget* field);

// Sets a wrapped label's lines as closely as the window's own face sets them,
// whatever face stands in for it: the window's layout is made for that.
void setCompactLines(QLabel* label);
