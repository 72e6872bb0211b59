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

} // namespace

QtFileChooser::QtFileChooser(QWidget* parent) : m_parent(parent) {}

QtFileChooser::~QtFileChooser() = default;

// Made on first use: a file dialog watches the folder it shows, hidden or
// not, which costs a program at rest memory and wake-ups.
QFileDialog* QtFileChooser::dialog()
{
    if (m_openHTML)
        return m_openHTML.get();
    m_openHTML = std::make_unique<QFileDialog>(m_parent);
    m_openHTML->setObjectName(QStringLiteral("openHTML"));
    m_openHTML->setWindowTitle(
        QCoreApplication::translate("QtFileChooser", "オリジナル HTML ファイル"));
    m_openHTML->setAcceptMode(QFileDialog::AcceptOpen);
    m_openHTML->setFileMode(QFileDialog::ExistingFile);
    m_openHTML->setProxyModel(new FileListInLanguage(m_openHTML.get()));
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

std::optional<QString> QtFileChooser::chooseHtmlFile(const QString& currentFile)
{
    QFileDialog* openHTML = dialog();
    // Not the working folder, which for a program started from the desktop
    // is the root.
    const QString shown = currentFile.isEmpty() ? m_lastFile : currentFile;
    const QFileInfo file(shown);
    if (!shown.isEmpty() && file.absoluteDir().exists()) {
        openHTML->setDirectory(file.absoluteDir());
        openHTML->selectFile(file.absoluteFilePath());
    } else {
        openHTML->setDirectory(QDir::home());
    }
    if (openHTML->exec() != QDialog::Accepted || openHTML->selectedFiles().isEmpty())
        return std::nullopt;
    m_lastFile = openHTML->selectedFiles().constFirst();
    return m_lastFile;
}
