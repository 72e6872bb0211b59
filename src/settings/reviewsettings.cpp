/*
 * Maps each field of a ServerReview to a section and value name in the settings store through
 * REVIEW_FIELDS. Reviews are read and written by walking that table, with std::visit choosing the
 * branch by the kind of member pointer. Sections sit under "Service\" plus the review's key, where
 * names with '/', '\' or '%' are percent-escaped. Values that an earlier layout kept below the
 * unescaped name are read from there, or copied over by keepEarlierValues before a partial write.
 * Password fields pass through PasswordProtector, protected on write and revealed on read.
 */
#include "reviewsettings.h"

#include "listtext.h"
#include "passwordprotector.h"
#include "settingskeys.h"
#include "settingsrules.h"
#include "settingsstore.h"

#include <QCoreApplication>

#include <variant>

namespace {

// Wraps a QString member so that the variant has a separate alternative, and so a separate branch,
// for values that pass through the protector.
struct ProtectedText {
    QString ServerReview::*member;
};

using FieldMember =
    std::variant<QString ServerReview::*, bool ServerReview::*, int ServerReview::*, ProtectedText>;

// One stored value: the part of the section it lives in, its value name, and the ServerReview
// member it fills.
struct ReviewField {
    const char16_t* section;
    const char16_t* name;
    FieldMember member;
};

// The stored layout of a review, in record order.
const ReviewField REVIEW_FIELDS[] = {
    {u"Remote", u"editRemote|Text", &ServerReview::editRemote},
    {u"Remote", u"editAccount|Text", &ServerReview::editAccount},
    {u"Remote", u"editPassword|Text", ProtectedText{&ServerReview::editPassword}},
    {u"Remote", u"editDirectory|Text", &ServerReview::editDirectory},
    {u"Remote", u"editFile|Text", &ServerReview::editFile},
    {u"Remote", u"cboxTiming|Checked", &ServerReview::cboxTiming},
    {u"Remote", u"editTiming|Text", &ServerReview::editTiming},
    {u"Remote", u"cboxOriginalHTML|Checked", &ServerReview::cboxOriginalHTML},
    {u"Remote", u"editOrgHTML_Start|Text", &ServerReview::editOrgHTML_Start},
    {u"Remote", u"editOrgHTML_End|Text", &ServerReview::editOrgHTML_End},
    {u"Dinamic", u"editDinamicServer|Text", &ServerReview::editDinamicServer},
    {u"Dinamic", u"dropProtocol|ItemIndex", &ServerReview::dropProtocol},
    {u"Message", u"cboxStartText|Checked", &ServerReview::cboxStartText},
    {u"Message", u"memoStartText|Lines|Text", &ServerReview::memoStartText},
    {u"Message", u"cboxEndText|Checked", &ServerReview::cboxEndText},
    {u"Message", u"memoEndText|Lines|Text", &ServerReview::memoEndText},
    {u"Publish", u"cboxServer|Checked", &ServerReview::cboxServer},
    {u"Publish", u"editServerName|Text", &ServerReview::editServerName},
    {u"Publish", u"memoDescription|Lines|Text", &ServerReview::memoDescription},
    {u"Publish", u"memoKeyword|Lines|Text", &ServerReview::memoKeyword},
    {u"Remote", u"dropDataConnection|ItemIndex", &ServerReview::dropDataConnection},
    {u"Remote", u"dropEncryption|ItemIndex", &ServerReview::dropEncryption},
    {u"Remote", u"dropTransferMode|ItemIndex", &ServerReview::dropTransferMode},
    {u"Remote", u"TrustedCertificate|SHA256", &ServerReview::trustedCertificate},
    {u"Message", u"dropPageLanguage|ItemIndex", &ServerReview::dropPageLanguage},
    {u"Remote", u"dropPublishMethod|ItemIndex", &ServerReview::dropPublishMethod},
    {u"Name", u"editDnsServer|Text", &ServerReview::editDnsServer},
    {u"Name", u"editDnsName|Text", &ServerReview::editDnsName},
    {u"Name", u"editDnsZone|Text", &ServerReview::editDnsZone},
    {u"Name", u"editDnsTtl|Value", &ServerReview::editDnsTtl},
    {u"Name", u"editDnsKeyName|Text", &ServerReview::editDnsKeyName},
    {u"Name", u"dropDnsAlgorithm|Text", &ServerReview::editDnsAlgorithm},
    {u"Name", u"editDnsSecret|Text", ProtectedText{&ServerReview::editDnsSecret}},
    {u"Name", u"editServiceUrl|Text", &ServerReview::editServiceUrl},
    {u"Name", u"editServiceAccount|Text", &ServerReview::editServiceAccount},
    {u"Name", u"editServicePassword|Text", ProtectedText{&ServerReview::editServicePassword}},
    {u"Name", u"editServiceHosts|Text", &ServerReview::editServiceHosts},
    {u"Name", u"dropEndRecord|ItemIndex", &ServerReview::dropEndRecord},
    {u"Remote", u"TrustedHostKey|SHA256", &ServerReview::trustedHostKey},
    {u"Remote", u"editKeyFile|Text", &ServerReview::editKeyFile},
};

QString fieldSection(const QString& reviewName, const ReviewField& field)
{
    return ReviewSettings::sectionOf(reviewName, QString::fromUtf16(field.section));
}

// True exactly for the names that reviewKey rewrites, that is, the names whose key differs from
// the name.
bool escapedInKey(const QString& reviewName)
{
    return reviewName.contains(u'/') || reviewName.contains(u'\\') || reviewName.contains(u'%');
}

// '%' is replaced first; if it came later, it would turn the '%' of %2F and %5C into %25. Example:
// "a/b%c" becomes "a/b%25c", then "a%2Fb%25c".
QString reviewKey(const QString& reviewName)
{
    QString key = reviewName;
    key.replace(u'%', QStringLiteral("%25"));
    key.replace(u'/', QStringLiteral("%2F"));
    key.replace(u'\\', QStringLiteral("%5C"));
    return key;
}

// Where copies before names had keys of their own kept a review's values.
QString earlierSectionOf(const QString& reviewName, const ReviewField& field)
{
    // The name goes in unescaped, so a '/' or '\' in it splits the path into further levels, as
    // the earlier layout did.
    return QStringLiteral("Service\\") + reviewName + u'\\' + QString::fromUtf16(field.section);
}

bool hasOnlyEarlierValues(const SettingsStore& store, const QString& reviewName)
{
    // Only an escaped name can have values elsewhere. It counts as having only earlier values
    // while nothing is stored under its own key. A name without those characters has the same key
    // in both layouts, so the result is false for it.
    return escapedInKey(reviewName) &&
           !store.holdsSection(QStringLiteral("Service\\") + reviewKey(reviewName));
}

QString exampleReviewName()
{
    // Translated, so in Japanese it equals SettingsKeys::DEFAULT_REVIEW_NAME and in other
    // languages it differs.
    return QCoreApplication::translate("ReviewSettings", "メインレビュー");
}

// What a review reads where the store holds none of its values.
ServerReview unstoredReview(const SettingsStore& store)
{
    // Example values only for a store with nothing yet. A store holding anything falls back to the
    // stored defaults for every missing value.
    return store.heldNothing() ? ServerReview::examples() : ServerReview::defaults();
}

// Merges the lambdas into one visitor, so std::visit calls the one whose parameter matches the
// member kind held in the variant.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

QString ReviewSettings::sectionOf(const QString& name, const QString& part)
{
    // Example: "Main" and "Remote" give "Service\Main\Remote"; "a/b" gives "Service\a%2Fb\Remote".
    return QStringLiteral("Service\\") + reviewKey(name) + u'\\' + part;
}

void ReviewSettings::keepEarlierValues(SettingsStore& store, const QString& name)
{
    // Returns at once after the first copy, because the review then holds values under its own
    // key.
    if (!hasOnlyEarlierValues(store, name))
        return;
    for (const ReviewField& field : REVIEW_FIELDS) {
        const QString valueName = QString::fromUtf16(field.name);
        const QString earlier = earlierSectionOf(name, field);
        // Only values present at the earlier place are copied, so those it lacks still read as
        // defaults.
        if (store.holdsValue(earlier, valueName))
            store.writeText(fieldSection(name, field), valueName,
                            store.readText(earlier, valueName, QString()));
    }
}

ReviewSettings::ReviewSettings(SettingsStore& store, PasswordProtector& passwords)
    : m_store(store), m_passwords(passwords)
{
}

QStringList ReviewSettings::readNames(const SettingsStore& store)
{
    // The list text used when REVIEW_LIST is absent: the translated example name for an empty
    // store, otherwise the stored default name.
    const QString unstored =
        store.heldNothing() ? exampleReviewName() : SettingsKeys::DEFAULT_REVIEW_NAME;
    return reviewNamesFromListText(store.readText(
        SettingsKeys::SERVICE_SECTION, SettingsKeys::REVIEW_LIST, joinListText({unstored})));
}

void ReviewSettings::keepExampleReview(SettingsStore& store)
{
    if (!store.heldNothing())
        return;
    const QString name = exampleReviewName();
    // In Japanese the example name equals the default name, which a store without a list already
    // reads. The list is therefore written only when the translation differs.
    if (name != SettingsKeys::DEFAULT_REVIEW_NAME)
        store.writeText(SettingsKeys::SERVICE_SECTION, SettingsKeys::REVIEW_LIST,
                        joinListText({name}));
    writeUnlikeDefaults(store, name, ServerReview::examples());
}

void ReviewSettings::writeNewReview(SettingsStore& store, const QString& name)
{
    // A new review starts from the example values, not the empty defaults.
    writeUnlikeDefaults(store, name, ServerReview::examples());
}

void ReviewSettings::writeUnlikeDefaults(SettingsStore& store, const QString& name,
                                         const ServerReview& review)
{
    // The comparison is against ServerReview::defaults, not unstoredReview. Once anything is
    // written, the store holds something, and a later read falls back to these defaults.
    const ServerReview defaults = ServerReview::defaults();
    for (const ReviewField& field : REVIEW_FIELDS) {
        const QString section = fieldSection(name, field);
        const QString valueName = QString::fromUtf16(field.name);
        std::visit(Overloaded{
                       [&](QString ServerReview::*m) {
                           if (review.*m != defaults.*m)
                               store.writeText(section, valueName, review.*m);
                       },
                       [&](bool ServerReview::*m) {
                           if (review.*m != defaults.*m)
                               store.writeFlag(section, valueName, review.*m);
                       },
                       [&](int ServerReview::*m) {
                           if (review.*m != defaults.*m)
                               store.writeInteger(section, valueName, review.*m);
                       },
                       // The example password is the same in every language
                       // and for every new review.
                       [](ProtectedText) {},
                   },
                   field.member);
    }
}

void ReviewSettings::read(const QString& name, ServerReview& review, bool& passwordLost) const
{
    const ServerReview defaults = unstoredReview(m_store);
    // Decided once for the whole read, so one review is never read partly from each layout.
    const bool earlier = hasOnlyEarlierValues(m_store, name);
    for (const ReviewField& field : REVIEW_FIELDS) {
        const QString section = earlier ? earlierSectionOf(name, field) : fieldSection(name, field);
        const QString valueName = QString::fromUtf16(field.name);
        std::visit(Overloaded{
                       [&](QString ServerReview::*m) {
                           review.*m = m_store.readText(section, valueName, defaults.*m);
                       },
                       [&](bool ServerReview::*m) {
                           review.*m = m_store.readFlag(section, valueName, defaults.*m);
                       },
                       [&](int ServerReview::*m) {
                           review.*m = m_store.readInteger(section, valueName, defaults.*m);
                       },
                       [&](ProtectedText p) {
                           const QString stored =
                               m_store.readText(section, valueName, defaults.*(p.member));
                           // An unprefixed value, such as a hand-typed password or a default,
                           // comes back as it is. A RivoError from a crypto library that cannot
                           // load ends the read here.
                           const std::optional<QString> plain = m_passwords.reveal(stored);
                           review.*(p.member) = plain.value_or(QString());
                           // passwordLost is only ever set here, never cleared, so the caller must
                           // start it at false.
                           if (!plain)
                               passwordLost = true;
                       },
                   },
                   field.member);
    }
}

void ReviewSettings::writeTrustedCertificate(const QString& name, const QString& fingerprint)
{
    writeText(name, &ServerReview::trustedCertificate, fingerprint);
}

void ReviewSettings::writeText(const QString& name, QString ServerReview::*member,
                               const QString& text)
{
    // Copies the earlier values first. Otherwise, writing this one value under the review's own
    // key would make hasOnlyEarlierValues false and hide every other earlier value.
    keepEarlierValues(m_store, name);
    for (const ReviewField& field : REVIEW_FIELDS) {
        // Only plain QString fields can match. Protected fields are ProtectedText alternatives, so
        // this path never stores a password in the clear.
        const auto* fieldMember = std::get_if<QString ServerReview::*>(&field.member);
        if (fieldMember != nullptr && *fieldMember == member)
            m_store.writeText(fieldSection(name, field), QString::fromUtf16(field.name), text);
    }
}

void ReviewSettings::keepTrustedHostKey(const QString& name, const QString& fingerprint)
{
    // A fresh store and protector. keepExampleReview runs first so that, in an empty store, the
    // example review shown to the user survives beside the new value.
    SettingsStore store;
    PasswordProtector passwords;
    keepExampleReview(store);
    ReviewSettings(store, passwords).writeText(name, &ServerReview::trustedHostKey, fingerprint);
    // Closing the store here keeps the fingerprint at once, whatever later happens to the other
    // settings.
    store.close();
}

void ReviewSettings::keepTrustedCertificate(const QString& name, const QString& fingerprint)
{
    SettingsStore store;
    PasswordProtector passwords;
    keepExampleReview(store);
    ReviewSettings(store, passwords).writeTrustedCertificate(name, fingerprint);
    store.close();
}

void ReviewSettings::write(const QString& name, const ServerReview& review)
{
    // Writes every field, so, unlike writeText, it needs no keepEarlierValues first.
    for (const ReviewField& field : REVIEW_FIELDS) {
        const QString section = fieldSection(name, field);
        const QString valueName = QString::fromUtf16(field.name);
        std::visit(
            Overloaded{
                [&](QString ServerReview::*m) { m_store.writeText(section, valueName, review.*m); },
                [&](bool ServerReview::*m) { m_store.writeFlag(section, valueName, review.*m); },
                [&](int ServerReview::*m) { m_store.writeInteger(section, valueName, review.*m); },
                [&](ProtectedText p) {
                    // If protect throws, the fields earlier in REVIEW_FIELDS are already in the
                    // store and the later ones are untouched.
                    m_store.writeText(section, valueName, m_passwords.protect(review.*(p.member)));
                },
            },
            field.member);
    }
}
