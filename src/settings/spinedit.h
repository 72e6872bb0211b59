#pragma once

#include <QSpinBox>

// A spin field for a whole number. Typing takes digits, signs and editing keys
// only; any other key is refused with a beep. While the field has the focus it
// may hold any such text, a value outside the range included; when it loses
// the focus a number outside the range is set to the nearer end of the range,
// and a text that is no number at all gives back the previous value.
class SpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

signals:
    // A typed key was refused (and the beep sounded).
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
};
