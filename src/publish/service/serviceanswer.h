#pragma once

#include <QByteArray>
#include <QString>

// How many characters of the service's own text a failure names.
inline constexpr qsizetype SERVICE_TEXT_CHARS = 200;

// What a dynamic DNS service's answer to an update means, by the update
// protocol most services speak: one line per host name, each beginning with
// its code.
struct ServiceAnswer {
    enum class Kind {
        Confirmed, // good, nochg: every host holds the address
        Fatal,     // badauth, !donator, notfqdn, nohost, numhost, abuse, badagent
        Wait,      // dnserr, 911: the service asks to be left alone for a while
        Other,     // anything else
    };
    Kind kind = Kind::Other;
    QString code; // the code that decided, or empty
    QString text; // the service's own text, as the trace may show it, bounded
};

// Reads an answer body. The worst line decides: one fatal line makes the
// whole answer fatal, a waiting one makes it wait.
ServiceAnswer readServiceAnswer(const QByteArray& body);

// What a code means, in the user's words; empty for a code that succeeds or
// is unknown.
QString serviceCodeMeaning(const QString& code);
