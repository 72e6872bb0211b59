#pragma once

#include <QString>
#include <optional>

// The file dialog of the user's own HTML pages. Tests give a scripted one so
// that nothing ever blocks.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The full path of the file the user accepted, or nothing when the user
    // cancelled. The dialog opens on `currentFile`, the one the field holds
    // (empty for none).
    virtual std::optional<QString> chooseHtmlFile(const QString& currentFile) = 0;
};
