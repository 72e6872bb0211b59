#include "qtfilechooser.h"

#include <QFileDialog>

QtFileChooser::QtFileChooser(QWidget* parent) : m_openHTML(std::make_unique<QFileDialog>(parent))
{
    m_openHTML->setObjectName(QStringLiteral("openHTML"));
    m_openHTML->setWindowTitle(QStringLiteral("オリジナル HTML ファイル"));
    m_openHTML->setAcceptMode(QFileDialog::AcceptOpen);
    m_openHTML->setFileMode(QFileDialog::ExistingFile);
    const QString htmlFilter = QStringLiteral("ハイパーテキストファイル (*.html *.htm)");
    m_openHTML->setNameFilters({htmlFilter, QStringLiteral("全てのファイル (*)")});
    m_openHTML->selectNameFilter(htmlFilter);
    // The choices read "ハイパーテキストファイル" and "全てのファイル", without
    // their patterns.
    m_openHTML->setOption(QFileDialog::HideNameFilterDetails);
}

QtFileChooser::~QtFileChooser() = default;

std::optional<QString> QtFileChooser::chooseHtmlFile()
{
    if (!m_lastFile.isEmpty())
        m_openHTML->selectFile(m_lastFile);
    if (m_openHTML->exec() != QDialog::Accepted || m_openHTML->selectedFiles().isEmpty())
        return std::nullopt;
    m_lastFile = m_openHTML->selectedFiles().constFirst();
    return m_lastFile;
}
