#pragma once

#include <QDateTime>
#include <QString>

// What the program keeps, across restarts, of each review's dialogue with its
// dynamic DNS service: services block a client that repeats an update they
// have confirmed or an account they have refused. Kept by review name in a
// file of the program's own data, never with a password in it.
class ServiceMemory {
public:
    struct Entry {
        QString confirmedAddress; // the address the service last confirmed
        QString confirmedFor;     // for the settings of this print
        QString fatalCode;        // the answer after which nothing is sent
        QString fatalFor;         // until the settings no longer have this print
        QString salt;             // of fatalFor, which covers the password
        QDateTime waitUntil;      // no request before this time

        bool operator==(const Entry&) const = default;
    };

    ServiceMemory() : ServiceMemory(defaultPath()) {}
    explicit ServiceMemory(QString path);

    // In the program's own data folder (XDG_DATA_HOME).
    static QString defaultPath();

    // The review's entry as the file holds it now (another copy of the
    // program may have written it); an empty entry when there is none or the
    // file cannot be read.
    Entry entryOf(const QString& review) const;
    // Writes the review's entry; the reason when it cannot, empty when all
    // is well.
    QString keep(const QString& review, const Entry& entry) const;

private:
    QString m_path;
};
