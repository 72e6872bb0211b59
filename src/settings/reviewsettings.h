#pragma once

#include "serverreview.h"

#include <QString>
#include <QStringList>

class PasswordProtector;
class SettingsStore;

// Where the values of one server review are stored: four sections below the
// review key "Service\<name>", the twenty values of the record and the connection values after
// them.
class ReviewSettings {
public:
    ReviewSettings(SettingsStore& store, PasswordProtector& passwords);

    // The names of the stored reviews. A store that holds nothing yet shows
    // one example review, named and filled in the program's language; a store
    // that holds anything reads what it lacks as the stored defaults, which
    // are Japanese, so that a file means what it always meant.
    static QStringList readNames(const SettingsStore& store);
    // Writes the example review that a store holding nothing yet shows, where
    // it differs from the stored defaults, so that a value written beside it
    // keeps that review as it was shown. Writes nothing into a store that
    // held anything.
    static void keepExampleReview(SettingsStore& store);
    // Writes the values of a review the user creates, where they differ from
    // the stored defaults.
    static void writeNewReview(SettingsStore& store, const QString& name);

    // The section of one part ("Remote", "Dinamic", "Message", "Publish") of
    // a review's values: "Service\<key>\<part>". The key is the name itself,
    // or, for a name with a character that the store reads as a level ('/',
    // '\') or with '%', the name with those written as %2F, %5C and %25: every
    // name has keys of its own, and the names without them keep the keys that
    // they always had.
    static QString sectionOf(const QString& name, const QString& part);
    // Before some of a review's values are written: a review whose values
    // stand only where an earlier copy kept them (below the name itself, where
    // '/' and '\' lead one level deeper) gets them under its own key, so that
    // the values not written now stay as they were.
    static void keepEarlierValues(SettingsStore& store, const QString& name);

    // Reads every field into `review`, each with its default when the store
    // holds none, and each right after its read. A review that has no values
    // under its own key yet reads those an earlier copy kept for it: a read that fails leaves the
    // fields before it with their new values and the others as they were. A
    // protected password that cannot be opened reads as an empty password and
    // sets `passwordLost`.
    void read(const QString& name, ServerReview& review, bool& passwordLost) const;

    // Writes every field; the password in its protected form.
    void write(const QString& name, const ServerReview& review);
    // Writes the one value the upload learns by itself.
    void writeTrustedCertificate(const QString& name, const QString& fingerprint);
    // The same through a store of its own, kept at once: the user answered
    // for this server, whether or not the other settings are stored later.
    static void keepTrustedCertificate(const QString& name, const QString& fingerprint);
    // The same for an SSH host key.
    static void keepTrustedHostKey(const QString& name, const QString& fingerprint);

private:
    void writeText(const QString& name, QString ServerReview::*member, const QString& text);
    static void writeUnlikeDefaults(SettingsStore& store, const QString& name,
                                    const ServerReview& review);

    SettingsStore& m_store;
    PasswordProtector& m_passwords;
};
