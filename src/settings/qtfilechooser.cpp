#include "qtfilechooser.h"

#include <QCoreApplication>
#include <QFileDialog>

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

std::optional<QString> QtFileChooser::chooseHtmlFile()
{
    QFileDialog* openHTML = dialog();
    if (!m_lastFile.isEmpty())
        openHTML->selectFile(m_lastFile);
    if (openHTML->exec() != QDialog::Accepted || openHTML->selectedFiles().isEmpty())
        return std::nullopt;
    m_lastFile = openHTML->selectedFiles().constFirst();
    return m_lastFile;
}
