#pragma once

#include "clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The user's own page as it stands on disk, line ends normalised to CR LF.
// Throws RivoError "ファイル %s は開けません" with the path as given.
QByteArray readUserPage(const QString& path);

// Replaces the page macros (%LOCAL_IPADDRESS%, the date and time macros) in
// their fixed order; every replacement reads the clock anew.
QByteArray replacePageMacros(QByteArrayView page, const QString& addressText, const Clock& clock);

// What calling ReplaceFirst(text, name, next()) until it finds no more name
// gives, every call searching from the beginning of the text and next()
// giving the replacement of each occurrence found, computed in a single pass
// over the text.
QByteArray replaceEveryOccurrence(QByteArrayView text, QByteArrayView name,
                                  const std::function<QByteArray()>& next);
