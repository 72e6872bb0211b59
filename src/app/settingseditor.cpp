/*
 * Turns KEY=VALUE assignments from the command line into stored settings, and prints the stored
 * settings back in the same form. Two static tables drive both directions. Program-wide keys map
 * to one or more store entries, and keys of the form review.<name>.<field> map to one entry in
 * that review's section. Each table entry has a conversion that checks and normalises the value,
 * and a function that shows it. set() converts every assignment, then checks the rules that span
 * several keys, and writes nothing unless no assignment was refused. Secrets go through
 * setPassword() and are printed by show() as '#' comments that set() skips, so show()'s output can
 * be given back to set().
 */
#include "settingseditor.h"

#include "addresssourcechoice.h"
#include "addresssourcesettings.h"
#include "dnsmessage.h"
#include "ftpclient.h"
#include "listtext.h"
#include "namerules.h"
#include "passwordprotector.h"
#include "reviewsettings.h"
#include "servicesettings.h"
#include "settingskeys.h"
#include "settingsrules.h"
#include "settingsstore.h"
#include "storedsettings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace SettingsKeys;

// Printed by show(), inside a comment line, in place of a secret that is set, so the secret itself
// never reaches the output.
const QString SettingsEditor::PASSWORD_MASK = QStringLiteral("********");

