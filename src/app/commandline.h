#pragma once

#include "programvalues.h"

#include <QStringList>
#include <optional>

// The message that the command line asks for, or none. Only the first
// argument counts; it is compared as a whole after lower-casing A to Z.
std::optional<MessageKind> requestedMessage(const QStringList& arguments);
