/*
 * Builds the page that one review's upload sends and hands it to the transfer file, which skips
 * the write when the same page is already there. A review with its own HTML file sends that file
 * with its macros replaced and no re-encoding. Any other review gets a built-in page composed from
 * PageValues: Redirect when the start/end setting is off, otherwise Start or End by the message
 * kind. It is UTF-8 only for an English Start or End page and Shift_JIS in every other case.
 */
#include "pagebuilder.h"

#include "builtinpages.h"
#include "pagevalues.h"
#include "shiftjis.h"
#include "transferfile.h"
#include "userpage.h"

#include <QStandardPaths>

QString defaultTransferFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/RIVO_TRANSFER.html");
}

PageBuilder::PageBuilder(const ProgramValues& values, const LiveSettings& settings,
                         const Clock& clock, QString transferFilePath)
    : m_values(values), m_settings(settings), m_clock(clock),
      m_transferFile(std::move(transferFilePath))
{
}

void PageBuilder::BuildPage(const QString& addressText, int reviewIndex) const
{
    // The index must be below REVIEW_SLOTS; Q_ASSERT checks this only in debug builds, and a
    // release build indexes the table unchecked.
    Q_ASSERT(reviewIndex >= 0 && reviewIndex < REVIEW_SLOTS);
    const ServerReview& review = m_values.reviewTable[reviewIndex];
    const MessageKind kind = m_values.sendKind;

    if (review.cboxOriginalHTML) {
        const QString& userFile =
            kind == MessageKind::StartMessage ? review.editOrgHTML_Start : review.editOrgHTML_End;
        // The user's bytes go out as read; only the transfer file's CR LF line ends change them.
        const QByteArray page = replacePageMacros(readUserPage(userFile), addressText, m_clock);
        m_transferFile.write(page);
        return;
    }

    // Any kind that is not StartMessage counts as the end message, so the End page is chosen for
    // it.
    const BuiltInPage page = !m_settings.startEnd()              ? BuiltInPage::Redirect
                             : kind == MessageKind::StartMessage ? BuiltInPage::Start
                                                                 : BuiltInPage::End;
    const PageValues values =
        PageValues::of(review, addressText, kind, m_settings, m_values.versionText);
    const QString text = composePage(page, values);
    // The redirect page shows no text: it keeps its Shift_JIS whatever the
    // language.
    const bool utf8 = values.language == PageLanguage::English && page != BuiltInPage::Redirect;
    m_transferFile.write(utf8 ? text.toUtf8() : toShiftJis(text));
}
