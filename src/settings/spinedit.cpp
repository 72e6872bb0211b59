#include "spinedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>

namespace {

bool isDigitOrSign(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

// Backspace, Tab, Enter, Esc, Delete and the like.
bool isEditingCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // Numbers outside the range are brought to its nearer end by fixup(); what
    // is left uncorrected there is no number, and keeps the previous value.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers shortcuts =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString typed = event->text();
    const bool refused = !(event->modifiers() & shortcuts) && !typed.isEmpty() &&
                         !std::all_of(typed.begin(), typed.end(), [](QChar c) {
                             return isDigitOrSign(c) || isEditingCharacter(c);
                         });
    if (refused) {
        QApplication::beep();
        emit keyRefused();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

QValidator::State SpinEdit::validate(QString& text, int& /*position*/) const
{
    if (!std::all_of(text.begin(), text.end(), isDigitOrSign))
        return QValidator::Invalid;
    bool converted = false;
    const int value = text.toInt(&converted, 10);
    return converted && value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                                 : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& text) const
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (!number.match(text).hasMatch())
        return;
    bool converted = false;
    const qlonglong value = text.toLongLong(&converted, 10);
    // Too many digits for any integer: the sign tells the nearer end.
    const qlonglong nearer = converted         ? std::clamp<qlonglong>(value, minimum(), maximum())
                             : text[0] == u'-' ? minimum()
                                               : maximum();
    text = QString::number(nearer);
}