namespace {

// Keys that start with this prefix belong to one review; set() splits the rest into the review
// name and the field at its last dot.
const QString REVIEW_PREFIX = QStringLiteral("review.");
// Splits the value of "reviews=" into names ("a,b" names two reviews), and joins them again when
// show() prints the list.
const QString REVIEW_SEPARATOR = QStringLiteral(",");
// In the order of the lists on the window's 接続 page.
const QStringList DATA_CONNECTIONS{"active", "passive", "auto"};
// The stored number is the position of the word: "none" is 0, "tls" is 1 and "sftp" is 2.
// Reordering a list changes what existing stored numbers mean.
const QStringList ENCRYPTIONS{"none", "tls", "sftp"};
const QStringList TRANSFER_MODES{"server", "binary"};
// In the order of the stored numbers: a page by FTP, a DNS update, a dynamic
// DNS service.
const QStringList PUBLISH_METHODS{"page", "dns", "service"};
// Positions in PUBLISH_METHODS ("dns" is 1, "service" is 2); they must stay in step with that list
// because stored method numbers are compared with them.
constexpr int DNS_METHOD = 1;
constexpr int SERVICE_METHOD = 2;
// "delete" is stored as 1, which is the text endRecordRefusals() looks for.
const QStringList END_RECORDS{"leave", "delete"};
// The interval is stored as whole minutes plus seconds, so the upper bound is 9 minutes 59
// seconds, that is 599 seconds.
constexpr int MIN_INTERVAL_SECONDS = 10;
constexpr int MAX_INTERVAL_SECONDS = 9 * 60 + 59;

// One value to store, or why the given value cannot be.
struct StoredValue {
    // Section and name address one entry of the SettingsStore; text is written as it stands,
    // already converted to the stored form.
    QString section;
    QString name;
    QString text;
};
using Conversion = std::function<std::optional<QString>(const QString& value, QString& refusal)>;

// Counts Unicode control characters (tab, CR, LF and the like) and the two Unicode line and
// paragraph separators; any of them would break a value kept on one line. Empty text has none.
bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

// Accepts any text, including an empty one, and returns it unchanged unless it holds a control
// character.
std::optional<QString> line(const QString& value, QString& refusal)
{
    if (hasControlCharacter(value)) {
        refusal = QCoreApplication::translate("SettingsEditor", "改行や制御文字は使えません");
        return std::nullopt;
    }
    return value;
}

// The empty check comes first, so an empty value gets the cannot-be-omitted refusal rather than
// passing the control-character test.
std::optional<QString> requiredLine(const QString& value, QString& refusal)
{
    if (value.isEmpty()) {
        refusal = QCoreApplication::translate("SettingsEditor", "省略できません");
        return std::nullopt;
    }
    return line(value, refusal);
}

std::optional<QString> directory(const QString& value, QString& refusal)
{
    // As the window stores an empty directory: the account's own folder.
    return line(value.isEmpty() ? QStringLiteral("./") : value, refusal);
}

// Every conversion that leaves refusal untouched relies on the caller passing an empty refusal
// string; set() declares a fresh one for each assignment.
std::optional<QString> server(const QString& value, QString& refusal)
{
    // requiredLine() has already written the refusal for an empty value or a control character, so
    // the code only returns here.
    if (!requiredLine(value, refusal))
        return std::nullopt;
    // What --show-settings prints for a review nobody filled in: given back,
    // the review stays as unfilled as it was, and the send still refuses it.
    if (ServerReview::isExampleServer(value))
        return value;
    // Whitespace anywhere is refused even before parseFtpHostField() runs, so " host" and "host
    // :21" fail the same way as a bad port does.
    if (value.contains(QRegularExpression(QStringLiteral("\\s"))) || !parseFtpHostField(value)) {
        refusal = QCoreApplication::translate(
            "SettingsEditor", "host か host:port（ポートは 1〜65535）で指定してください");
        return std::nullopt;
    }
    return value;
}

// The DNS values may stay empty while the review publishes its page; a DNS
// update refuses to start without them.
std::optional<QString> dnsServer(const QString& value, QString& refusal)
{
    // An empty DNS server passes without a check. Otherwise the rule function's text is both the
    // verdict and the message: empty means accepted.
    if (value.isEmpty())
        return value;
    refusal = dnsServerRefusal(value);
    if (!refusal.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> dnsName(const QString& value, QString& refusal)
{
    if (value.isEmpty())
        return value;
    refusal = dnsNameRefusal(value);
    if (!refusal.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> updateUrl(const QString& value, QString& refusal)
{
    if (value.isEmpty())
        return value;
    refusal = serviceUrlRefusal(value);
    if (!refusal.isEmpty())
        return std::nullopt;
    return value;
}

// Stored as the list the service is sent: the names separated by commas.
std::optional<QString> hostNames(const QString& value, QString& refusal)
{
    // A list that parses to no names is stored as an empty value. Any other list is checked, then
    // stored in the normalised form that serviceHostList() returns, joined with commas.
    if (serviceHostList(value).isEmpty())
        return QString();
    refusal = serviceHostsRefusal(value);
    if (!refusal.isEmpty())
        return std::nullopt;
    return serviceHostList(value).join(u',');
}

std::optional<QString> tsigAlgorithm(const QString& value, QString& refusal)
{
    // Unlike the other DNS values there is no shortcut for empty: tsigAlgorithmRefusal() judges
    // every value. An accepted value is stored in lower case.
    refusal = tsigAlgorithmRefusal(value);
    if (!refusal.isEmpty())
        return std::nullopt;
    return value.toLower();
}

std::optional<QString> flag(const QString& value, QString& refusal)
{
    // Case does not matter, so "ON", "Yes" and "TRUE" all store "1"; any other word, the empty one
    // included, is refused.
    const QString word = value.toLower();
    if (QStringList{"1", "on", "yes", "true"}.contains(word))
        return QStringLiteral("1");
    if (QStringList{"0", "off", "no", "false"}.contains(word))
        return QStringLiteral("0");
    refusal = QCoreApplication::translate("SettingsEditor", "on か off で指定してください");
    return std::nullopt;
}

std::optional<int> wholeNumber(const QString& value, int minimum, int maximum)
{
    // Only 1 to 9 ASCII digits match, so signs, spaces and empty text fail, and toInt() cannot
    // overflow because 999999999 fits an int. Leading zeros are accepted ("007" is 7). Failing
    // gives no message, so each caller writes its own.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(value).hasMatch())
        return std::nullopt;
    const int number = value.toInt();
    if (number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

std::optional<QString> dnsTtl(const QString& value, QString& refusal)
{
    if (!wholeNumber(value, 0, MAX_DNS_TTL)) {
        refusal = QCoreApplication::translate("SettingsEditor", "0〜%1 の秒数で指定してください")
                      .arg(MAX_DNS_TTL);
        return std::nullopt;
    }
    // Storing the parsed number rather than the text normalises "0300" to "300".
    return QString::number(value.toInt());
}

std::optional<QString> delay(const QString& value, QString& refusal)
{
    // Same shape as dnsTtl(), with a fixed range of 0 to 99999 seconds.
    if (!wholeNumber(value, 0, 99999)) {
        refusal =
            QCoreApplication::translate("SettingsEditor", "0〜99999 の秒数で指定してください");
        return std::nullopt;
    }
    return QString::number(value.toInt());
}

// In the order of the stored numbers.
const QStringList ADDRESS_SOURCE_NAMES{"dialup", "interface", "router", "web"};

// The stored number is the position in ADDRESS_SOURCE_NAMES, matched without regard to case, so
// "Router" is stored as "2".
std::optional<QString> addressSource(const QString& value, QString& refusal)
{
    const int kind = ADDRESS_SOURCE_NAMES.indexOf(value.toLower());
    if (kind < 0) {
        refusal = QCoreApplication::translate(
            "SettingsEditor", "dialup、interface、router か web で指定してください");
        return std::nullopt;
    }
    return QString::number(kind);
}

// Like the interface name: whether the source needs a URL is decided once all
// assignments are known.
std::optional<QString> serviceUrl(const QString& value, QString& refusal)
{
    // An empty URL is not judged here. For any other URL, only the URL is checked, through a
    // choice of the web-service kind. The whole choice is judged later by addressSourceAfter().
    if (!value.isEmpty())
        refusal = addressSourceRefusal({AddressSourceKind::WebService, {}, false, value});
    if (!refusal.isEmpty())
        return std::nullopt;
    return value;
}

// An empty name is stored as no interface: whether the source needs one is
// decided once all assignments are known.
std::optional<QString> interfaceName(const QString& value, QString& refusal)
{
    // As serviceUrl(), but with the interface name put into a choice of the network-interface
    // kind.
    if (!value.isEmpty())
        refusal = addressSourceRefusal({AddressSourceKind::NetworkInterface, value, false, {}});
    if (!refusal.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> pageLanguage(const QString& value, QString& refusal)
{
    // "ja" is stored as 0 and "en" as 1; show() prints every stored number other than 1 as "ja".
    const int index = QStringList{"ja", "en"}.indexOf(value.toLower());
    if (index < 0) {
        refusal = QCoreApplication::translate("SettingsEditor", "ja か en で指定してください");
        return std::nullopt;
    }
    return QString::number(index);
}

std::optional<QString> protocol(const QString& value, QString& refusal)
{
    // "http" is stored as 0 and "ftp" as 1.
    const int index = QStringList{"http", "ftp"}.indexOf(value.toLower());
    if (index < 0) {
        refusal = QCoreApplication::translate("SettingsEditor", "http か ftp で指定してください");
        return std::nullopt;
    }
    return QString::number(index);
}

// A list choice given by its word and stored as its position.
Conversion oneOf(const QStringList& words)
{
    // The word list is captured by value, so the closure stays valid after the caller's list is
    // gone. The refusal lists the choices, for example "none / tls / sftp".
    return [words](const QString& value, QString& refusal) -> std::optional<QString> {
        const int index = words.indexOf(value.toLower());
        if (index < 0) {
            refusal = QCoreApplication::translate("SettingsEditor", "%1 のどれかで指定してください")
                          .arg(words.join(QStringLiteral(" / ")));
            return std::nullopt;
        }
        return QString::number(index);
    };
}

// A SHA-256 fingerprint as the trace shows it ("AB:12:…") or as plain hex;
// stored as lower-case hex. Empty trusts no certificate of its own.
std::optional<QString> fingerprint(const QString& value, QString& refusal)
{
    // 64 hex digits are the 32 bytes of a SHA-256 digest.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // Colons are removed wherever they stand, and case is folded before the check, so "AB:12:…"
    // and "ab12…" store the same text.
    const QString digits = value.toLower().remove(u':');
    // Empty is let through and stored as empty, because the check applies only to a non-empty
    // value.
    if (!value.isEmpty() && !hex.match(digits).hasMatch()) {
        refusal = QCoreApplication::translate(
            "SettingsEditor",
            "SHA-256 フィンガープリント（16 進 64 桁、: 区切り可）で指定してください");
        return std::nullopt;
    }
    return digits;
}

// A host key as OpenSSH prints it: "SHA256:" and 43 characters of unpadded
// base64. Empty forgets the key the review trusted.
std::optional<QString> hostKey(const QString& value, QString& refusal)
{
    // Matched exactly as written, case included, and stored unchanged.
    static const QRegularExpression sha256(QStringLiteral("^SHA256:[A-Za-z0-9+/]{43}$"));
    if (!value.isEmpty() && !sha256.match(value).hasMatch()) {
        refusal = QCoreApplication::translate(
            "SettingsEditor", "ssh-keygen -l が示す形（SHA256:…）で指定してください");
        return std::nullopt;
    }
    return value;
}

// The private key file: an absolute path, or one under the home folder
// ("~/.ssh/id_ed25519"), of a file the user can read. Empty: no key file.
std::optional<QString> keyFile(const QString& value, QString& refusal)
{
    // The path is normalised by keyFilePath() first; that normalised form is what gets checked and
    // what gets stored.
    const QString path = keyFilePath(value);
    refusal = keyFileRefusal(path);
    if (!refusal.isEmpty())
        return std::nullopt;
    return path;
}

// Turns stored hex back into colon-separated upper-case pairs, for example "ab12cd" into
// "AB:12:CD", which fingerprint() accepts again. Empty stays empty.
QString fingerprintShown(const QString& stored)
{
    QStringList pairs;
    for (qsizetype i = 0; i < stored.size(); i += 2)
        pairs << stored.mid(i, 2).toUpper();
    return pairs.join(u':');
}

// Undoes escapedLines(): a backslash followed by n becomes CRLF, and a doubled backslash becomes
// one. Any other backslash, and a lone backslash at the end, is kept as it is. For example,
// one\ntwo becomes "one", CRLF, "two".
QString unescapedLines(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size() &&
            (value[i + 1] == u'n' || value[i + 1] == u'\\')) {
            text += value[i + 1] == u'n' ? QStringLiteral("\r\n") : QStringLiteral("\\");
            ++i;
        } else {
            text += value[i];
        }
    }
    return withCrLfBreaks(text);
}

QString escapedLines(const QString& text)
{
    // Backslashes are doubled before the line breaks are turned into \n. The other order would
    // double the backslash of every \n just written, and reading back would then yield a backslash
    // and an "n" instead of a break.
    QString value = withCrLfBreaks(text);
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    return value;
}

std::optional<QString> lines(const QString& value, QString& refusal)
{
    const QString text = unescapedLines(value);
    // The CRLF pairs are taken out before the test because CR and LF are control characters
    // themselves. Any other control character, a tab or a lone CR for example, is refused.
    if (hasControlCharacter(QString(text).remove(QStringLiteral("\r\n")))) {
        refusal = QCoreApplication::translate("SettingsEditor",
                                              "制御文字は使えません（改行は \\n で書きます）");
        return std::nullopt;
    }
    return text;
}

// What a program-wide key stores and how it is shown.
struct ProgramKey {
    // The key as typed. convert may yield several store entries (interval yields two), and shown
    // reads from the loaded settings.
    QString key;
    std::function<std::optional<std::vector<StoredValue>>(const QString&, QString&)> convert;
    std::function<QString(const StoredSettings&)> shown;
};

// Lifts a one-value conversion to a key that writes a single entry at the given section and name;
// on failure, the conversion's refusal is passed on unchanged.
std::function<std::optional<std::vector<StoredValue>>(const QString&, QString&)>
storedAs(const QString& section, const QString& name, Conversion conversion)
{
    return [=](const QString& value, QString& refusal) -> std::optional<std::vector<StoredValue>> {
        const std::optional<QString> text = conversion(value, refusal);
        if (!text)
            return std::nullopt;
        return std::vector<StoredValue>{{section, name, *text}};
    };
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

std::optional<QStringList> reviewList(const QString& value, QString& refusal)
{
    // The value is split on every comma, so a name cannot contain one; more names than
    // REVIEW_SLOTS are refused before any name is checked.
    const QStringList names = value.split(REVIEW_SEPARATOR);
    if (names.size() > REVIEW_SLOTS) {
        refusal = QCoreApplication::translate("SettingsEditor", "レビューは %1 件までです")
                      .arg(REVIEW_SLOTS);
        return std::nullopt;
    }
    QStringList seen;
    for (const QString& name : names) {
        // Each name is checked against the names before it, so the order of the list decides which
        // of two clashing names is reported.
        const QString nameRefusal = reviewNameRefusal(name, seen);
        if (!nameRefusal.isEmpty()) {
            refusal = nameRefusal;
            return std::nullopt;
        }
        if (hasControlCharacter(name)) {
            refusal = QCoreApplication::translate("SettingsEditor",
                                                  "レビュー名に改行や制御文字は使えません");
            return std::nullopt;
        }
        seen.append(name);
    }
    return names;
}

const std::vector<ProgramKey>& programKeys()
{
    // Built once on the first call. The order of the entries is also the order in which show()
    // prints the keys.
    static const std::vector<ProgramKey> keys{
        {QStringLiteral("name"), storedAs(USER_SECTION, NAME, line),
         [](const StoredSettings& s) { return s.adminName(); }},
        {QStringLiteral("email"), storedAs(USER_SECTION, EMAIL, line),
         [](const StoredSettings& s) { return s.adminEmail(); }},
        {QStringLiteral("reviews"),
         [](const QString& value, QString& refusal) -> std::optional<std::vector<StoredValue>> {
             const auto names = reviewList(value, refusal);
             if (!names)
                 return std::nullopt;
             // Only the list of names is written; the per-review sections are prepared later by
             // set().
             return std::vector<StoredValue>{{SERVICE_SECTION, REVIEW_LIST, joinListText(*names)}};
         },
         [](const StoredSettings& s) { return s.reviewNames().join(REVIEW_SEPARATOR); }},
        {QStringLiteral("source"), storedAs(MISC_SECTION, ADDRESS_SOURCE, addressSource),
         [](const StoredSettings& s) {
             // The kind's enum value indexes ADDRESS_SOURCE_NAMES, so the enum order must match
             // the order of that list.
             return ADDRESS_SOURCE_NAMES.at(int(s.addressSourceChoice().kind));
         }},
        {QStringLiteral("source-interface"),
         storedAs(MISC_SECTION, ADDRESS_INTERFACE, interfaceName),
         [](const StoredSettings& s) { return s.addressSourceChoice().interfaceName; }},
        {QStringLiteral("source-url"), storedAs(MISC_SECTION, ADDRESS_SERVICE_URL, serviceUrl),
         [](const StoredSettings& s) { return s.addressSourceChoice().webServiceUrl; }},
        {QStringLiteral("source-ipv6"), storedAs(MISC_SECTION, ADDRESS_IPV6, flag),
         [](const StoredSettings& s) { return onOff(s.addressSourceChoice().ipv6); }},
        {QStringLiteral("forward"), storedAs(MISC_SECTION, FORWARD, flag),
         [](const StoredSettings& s) { return onOff(s.forward()); }},
        {QStringLiteral("start-end"), storedAs(MISC_SECTION, START_END, flag),
         [](const StoredSettings& s) { return onOff(s.startEnd()); }},
        {QStringLiteral("hang-up"), storedAs(MISC_SECTION, RAS_DISCONNECT, flag),
         [](const StoredSettings& s) { return onOff(s.rasDisconnect()); }},
        {QStringLiteral("check"), storedAs(MISC_SECTION, RAS, flag),
         [](const StoredSettings& s) { return onOff(s.ras()); }},
        {QStringLiteral("interval"),
         [](const QString& value, QString& refusal) -> std::optional<std::vector<StoredValue>> {
             // For example, 135 seconds is stored as 2 minutes and 15 seconds; 9 or 600 is
             // refused.
             const auto seconds = wholeNumber(value, MIN_INTERVAL_SECONDS, MAX_INTERVAL_SECONDS);
             if (!seconds) {
                 refusal = QCoreApplication::translate("SettingsEditor",
                                                       "%1〜%2 の秒数で指定してください")
                               .arg(MIN_INTERVAL_SECONDS)
                               .arg(MAX_INTERVAL_SECONDS);
                 return std::nullopt;
             }
             return std::vector<StoredValue>{
                 {MISC_SECTION, DURATION_MIN, QString::number(*seconds / 60)},
                 {MISC_SECTION, DURATION_SEC, QString::number(*seconds % 60)}};
         },
         [](const StoredSettings& s) {
             // Printed in seconds, which is the form set() takes back.
             return QString::number(s.checkIntervalMilliseconds() / 1000);
         }},
        {QStringLiteral("schedule"), storedAs(MISC_SECTION, TIME_SCHEDULE, flag),
         [](const StoredSettings& s) { return onOff(s.timeSchedule()); }},
        {QStringLiteral("end-time"),
         [](const QString& value, QString& refusal) -> std::optional<std::vector<StoredValue>> {
             // Exactly one colon is needed: "7:05" gives hour 7 and minute 5, while "7", "24:00"
             // and "7:60" are refused.
             const QStringList parts = value.split(u':');
             const auto hour = parts.size() == 2 ? wholeNumber(parts[0], 0, 23) : std::nullopt;
             const auto minute = parts.size() == 2 ? wholeNumber(parts[1], 0, 59) : std::nullopt;
             if (!hour || !minute) {
                 refusal = QCoreApplication::translate("SettingsEditor",
                                                       "時:分（0:00〜23:59）で指定してください");
                 return std::nullopt;
             }
             // Stored without padding ("5"); show() pads the minute to two digits, so it prints
             // "7:05".
             return std::vector<StoredValue>{{MISC_SECTION, END_HOUR, QString::number(*hour)},
                                             {MISC_SECTION, END_MINUTE, QString::number(*minute)}};
         },
         [](const StoredSettings& s) {
             // Pads the minute to two digits, so a stored 7 and 5 print as "7:05".
             return s.scheduleHourText() + u':' + s.scheduleMinuteText().rightJustified(2, u'0');
         }},
    };
    return keys;
}

// What a key of one review stores and how it is shown.
struct ReviewKey {
    // The last part of a key such as review.<name>.server.
    QString field;
    // A base section name; ReviewSettings::sectionOf() combines it with the review's name.
    QString section;
    QString name;
    Conversion convert; // none: the value is a secret, set with --set-password
    std::function<QString(const ServerReview&)> shown; // none: the secret, masked
    // Used only by entries without convert: show() reads this member to report the secret's state,
    // and set() uses it to pick the message that refers the user to --set-password.
    QString ServerReview::*secret = nullptr;
};

template <class T> std::function<QString(const ServerReview&)> textOf(T ServerReview::*member)
{
    return [member](const ServerReview& r) { return r.*member; };
}

std::function<QString(const ServerReview&)> flagOf(bool ServerReview::*member)
{
    return [member](const ServerReview& r) { return onOff(r.*member); };
}

// A stored position the list does not hold means what the first word does.
std::function<QString(const ServerReview&)> wordOf(int ServerReview::*member,
                                                   const QStringList& words)
{
    // A stored number outside the list is shown as the first word, so a stored encryption of 7
    // prints as "none".
    return [member, words](const ServerReview& r) { return words.value(r.*member, words.first()); };
}

std::function<QString(const ServerReview&)> linesOf(QString ServerReview::*member)
{
    return [member](const ServerReview& r) { return escapedLines(r.*member); };
}

// The section names are only needed while the static table is built on the first call. The order
// of the entries is the order of show()'s lines for each review.
const std::vector<ReviewKey>& reviewKeys()
{
    const QString remote = QStringLiteral("Remote");
    const QString dinamic = QStringLiteral("Dinamic");
    const QString message = QStringLiteral("Message");
    const QString publish = QStringLiteral("Publish");
    const QString name = QStringLiteral("Name");
    static const std::vector<ReviewKey> keys{
        {"method", remote, "dropPublishMethod|ItemIndex", oneOf(PUBLISH_METHODS),
         wordOf(&ServerReview::dropPublishMethod, PUBLISH_METHODS)},
        {"server", remote, "editRemote|Text", server, textOf(&ServerReview::editRemote)},
        {"account", remote, "editAccount|Text", requiredLine, textOf(&ServerReview::editAccount)},
        {"password", remote, "editPassword|Text", nullptr, nullptr, &ServerReview::editPassword},
        {"directory", remote, "editDirectory|Text", directory,
         textOf(&ServerReview::editDirectory)},
        {"file", remote, "editFile|Text", requiredLine, textOf(&ServerReview::editFile)},
        {"delayed", remote, "cboxTiming|Checked", flag, flagOf(&ServerReview::cboxTiming)},
        {"delay", remote, "editTiming|Text", delay, textOf(&ServerReview::editTiming)},
        {"data-connection", remote, "dropDataConnection|ItemIndex", oneOf(DATA_CONNECTIONS),
         wordOf(&ServerReview::dropDataConnection, DATA_CONNECTIONS)},
        {"encryption", remote, "dropEncryption|ItemIndex", oneOf(ENCRYPTIONS),
         wordOf(&ServerReview::dropEncryption, ENCRYPTIONS)},
        {"transfer-mode", remote, "dropTransferMode|ItemIndex", oneOf(TRANSFER_MODES),
         wordOf(&ServerReview::dropTransferMode, TRANSFER_MODES)},
        {"certificate", remote, "TrustedCertificate|SHA256", fingerprint,
         [](const ServerReview& r) { return fingerprintShown(r.trustedCertificate); }},
        {"host-key", remote, "TrustedHostKey|SHA256", hostKey,
         textOf(&ServerReview::trustedHostKey)},
        {"key-file", remote, "editKeyFile|Text", keyFile, textOf(&ServerReview::editKeyFile)},
        {"own-pages", remote, "cboxOriginalHTML|Checked", flag,
         flagOf(&ServerReview::cboxOriginalHTML)},
        {"own-start-page", remote, "editOrgHTML_Start|Text", line,
         textOf(&ServerReview::editOrgHTML_Start)},
        {"own-end-page", remote, "editOrgHTML_End|Text", line,
         textOf(&ServerReview::editOrgHTML_End)},
        {"server-path", dinamic, "editDinamicServer|Text", line,
         textOf(&ServerReview::editDinamicServer)},
        {"protocol", dinamic, "dropProtocol|ItemIndex", protocol,
         [](const ServerReview& r) {
             // Any stored number other than 0 or 1 is printed as an empty value.
             return r.dropProtocol == 1   ? QStringLiteral("ftp")
                    : r.dropProtocol == 0 ? QStringLiteral("http")
                                          : QString();
         }},
        {"start-note", message, "cboxStartText|Checked", flag,
         flagOf(&ServerReview::cboxStartText)},
        {"start-text", message, "memoStartText|Lines|Text", lines,
         linesOf(&ServerReview::memoStartText)},
        {"end-note", message, "cboxEndText|Checked", flag, flagOf(&ServerReview::cboxEndText)},
        {"end-text", message, "memoEndText|Lines|Text", lines, linesOf(&ServerReview::memoEndText)},
        {"page-language", message, "dropPageLanguage|ItemIndex", pageLanguage,
         [](const ServerReview& r) {
             // Any stored number other than 1 is printed as "ja".
             return r.dropPageLanguage == 1 ? QStringLiteral("en") : QStringLiteral("ja");
         }},
        {"publish", publish, "cboxServer|Checked", flag, flagOf(&ServerReview::cboxServer)},
        {"server-name", publish, "editServerName|Text", line,
         textOf(&ServerReview::editServerName)},
        {"description", publish, "memoDescription|Lines|Text", lines,
         linesOf(&ServerReview::memoDescription)},
        {"keywords", publish, "memoKeyword|Lines|Text", lines, linesOf(&ServerReview::memoKeyword)},
        {"dns-server", name, "editDnsServer|Text", dnsServer, textOf(&ServerReview::editDnsServer)},
        {"dns-name", name, "editDnsName|Text", dnsName, textOf(&ServerReview::editDnsName)},
        {"dns-zone", name, "editDnsZone|Text", dnsName, textOf(&ServerReview::editDnsZone)},
        {"dns-ttl", name, "editDnsTtl|Value", dnsTtl,
         [](const ServerReview& r) { return QString::number(r.editDnsTtl); }},
        {"dns-key", name, "editDnsKeyName|Text", dnsName, textOf(&ServerReview::editDnsKeyName)},
        {"dns-algorithm", name, "dropDnsAlgorithm|Text", tsigAlgorithm,
         textOf(&ServerReview::editDnsAlgorithm)},
        {"dns-secret", name, "editDnsSecret|Text", nullptr, nullptr, &ServerReview::editDnsSecret},
        {"service-url", name, "editServiceUrl|Text", updateUrl,
         textOf(&ServerReview::editServiceUrl)},
        {"service-account", name, "editServiceAccount|Text", line,
         textOf(&ServerReview::editServiceAccount)},
        {"service-password", name, "editServicePassword|Text", nullptr, nullptr,
         &ServerReview::editServicePassword},
        {"service-hosts", name, "editServiceHosts|Text", hostNames,
         textOf(&ServerReview::editServiceHosts)},
        {"end-record", name, "dropEndRecord|ItemIndex", oneOf(END_RECORDS),
         wordOf(&ServerReview::dropEndRecord, END_RECORDS)},
    };
    // Three entries have neither convert nor shown (password, dns-secret, service-password); both
    // set() and show() branch on that.
    return keys;
}

QString refusalOf(const QString& key, const QString& why)
{
    // Every refusal has the form "key: reason", so a list of refusals tells which assignment
    // failed.
    return QStringLiteral("%1: %2").arg(key, why);
}

// Why the address source that the store would hold after the values are
// written cannot be used; empty when it can, or when no source key changes.
QString addressSourceAfter(const SettingsStore& store, const std::vector<StoredValue>& values)
{
    // Starts from the stored choice and lays each assigned source value over it in order, so a
    // later assignment of the same key wins. The ipv6 flag does not count as a change.
    AddressSourceChoice choice = readAddressSourceChoice(store);
    bool changed = false;
    for (const StoredValue& value : values) {
        if (value.section != MISC_SECTION)
            continue;
        if (value.name == ADDRESS_SOURCE)
            choice.kind = addressSourceKindOf(value.text.toInt());
        else if (value.name == ADDRESS_INTERFACE)
            choice.interfaceName = value.text;
        else if (value.name == ADDRESS_SERVICE_URL)
            choice.webServiceUrl = value.text;
        else
            continue;
        changed = true;
    }
    // For example, source=interface with no interface stored or given is refused here, even though
    // each value passed on its own.
    return changed ? addressSourceRefusal(choice) : QString();
}

// The window's rules between flags: no hang-up without the start and end
// pages, no scheduled end page without the periodic check. A flag asked for
// against its rule is refused, not stored to be read as off.
QStringList flagRuleRefusals(const SettingsStore& store, const std::vector<StoredValue>& values)
{
    // Looks from the last assignment backwards, so the last value given for a flag wins; a flag
    // not assigned keeps its stored value.
    const auto after = [&](const QString& name, bool stored) {
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            if (it->section == MISC_SECTION && it->name == name)
                return it->text == u"1";
        }
        return stored;
    };
    // A flag counts as asked for if any assignment in this call turns it on. Only such flags are
    // checked against their rule.
    const auto asked = [&](const QString& name) {
        return std::any_of(values.begin(), values.end(), [&](const StoredValue& value) {
            return value.section == MISC_SECTION && value.name == name && value.text == u"1";
        });
    };
    QStringList refusals;
    // For example, hang-up=on together with start-end=off is refused, while hang-up=on alone
    // passes when start-end is already stored on.
    if (asked(RAS_DISCONNECT) &&
        !after(START_END, store.readFlag(MISC_SECTION, START_END, DEFAULT_START_END)))
        refusals.append(refusalOf(
            QStringLiteral("hang-up"),
            QCoreApplication::translate(
                "SettingsEditor",
                "切断は開始・終了メッセージを送るときだけ使えます（start-end=on も指定します）")));
    if (asked(TIME_SCHEDULE) && !after(RAS, store.readFlag(MISC_SECTION, RAS, false)))
        refusals.append(refusalOf(
            QStringLiteral("schedule"),
            QCoreApplication::translate(
                "SettingsEditor",
                "終了メッセージの時刻指定は定期的な接続チェックのときだけ使えます（check=on "
                "も指定します）")));
    return refusals;
}

// What --show-settings prints for a review's password: a comment, which set()
// passes over, so that the printed settings can be given back as they are.
QString passwordComment(const QString& review, const QString& state)
{
    // The line starts with '#', so giving show()'s output back to set() skips it rather than
    // refusing it.
    return QCoreApplication::translate(
               "SettingsEditor", "# review.%1.password: %2（rivo --set-password %1 で設定します）")
        .arg(review, state);
}

QString tsigSecretComment(const QString& review, const QString& state)
{
    return QCoreApplication::translate(
               "SettingsEditor",
               "# review.%1.dns-secret: %2（TSIG 鍵の秘密。rivo --set-password %1 で設定します）")
        .arg(review, state);
}

QString servicePasswordComment(const QString& review, const QString& state)
{
    return QCoreApplication::translate("SettingsEditor",
                                       "# review.%1.service-password: "
                                       "%2（サービスのパスワード。rivo --set-password %1 "
                                       "で設定します）")
        .arg(review, state);
}

// Picks the comment by which secret member the key names; any member other than the two compared
// here gets the FTP password comment.
QString secretComment(QString ServerReview::*secret, const QString& review, const QString& state)
{
    if (secret == &ServerReview::editDnsSecret)
        return tsigSecretComment(review, state);
    if (secret == &ServerReview::editServicePassword)
        return servicePasswordComment(review, state);
    return passwordComment(review, state);
}

// Picks the message by the same comparison as secretComment().
QString secretRefusal(QString ServerReview::*secret, const QString& review)
{
    if (secret == &ServerReview::editDnsSecret)
        return QCoreApplication::translate("SettingsEditor",
                                           "TSIG 鍵の秘密は rivo --set-password %1 で設定します")
            .arg(review);
    if (secret == &ServerReview::editServicePassword)
        return QCoreApplication::translate(
                   "SettingsEditor", "サービスのパスワードは rivo --set-password %1 で設定します")
            .arg(review);
    return QCoreApplication::translate("SettingsEditor",
                                       "パスワードは rivo --set-password %1 で設定します")
        .arg(review);
}

// A dynamic DNS service has no way to delete a name: the end message of a
// review that publishes through one can only leave it.
QStringList endRecordRefusals(const SettingsStore& store, const std::vector<StoredValue>& values,
                              const QStringList& names)
{
    QStringList refusals;
    for (const QString& review : names) {
        // Reviews are checked by the names after this call's list, so a review added in the same
        // call is checked too.
        const QString remote = ReviewSettings::sectionOf(review, QStringLiteral("Remote"));
        const QString name = ReviewSettings::sectionOf(review, QStringLiteral("Name"));
        const QString methodKey = QStringLiteral("dropPublishMethod|ItemIndex");
        // The stored method is replaced by any method assigned in this call; the last assignment
        // wins.
        int method = store.readInteger(remote, methodKey, 0);
        bool deleteAsked = false;
        for (const StoredValue& value : values) {
            if (value.section == remote && value.name == methodKey)
                method = value.text.toInt();
            else if (value.section == name && value.name == u"dropEndRecord|ItemIndex")
                deleteAsked = value.text == u"1";
        }
        // Refused only when this call asks for delete and the method in effect at the end is the
        // dynamic DNS service; a stored delete is not checked again.
        if (deleteAsked && method == SERVICE_METHOD)
            refusals.append(refusalOf(
                REVIEW_PREFIX + review + QStringLiteral(".end-record"),
                QCoreApplication::translate("SettingsEditor",
                                            "ダイナミック DNS サービスの名前は削除できません"
                                            "（delete は method=dns のレビューだけです）")));
    }
    return refusals;
}

// A certificate or host key was trusted for the server the review named:
// another server, or another port, starts with none, as in the window,
// unless the same call trusts one for it.
std::vector<StoredValue> trustForgotten(const SettingsStore& store,
                                        const std::vector<StoredValue>& values,
                                        const QStringList& names)
{
    // Store keys of the review's Remote section, matching the entries of reviewKeys().
    const QString serverKey = QStringLiteral("editRemote|Text");
    const QString encryptionKey = QStringLiteral("dropEncryption|ItemIndex");
    const QStringList trustKeys{QStringLiteral("TrustedCertificate|SHA256"),
                                QStringLiteral("TrustedHostKey|SHA256")};
    std::vector<StoredValue> forgotten;
    for (const QString& review : names) {
        const QString remote = ReviewSettings::sectionOf(review, QStringLiteral("Remote"));
        const QString before = store.readText(remote, serverKey, QString());
        std::optional<QString> after;
        // Compares servers with the standard port of the encryption in effect, assigned or stored,
        // so "host" and "host:<standard port>" count as the same server.
        int encryption = store.readInteger(remote, encryptionKey, 0);
        QStringList trustSet;
        for (const StoredValue& value : values) {
            if (value.section != remote)
                continue;
            if (value.name == serverKey)
                after = value.text;
            else if (value.name == encryptionKey)
                encryption = value.text.toInt();
            else if (trustKeys.contains(value.name))
                trustSet.append(value.name);
        }
        // Reviews whose server is not assigned in this call, or stays the same, keep their trust.
        if (!after || sameServer(before, *after, standardPortOf(encryption)))
            continue;
        for (const QString& trust : trustKeys) {
            // Only a trust that is stored and not assigned in this call is cleared. An empty value
            // is written for it, and set() writes these before the assignments, so an assigned
            // trust wins.
            if (!trustSet.contains(trust) && !store.readText(remote, trust, QString()).isEmpty())
                forgotten.push_back({remote, trust, QString()});
        }
    }
    return forgotten;
}

} // namespace

QStringList SettingsEditor::refusedBytes(const QList<QByteArray>& assignments)
{
    QStringList refusals;
    for (const QByteArray& assignment : assignments) {
        // A fresh stateless decoder for each assignment, so an error in one cannot carry over into
        // the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(assignment);
        if (!utf8.hasError())
            continue;
        const qsizetype equals = assignment.indexOf('=');
        // Names the refusal by the text before '='; if there is none, or it comes first, the whole
        // assignment is used. The name is decoded leniently, so bad bytes show as replacement
        // characters.
        const QString key = QString::fromUtf8(equals > 0 ? assignment.left(equals) : assignment);
        refusals.append(refusalOf(
            key,
            QCoreApplication::translate(
                "SettingsEditor",
                "UTF-8 でない文字があります（端末や入力の文字コードを UTF-8 にしてください）")));
    }
    return refusals;
}

// All or nothing: any refusal means nothing is written, and every refusal found is returned
// together. An empty list means the values were stored.
QStringList SettingsEditor::set(const QStringList& assignments)
{
    SettingsStore store;
    QStringList refusals;
    std::vector<StoredValue> values;
    // storedNames keeps the list as stored, to tell new reviews from old ones; names becomes the
    // list after this call.
    const QStringList storedNames = ReviewSettings::readNames(store);
    QStringList names = storedNames;

    // The review list first: the review keys beside it may name a review
    // that it adds.
    struct Assignment {
        QString key;
        QString value;
    };
    std::vector<Assignment> parsed;
    for (const QString& assignment : assignments) {
        // The comment lines show() prints for secrets are passed over here.
        if (assignment.startsWith(u'#'))
            continue;
        const qsizetype equals = assignment.indexOf(u'=');
        // A missing '=' or an empty key is refused ("=x"); an empty value is allowed ("name=").
        if (equals <= 0) {
            refusals.append(QCoreApplication::translate("SettingsEditor",
                                                        "'%1': KEY=VALUE の形で指定してください")
                                .arg(assignment));
            continue;
        }
        parsed.push_back({assignment.left(equals), assignment.mid(equals + 1)});
        // Only a valid list replaces names here; an invalid one is refused in the second pass
        // through its table entry. With several reviews= assignments, the last valid one decides.
        if (parsed.back().key == u"reviews") {
            QString refusal;
            if (const auto listed = reviewList(parsed.back().value, refusal))
                names = *listed;
        }
    }

    for (const auto& [key, value] : parsed) {
        QString refusal;
        if (!key.startsWith(REVIEW_PREFIX)) {
            const auto& keys = programKeys();
            const auto it = std::find_if(keys.begin(), keys.end(),
                                         [&](const ProgramKey& k) { return k.key == key; });
            if (it == keys.end()) {
                refusals.append(
                    refusalOf(key, QCoreApplication::translate("SettingsEditor",
                                                               "そのようなキーはありません")));
            } else if (const auto stored = it->convert(value, refusal)) {
                values.insert(values.end(), stored->begin(), stored->end());
            } else {
                refusals.append(refusalOf(key, refusal));
            }
            continue;
        }

        const QString rest = key.mid(REVIEW_PREFIX.size());
        // Split at the last dot, so "review.a.b.server" names the review "a.b"; "review.server"
        // names no review and is refused.
        const qsizetype dot = rest.lastIndexOf(u'.');
        const QString review = dot > 0 ? rest.left(dot) : QString();
        const QString field = dot > 0 ? rest.mid(dot + 1) : rest;
        const auto& keys = reviewKeys();
        const auto it = std::find_if(keys.begin(), keys.end(),
                                     [&](const ReviewKey& k) { return k.field == field; });
        if (review.isEmpty() || it == keys.end()) {
            refusals.append(
                refusalOf(key, QCoreApplication::translate(
                                   "SettingsEditor",
                                   "そのようなキーはありません（review.<レビュー名>.<項目>）")));
        } else if (!names.contains(review)) {
            refusals.append(refusalOf(
                key, QCoreApplication::translate(
                         "SettingsEditor", "レビュー「%1」はありません（reviews= で加えます）")
                         .arg(review)));
        } else if (!it->convert) {
            refusals.append(refusalOf(key, secretRefusal(it->secret, review)));
        } else if (const auto text = it->convert(value, refusal)) {
            // Stored in the review's own section, built from the table's base section and the
            // review's name.
            values.push_back({ReviewSettings::sectionOf(review, it->section), it->name, *text});
        } else {
            refusals.append(refusalOf(key, refusal));
        }
    }
    // The rules across keys read the converted values, so they run only when every single
    // assignment was accepted.
    if (refusals.isEmpty()) {
        if (const QString refusal = addressSourceAfter(store, values); !refusal.isEmpty())
            refusals.append(refusalOf(QStringLiteral("source"), refusal));
        refusals.append(flagRuleRefusals(store, values));
        refusals.append(endRecordRefusals(store, values, names));
    }
    if (!refusals.isEmpty())
        return refusals;

    // The example review of a store that holds nothing yet stays as shown,
    // unless the new review list leaves it out. A review added here starts as
    // one added in the window. The assignments come after them: they win.
    if (names.contains(storedNames.value(0)))
        ReviewSettings::keepExampleReview(store);
    // Every review in the new list has its section prepared before the assignments are written
    // over it.
    for (const QString& name : names) {
        if (!storedNames.contains(name))
            ReviewSettings::writeNewReview(store, name);
        else
            ReviewSettings::keepEarlierValues(store, name);
    }
    // Trust clearing is written before the assigned values, so a certificate or host key given in
    // the same call is what remains.
    for (const StoredValue& value : trustForgotten(store, values, names))
        store.writeText(value.section, value.name, value.text);
    for (const StoredValue& value : values)
        store.writeText(value.section, value.name, value.text);
    store.close();
    return {};
}

// The review's FTP password, the secret of its TSIG key when it publishes by
// a DNS update, or its account's password at a dynamic DNS service.
QString SettingsEditor::setPassword(const QString& review, const QString& password)
{
    // Refuses an unknown review, an empty password and one holding control characters, in that
    // order, before anything is written.
    SettingsStore store;
    if (!ReviewSettings::readNames(store).contains(review))
        return QCoreApplication::translate("SettingsEditor", "レビュー「%1」はありません")
            .arg(review);
    if (password.isEmpty())
        return QCoreApplication::translate("SettingsEditor", "パスワードが空です");
    if (hasControlCharacter(password))
        return QCoreApplication::translate("SettingsEditor",
                                           "パスワードに改行や制御文字は使えません");
    const int method =
        store.readInteger(ReviewSettings::sectionOf(review, QStringLiteral("Remote")),
                          QStringLiteral("dropPublishMethod|ItemIndex"), 0);
    // The target follows the publish method stored for the review: 1 means the TSIG secret, 2
    // means the service password, and any other number means the FTP password.
    const bool tsigSecret = method == DNS_METHOD;
    if (tsigSecret) {
        // Checked with a fixed key name and hmac-sha256, so a refusal can only concern the secret
        // itself; it is trimmed both here and when stored.
        const QString refusal = tsigKeyRefusal(
            {QStringLiteral("key"), QStringLiteral("hmac-sha256"), password.trimmed()});
        if (!refusal.isEmpty())
            return refusal;
    }
    PasswordProtector passwords;
    // Prepares the sections as set() does before writing into them.
    ReviewSettings::keepExampleReview(store);
    ReviewSettings::keepEarlierValues(store, review);
    if (tsigSecret)
        store.writeText(ReviewSettings::sectionOf(review, QStringLiteral("Name")),
                        QStringLiteral("editDnsSecret|Text"),
                        passwords.protect(password.trimmed()));
    else if (method == SERVICE_METHOD)
        store.writeText(ReviewSettings::sectionOf(review, QStringLiteral("Name")),
                        QStringLiteral("editServicePassword|Text"), passwords.protect(password));
    else
        store.writeText(ReviewSettings::sectionOf(review, QStringLiteral("Remote")),
                        QStringLiteral("editPassword|Text"), passwords.protect(password));
    store.close();
    return {};
}

QStringList SettingsEditor::show() const
{
    StoredSettings settings;
    ReviewTable table;
    // load() returns the names of reviews whose secrets could not be read; their secret lines say
    // so instead of showing the mask.
    const QStringList lostPasswords = settings.load(table);

    QStringList shown;
    for (const ProgramKey& key : programKeys())
        shown.append(key.key + u'=' + key.shown(settings));
    const QStringList names = settings.reviewNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The table is read in the same order as reviewNames(), so row i belongs to name i.
        const ServerReview& review = table[static_cast<size_t>(i)];
        for (const ReviewKey& key : reviewKeys()) {
            if (key.shown) {
                shown.append(REVIEW_PREFIX + names[i] + u'.' + key.field + u'=' +
                             key.shown(review));
                continue;
            }
            const QString& secret = review.*key.secret;
            // An FTP password equal to the default one counts as not set.
            const bool none = secret.isEmpty() || (key.secret == &ServerReview::editPassword &&
                                                   secret == ServerReview::defaults().editPassword);
            const QString state =
                lostPasswords.contains(names[i])
                    ? QCoreApplication::translate("SettingsEditor", "読み出せません")
                : none ? QCoreApplication::translate("SettingsEditor", "ありません")
                       : PASSWORD_MASK;
            // Secrets are printed only as comments, so giving the output back to set() neither
            // refuses them nor changes them.
            shown.append(secretComment(key.secret, names[i], state));
        }
    }
    return shown;
}
