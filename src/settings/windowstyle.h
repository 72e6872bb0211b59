#pragma once

class QLabel;
class QLineEdit;
class QString;
class QTabWidget;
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
// Gives such a label another text, set the same way.
void setCompactText(QLabel* label, const QString& text);

// A control without a hint of its own shows none, not its group's: Qt would
// hand the request on to the parent. Covers the window's named controls.
void showOwnHintsOnly(QWidget* window);

// Where a display's text is longer than the field, the whole text is the
// field's hint.
void showWholeTextAsHint(QLineEdit* field);

// Narrows the captions of a notebook's tabs, as little as needed, so that all
// shown tabs stand in the one row: a tab behind a scroll arrow is unreadable.
// Runs again whenever tabs are shown or hidden.
void fitTabsInOneRow(QTabWidget* notebook);
