#pragma once

#include "publishmethodkind.h"
#include "serverreview.h"

#include <QString>
#include <QStringList>

// The rules of the settings window that depend on plain values only.

// The review list as it is loaded: the names of the stored list text, at most
// one for every slot of the review table, and "メインレビュー" alone when the
// text gives none.
QStringList reviewNamesFromListText(const QString& listText);

// The check interval on the two sliders: minutes 0 to 9, seconds 0 to 59, and
// never less than ten seconds in all.
struct CheckInterval {
    int minutes = 0;
    int seconds = 10;

    int milliseconds() const { return minutes * 60000 + seconds * 1000; }
    bool operator==(const CheckInterval&) const = default;
};

// The pair that the sliders show for a stored pair of minutes and seconds.
CheckInterval loadedCheckInterval(int storedMinutes, int storedSeconds);

// The protocol label of the dynamic server page.
QString protocolLabel(const QString& protocol);

// A memo text with every lone CR and lone LF turned into CR LF.
QString withCrLfBreaks(const QString& text);

// The required-field check over the listed reviews, in list order: for each
// review the fields of its method. Returns the message pieces of the missing
// values (empty when nothing is missing) and writes "./" into every empty
// directory of the table on the way.
QString missingRequiredFields(const QStringList& names, ReviewTable& table);

// Whether the review's page goes up by SFTP, where the review's key file,
// the user's ssh-agent or the password logs in.
bool pageGoesBySftp(const ServerReview& review);

// The whole message of a failed required-field check.
QString requiredFieldMessage(const QString& missingFields);

// Why a name cannot be given to a review, or an empty text when it can.
// `currentName` is the review's own name when it is being renamed: keeping it
// is allowed.
QString reviewNameRefusal(const QString& name, const QStringList& names,
                          const QString& currentName = QString());

// The private key file of an SFTP review as it is stored: "~/" at its start
// stands for the home folder.
QString keyFilePath(const QString& given);

// Why the private key file at `path` (as keyFilePath() gives it) cannot log
// in: a line break in it, a path that is not absolute, no such file, a
// folder, a file the user may not read. Empty when it can, and for no key
// file at all. What the key holds is the log-in's to judge.
QString keyFileRefusal(const QString& path);
