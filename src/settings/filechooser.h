#pragma once

#include <QString>
#include <optional>

// The file dialogs of the window's file fields: the user's own HTML pages and
// an SFTP review's private key. Tests give a scripted one so that nothing
// ever blocks.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The full path of the file the user accepted, or nothing when the user
    // cancelled. The dialog opens on `currentFile`, the one the field holds
    // (empty for none).
    virtual std::optional<QString> chooseHtmlFile(const QString& currentFile) = 0;
    // The same for the private key file, whose folder is usually ~/.ssh.
    virtual std::optional<QString> chooseKeyFile(const QString& currentFile) = 0;
};
