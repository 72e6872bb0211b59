#pragma once

#include "livesettings.h"
#include "programvalues.h"
#include "serverreview.h"

#include <QString>

// The language a visitor reads the built-in start and end pages in: Japanese
// pages are Shift_JIS, English ones UTF-8.
enum class PageLanguage { Japanese, English };

// The review's page language; a value the list does not hold is Japanese.
PageLanguage pageLanguage(const ServerReview& review);

// The entry of the protocol list (dropProtocol) at the index, or an empty text
// for an index outside the list.
QString protocolText(int dropProtocol);

// The review's editTiming text when cboxTiming is set, otherwise "0".
QString refreshDelay(const ServerReview& review);

// The address as the host of a URL: an IPv6 address in brackets.
QString hostInUrl(const QString& addressText);

// Protocol, "://", the address as a URL's host, "/" and the path on the
// dial-up server.
QString redirectAddress(const ServerReview& review, const QString& addressText);

// The server name; the address when the name is empty (blanks count as a name).
QString pageTitle(const ServerReview& review, const QString& addressText);

// How soon the start page forwards the visitor: " 5 秒後" or "すぐ"; in English
// " in 5 seconds" or " right away".
QString delayPhrase(const ServerReview& review, PageLanguage language = PageLanguage::Japanese);

// The notice of the start or end page: the review's own text when its check
// box is set, otherwise the program's in the page's language.
QString noticeText(const ServerReview& review, MessageKind kind,
                   PageLanguage language = PageLanguage::Japanese);

// Everything a built-in page inserts, read at the moment of the build.
struct PageValues {
    PageLanguage language = PageLanguage::Japanese;
    QString refreshDelay;
    QString redirectAddress;
    QString title;
    bool serverInfo = false;
    QString description;
    QString keywords;
    QString notice;
    QString delayPhrase;
    QString adminEmail;
    QString adminName;
    QString homePageUrl;
    QString versionText;

    static PageValues of(const ServerReview& review, const QString& addressText, MessageKind kind,
                         const LiveSettings& settings, const QString& versionText);
};
