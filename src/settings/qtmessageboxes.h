#pragma once

#include "messageboxes.h"

class QWidget;

// The program's message box: titled "RIVO", one OK button, no icon, modal.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : m_parent(parent) {}

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text) override;

private:
    QWidget* m_parent;
};
