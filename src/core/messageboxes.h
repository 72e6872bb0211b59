#pragma once

#include <QString>

// The program's own message boxes: titled "RIVO", one OK button, modal.
// Tests give a recording implementation so that nothing ever blocks.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void showMessage(const QString& text) = 0;
    // A question answered はい or いいえ. Where nobody can answer (no
    // display), the answer is いいえ.
    virtual bool askYesNo(const QString& text)
    {
        Q_UNUSED(text);
        return false;
    }
};
