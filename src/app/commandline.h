#pragma once

#include "programvalues.h"

#include <QStringList>
#include <optional>

// The arguments after the program's name, as the user gave them. They must be
// read before the application object is made: it takes the options it knows
// itself (-reverse, -style, ...) out of argv, which would move another
// argument into the first place.
QStringList commandLineArguments(int argc, const char* const* argv);

// The message that the command line asks for, or none. Only the first
// argument counts; it is compared as a whole after lower-casing A to Z.
std::optional<MessageKind> requestedMessage(const QStringList& arguments);

// What a start of rivo is asked to do, judged from its arguments before
// anything is started or a display is opened.
struct StartRequest {
    enum class Mode {
        Tray,     // the notification area copy, with a message asked for or not
        Headless, // an option of rivo-headless, which judges the rest itself
        Help,
        Version,
        Refused,
    };
    Mode mode;
    QString refusedArgument; // for Refused: the first argument not taken
};

// --help and --version win wherever they stand. An option of the copy without
// a display must come first. Otherwise the toolkit's own options (-style
// fusion, -reverse, ...) may stand anywhere, /st, /starttext, /et and
// /endtext only first, and anything else is refused.
StartRequest startRequest(const QStringList& arguments);

// Whether the arguments ask for the usage text or the version, wherever they
// stand; rivo-headless answers these before it looks at anything else.
bool asksForHelp(const QStringList& arguments);
bool asksForVersion(const QStringList& arguments);

// The options of rivo-headless that rivo hands over.
bool isHeadlessOption(const QString& argument);

// The usage text of rivo and rivo-headless, in the language of the
// environment; and "RIVO <version>".
QString usageText();
QString versionText();
