/*
 * Holds the settings rules that sit apart from the store: trimming the review list, clamping the
 * check interval, normalising line breaks, checking required fields for each publish method, and
 * refusing bad review names and key file paths. Each refusal gives an empty string when the input
 * passes, otherwise a translated message. Missing-field texts are concatenated, each ending in a
 * list separator, so one message can name every gap across all reviews.
 */
#include "settingsrules.h"

#include "listtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

QStringList reviewNamesFromListText(const QString& listText)
{
    QStringList names = splitListText(listText);
    // An empty list reads as the one default name, and more than REVIEW_SLOTS names are cut to the
    // first REVIEW_SLOTS.
    if (names.isEmpty())
        return {QStringLiteral("メインレビュー")};
    if (names.size() > REVIEW_SLOTS)
        names.resize(REVIEW_SLOTS);
    return names;
}

CheckInterval loadedCheckInterval(int storedMinutes, int storedSeconds)
{
    CheckInterval interval;
    // Minutes are kept to 0..9 and seconds to 0..59, with at least 10 seconds in all. Examples:
    // (0,3) gives 0:10, (12,-5) gives 9:00, and (0,70) gives 0:59.
    interval.minutes = std::clamp(storedMinutes, 0, 9);
    interval.seconds = std::clamp(storedSeconds, 0, 59);
    if (interval.minutes == 0 && interval.seconds < 10)
        interval.seconds = 10;
    return interval;
}

QString protocolLabel(const QString& protocol)
{
    return protocol + QCoreApplication::translate("SettingsRules", "://現在のIPアドレス/");
}

