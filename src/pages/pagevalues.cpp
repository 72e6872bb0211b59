/*
 * Derives, from a review, the address, the message kind and the live settings, every value that a
 * built-in page inserts. PageValues::of fills them all at once, so a page built later sees
 * settings as they are then. The page's language is worked out first because the notice and the
 * delay phrase are chosen by it.
 */
#include "pagevalues.h"

#include <array>

namespace {

const std::array<QString, 2> PROTOCOLS = {QStringLiteral("http"), QStringLiteral("ftp")};

} // namespace

QString protocolText(int dropProtocol)
{
    // An index of -1 or 2 gives an empty text, and redirectAddress then starts with "://".
    if (dropProtocol < 0 || dropProtocol >= int(PROTOCOLS.size()))
        return {};
    return PROTOCOLS[dropProtocol];
}

PageLanguage pageLanguage(const ServerReview& review)
{
    // Only 1 means English; 0, negative and larger values all give Japanese.
    return review.dropPageLanguage == 1 ? PageLanguage::English : PageLanguage::Japanese;
}

QString refreshDelay(const ServerReview& review)
{
    // editTiming goes into the page unchecked.
    return review.cboxTiming ? review.editTiming : QStringLiteral("0");
}

QString hostInUrl(const QString& addressText)
{
    // A colon in the host would read as the start of a port.
    if (addressText.contains(u':'))
        return u'[' + addressText + u']';
    return addressText;
}

QString redirectAddress(const ServerReview& review, const QString& addressText)
{
    return protocolText(review.dropProtocol) + QStringLiteral("://") + hostInUrl(addressText) +
           u'/' + review.editDinamicServer;
}

QString pageTitle(const ServerReview& review, const QString& addressText)
{
    return review.editServerName.isEmpty() ? addressText : review.editServerName;
}

QString delayPhrase(const ServerReview& review, PageLanguage language)
{
    if (language == PageLanguage::English) {
        if (!review.cboxTiming)
            return QStringLiteral(" right away");
        return QStringLiteral(" in ") + review.editTiming +
               (review.editTiming == u"1" ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    }
    return review.cboxTiming ? u' ' + review.editTiming + QStringLiteral(" 秒後")
                             : QStringLiteral("すぐ");
}

QString noticeText(const ServerReview& review, MessageKind kind, PageLanguage language)
{
    const bool english = language == PageLanguage::English;
    if (kind == MessageKind::StartMessage)
        return review.cboxStartText ? review.memoStartText
               : english            ? QStringLiteral("Connecting to the server.")
                                    : QStringLiteral("サーバーに接続しています。");
    return review.cboxEndText ? review.memoEndText
           : english          ? QStringLiteral("The server is stopped.")
                              : QStringLiteral("サーバーは終了しています。");
}

PageValues PageValues::of(const ServerReview& review, const QString& addressText, MessageKind kind,
                          const LiveSettings& settings, const QString& versionText)
{
    PageValues v;
    v.language = pageLanguage(review);
    // Inside this member function the bare name would mean the data member, so :: picks the free
    // function.
    v.refreshDelay = ::refreshDelay(review);
    v.redirectAddress = ::redirectAddress(review, addressText);
    v.title = ::pageTitle(review, addressText);
    v.serverInfo = review.cboxServer;
    v.description = review.memoDescription;
    v.keywords = review.memoKeyword;
    // Both this line and the next read v.language, so it has to be set before them.
    v.notice = ::noticeText(review, kind, v.language);
    v.delayPhrase = ::delayPhrase(review, v.language);
    v.adminEmail = settings.adminEmail();
    v.adminName = settings.adminName();
    v.homePageUrl = settings.homePageUrl();
    v.versionText = versionText;
    return v;
}
