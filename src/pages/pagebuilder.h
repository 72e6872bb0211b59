#pragma once

#include "clock.h"
#include "livesettings.h"
#include "programvalues.h"
#include "transferfile.h"

#include <QString>

// The default place of the transfer file: RIVO_TRANSFER.html in the user's
// writable data directory.
QString defaultTransferFilePath();

// Writes the page that one review's upload sends into the transfer file.
class PageBuilder {
public:
    PageBuilder(const ProgramValues& values, const LiveSettings& settings, const Clock& clock,
                QString transferFilePath);

    const QString& transferFilePath() const { return m_transferFile.path(); }

    // Throws RivoError with the program's message when a file cannot be
    // opened or written.
    void BuildPage(const QString& addressText, int reviewIndex) const;

private:
    const ProgramValues& m_values;
    const LiveSettings& m_settings;
    const Clock& m_clock;
    mutable TransferFile m_transferFile; // remembers the page it holds
};
