#pragma once

#include "filechooser.h"

#include <memory>

class QFileDialog;
class QWidget;

// The one dialog "オリジナル HTML ファイル": existing files only, HTML files
// shown first, opening on the file the field holds, else on the file chosen
// last, else in the user's home folder. The dialog is made when it is first
// needed; its list names types and dates in the program's language.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr);
    ~QtFileChooser() override;

    std::optional<QString> chooseHtmlFile(const QString& currentFile) override;

    QFileDialog* dialog();

private:
    QWidget* m_parent;
    std::unique_ptr<QFileDialog> m_openHTML;
    QString m_lastFile;
};
