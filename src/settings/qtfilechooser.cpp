#include "qtfilechooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The file list with its type and date columns in the program's language:
// Qt's list names types with texts its Japanese translation lacks ("Folder")
// and writes dates in the system locale's way, English where LANG is unset.
class FileListInLanguage : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case TYPE_COLUMN:
            return typeName(files->fileInfo(source));
        case DATE_COLUMN:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int TYPE_COLUMN = 2;
    static constexpr int DATE_COLUMN = 3;

    static QString typeName(const QFileInfo& file)
    {
        if (file.isDir())
            return QCoreApplication::translate("QtFileChooser", "フォルダー");
        if (file.suffix().isEmpty())
            return QCoreApplication::translate("QtFileChooser", "ファイル");
        return QCoreApplication::translate("QtFileChooser", "%1 ファイル").arg(file.suffix());
    }
};

// Opens `dialog` on `shown`, or in `folder` when there is no such file's
// folder, and gives the file the user accepted.
std::optional<QString> chooseIn(QFileDialog* dialog, const QString& shown, const QDir& folder)
{
    // Not the working folder, which for a program started from the desktop
    // is the root.
    const QFileInfo file(shown);
    if (!shown.isEmpty() && file.absoluteDir().exists()) {
        dialog->setDirectory(file.absoluteDir());
        dialog->selectFile(file.absoluteFilePath());
    } else {
        dialog->setDirectory(folder);
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

} // namespace

QtFileChooser::QtFileChooser(QWidget* parent) : m_parent(parent) {}

QtFileChooser::~QtFileChooser() = default;

std::unique_ptr<QFileDialog> QtFileChooser::newDialog(const QString& name,
                                                      const QString& title) const
{
    auto dialog = std::make_unique<QFileDialog>(m_parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setProxyModel(new FileListInLanguage(dialog.get()));
    return dialog;
}

// Made on first use: a file dialog watches the folder it shows, hidden or
// not, which costs a program at rest memory and wake-ups.
QFileDialog* QtFileChooser::dialog()
{
    if (m_openHTML)
        return m_openHTML.get();
    m_openHTML =
        newDialog(QStringLiteral("openHTML"),
                  QCoreApplication::translate("QtFileChooser", "オリジナル HTML ファイル"));
    const QString htmlFilter =
        QCoreApplication::translate("QtFileChooser", "ハイパーテキストファイル (*.html *.htm)");
    m_openHTML->setNameFilters(
        {htmlFilter, QCoreApplication::translate("QtFileChooser", "全てのファイル (*)")});
    m_openHTML->selectNameFilter(htmlFilter);
    // The choices read "ハイパーテキストファイル" and "全てのファイル", without
    // their patterns.
    m_openHTML->setOption(QFileDialog::HideNameFilterDetails);
    return m_openHTML.get();
}

// A private key file has no name pattern of its own: every file is listed,
// hidden ones too, as keys are kept in the hidden ~/.ssh.
QFileDialog* QtFileChooser::keyDialog()
{
    if (m_openKey)
        return m_openKey.get();
    m_openKey = newDialog(QStringLiteral("openKey"),
                          QCoreApplication::translate("QtFileChooser", "秘密鍵ファイル"));
    m_openKey->setNameFilter(QCoreApplication::translate("QtFileChooser", "全てのファイル (*)"));
    m_openKey->setOption(QFileDialog::HideNameFilterDetails);
    m_openKey->setFilter(m_openKey->filter() | QDir::Hidden);
    return m_openKey.get();
}

std::optional<QString> QtFileChooser::chooseHtmlFile(const QString& currentFile)
{
    const std::optional<QString> chosen =
        chooseIn(dialog(), currentFile.isEmpty() ? m_lastFile : currentFile, QDir::home());
    if (chosen)
        m_lastFile = *chosen;
    return chosen;
}

std::optional<QString> QtFileChooser::chooseKeyFile(const QString& currentFile)
{
    const QDir keys(QDir::home().filePath(QStringLiteral(".ssh")));
    const std::optional<QString> chosen =
        chooseIn(keyDialog(), currentFile.isEmpty() ? m_lastKeyFile : currentFile,
                 keys.exists() ? keys : QDir::home());
    if (chosen)
        m_lastKeyFile = *chosen;
    return chosen;
}
