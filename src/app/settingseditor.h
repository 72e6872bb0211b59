#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The settings as they are filled in and shown without the settings window:
// `rivo --set KEY=VALUE ...`, `rivo --set-password REVIEW` and
// `rivo --show-settings`.
//
// Program-wide keys are plain words (`name`, `check`, `interval`, ...); the
// values of one review are `review.<name>.<field>` (`review.alpha.server`).
// Texts of several lines take "\n" for a line break and "\\" for a backslash.
class SettingsEditor {
public:
    // Checks every assignment first. When any is refused, returns one message
    // for each refusal and writes nothing; otherwise writes them all in one
    // save and returns no messages. Throws RivoError when the store cannot be
    // read or written.
    // An assignment that begins with "#" is a comment, as --show-settings
    // prints the password, and is passed over.
    QStringList set(const QStringList& assignments);
    // The assignments as the command line gave them, before they are read as
    // text: one refusal, naming the key, for each that is not UTF-8.
    static QStringList refusedBytes(const QList<QByteArray>& assignments);

    // Stores the password of a listed review in its protected form. Returns
    // the refusal, or an empty text once stored; throws RivoError as set().
    QString setPassword(const QString& review, const QString& password);

    // Every key with the value that the program reads, as KEY=VALUE lines
    // that set() takes back as they are; each review's password is a comment
    // that says whether it has one, a stored password shown as stars only.
    QStringList show() const;

    static const QString PASSWORD_MASK;
};
