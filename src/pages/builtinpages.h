#pragma once

#include "pagevalues.h"

#include <QString>

enum class BuiltInPage { Redirect, Start, End };

// Joins the pieces of a built-in page with the values inserted. The result
// holds no line ends but the one after the script's "<!--" and those that the
// inserted texts bring along.
QString composePage(BuiltInPage page, const PageValues& values);