QString withCrLfBreaks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone CR, a lone LF and a CR LF each become one CR LF; skipping the LF after a CR keeps
        // the pair from doubling. Example: "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n".
        if (c == u'\r') {
            result += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            result += QStringLiteral("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

namespace {

// The values a DNS update cannot do without; the zone is found by the
// server when it is left empty, and the TTL always has one.
QString missingDnsUpdateFields(const QString& name, const ServerReview& review)
{
    QString missing;
    // Trimmed, so a value of only spaces counts as missing.
    if (review.editDnsServer.trimmed().isEmpty())
        missing += name + QCoreApplication::translate("SettingsRules", " の DNSサーバー、");
    if (review.editDnsName.trimmed().isEmpty())
        missing += name + QCoreApplication::translate("SettingsRules", " の 公開する名前、");
    if (review.editDnsKeyName.trimmed().isEmpty())
        missing += name + QCoreApplication::translate("SettingsRules", " の TSIG 鍵の名前、");
    if (review.editDnsSecret.trimmed().isEmpty())
        missing += name + QCoreApplication::translate("SettingsRules", " の TSIG 鍵の秘密、");
    return missing;
}

// The values an update of a dynamic DNS service cannot do without.
QString missingServiceFields(const QString& name, const ServerReview& review)
{
    QString missing;
    if (review.editServiceUrl.trimmed().isEmpty())
        missing += name + QCoreApplication::translate("SettingsRules", " の 更新 URL、");
    if (review.editServiceAccount.trimmed().isEmpty())
        missing +=
            name + QCoreApplication::translate("SettingsRules", " の サービスのアカウント、");
    // Not trimmed, unlike the fields around it, so a password of spaces counts as given.
    if (review.editServicePassword.isEmpty())
        missing +=
            name + QCoreApplication::translate("SettingsRules", " の サービスのパスワード、");
    if (review.editServiceHosts.trimmed().isEmpty())
        missing += name + QCoreApplication::translate("SettingsRules", " の ホスト名、");
    return missing;
}

} // namespace

QString missingRequiredFields(const QStringList& names, ReviewTable& table)
{
    QString missing;
    // Only the first REVIEW_SLOTS names are checked, and each name is paired with the table entry
    // at the same position.
    const qsizetype count = std::min<qsizetype>(names.size(), REVIEW_SLOTS);
    for (qsizetype i = 0; i < count; ++i) {
        ServerReview& review = table[static_cast<size_t>(i)];
        const QString& name = names[i];
        // DNS-update and service reviews are checked for their own fields only; the upload fields
        // below are skipped for them.
        if (publishMethodOf(review) == PublishMethodKind::DnsUpdate) {
            missing += missingDnsUpdateFields(name, review);
            continue;
        }
        if (publishMethodOf(review) == PublishMethodKind::Service) {
            missing += missingServiceFields(name, review);
            continue;
        }
        if (review.editRemote.isEmpty())
            missing += name + QCoreApplication::translate("SettingsRules", " の サーバー名、");
        if (review.editAccount.isEmpty())
            missing += name + QCoreApplication::translate("SettingsRules", " の アカウント、");
        // No password is required when the page goes by SFTP.
        if (review.editPassword.isEmpty() && !pageGoesBySftp(review))
            missing += name + QCoreApplication::translate("SettingsRules", " の パスワード、");
        // An empty directory is filled in as "./" rather than reported, which is why the table is
        // not const.
        if (review.editDirectory.isEmpty())
            review.editDirectory = QStringLiteral("./");
        if (review.editFile.isEmpty())
            missing += name + QCoreApplication::translate("SettingsRules", " の ファイル名、");
    }
    return missing;
}

bool pageGoesBySftp(const ServerReview& review)
{
    return publishMethodOf(review) == PublishMethodKind::Page &&
           review.dropEncryption == SFTP_ENCRYPTION;
}

QString requiredFieldMessage(const QString& missingFields)
{
    return missingFields +
           QCoreApplication::translate(
               "SettingsRules",
               "が入力されていません。これらは省略できない要素なので、必ず入力してください。");
}

namespace {

bool hasLineBreakOrControl(const QString& name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        // Control characters, plus the Unicode line and paragraph separators, which are not in the
        // control category.
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

} // namespace

QString reviewNameRefusal(const QString& name, const QStringList& names, const QString& currentName)
{
    if (name.isEmpty())
        return QCoreApplication::translate(
            "SettingsRules", "レビュー名が入力されていません。レビュー名を入力してください。");
    if (hasLineBreakOrControl(name))
        return QCoreApplication::translate(
            "SettingsRules",
            "レビュー名に改行や制御文字は使えません。一行のレビュー名を入力してください。");
    // A review keeping its own name is not a duplicate.
    if (name != currentName && names.contains(name))
        return QCoreApplication::translate(
                   "SettingsRules",
                   "「%1」という名前のレビューは既にあります。別のレビュー名を入力してください。")
            .arg(name);
    return QString();
}

QString keyFilePath(const QString& given)
{
    // Only "~/" is expanded, keeping its slash: "~/.ssh/id" gives the home path plus "/.ssh/id". A
    // bare "~" stays as given and then fails the absolute-path check.
    return given.startsWith(QStringLiteral("~/")) ? QDir::homePath() + given.mid(1) : given;
}

QString keyFileRefusal(const QString& path)
{
    // An empty path passes, as no key file at all.
    if (path.isEmpty())
        return QString();
    if (hasLineBreakOrControl(path))
        return QCoreApplication::translate("SettingsRules", "改行や制御文字は使えません");
    if (!QDir::isAbsolutePath(path))
        return QCoreApplication::translate("SettingsRules",
                                           "絶対パスか ~/ で始まるパスで指定してください");
    const QFileInfo file(path);
    if (!file.exists())
        return QCoreApplication::translate("SettingsRules", "ファイル %1 がありません").arg(path);
    if (!file.isFile())
        return QCoreApplication::translate("SettingsRules", "%1 はファイルではありません")
            .arg(path);
    if (!file.isReadable())
        return QCoreApplication::translate("SettingsRules", "ファイル %1 を読む権限がありません")
            .arg(path);
    return QString();
}
