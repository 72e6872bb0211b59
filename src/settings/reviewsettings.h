#pragma once

#include "serverreview.h"

#include <QString>

class PasswordProtector;
class SettingsStore;

// Where the values of one server review are stored: four sections below the
// review key "Service\<name>", the twenty values of the record and the connection values after
// them.
class ReviewSettings {
public:
    ReviewSettings(SettingsStore& store, PasswordProtector& passwords);

    // Reads every field into `review`, each with its default when the store
    // holds none, and each right after its read: a read that fails leaves the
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

private:
    SettingsStore& m_store;
    PasswordProtector& m_passwords;
};
