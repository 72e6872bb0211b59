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
