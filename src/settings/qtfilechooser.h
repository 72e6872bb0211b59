#pragma once

#include "filechooser.h"

#include <memory>

class QFileDialog;
class QWidget;

// The dialogs "オリジナル HTML ファイル" and "秘密鍵ファイル": existing files
// only, each opening on the file its field holds, else on the file it chose
// last, else in its own folder: the user's home folder for pages (HTML files
// shown first), ~/.ssh for keys where there is one. A dialog is made when it
// is first needed; its list names types and dates in the program's language.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr);
    ~QtFileChooser() override;

    std::optional<QString> chooseHtmlFile(const QString& currentFile) override;
    std::optional<QString> chooseKeyFile(const QString& currentFile) override;

    QFileDialog* dialog();
    QFileDialog* keyDialog();

private:
    std::unique_ptr<QFileDialog> newDialog(const QString& name, const QString& title) const;

    QWidget* m_parent;
    std::unique_ptr<QFileDialog> m_openHTML;
    QString m_lastFile;
    std::unique_ptr<QFileDialog> m_openKey;
    QString m_lastKeyFile;
};
