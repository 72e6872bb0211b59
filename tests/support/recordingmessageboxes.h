#pragma once

#include "messageboxes.h"

#include <QStringList>

// Message boxes that only note what they were asked to show, so that no test
// ever blocks on a modal box.
class RecordingMessageBoxes : public MessageBoxes {
public:
    QStringList messages;
    void showMessage(const QString& text) override { messages.append(text); }
};
