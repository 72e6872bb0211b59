#include "storedsettings.h"

#include "addresssourcesettings.h"
#include "listtext.h"
#include "passwordprotector.h"
#include "reviewsettings.h"
#include "settingskeys.h"
#include "settingsrules.h"
#include "settingsstore.h"

#include <algorithm>

using namespace SettingsKeys;

StoredSettings::StoredSettings()
    : m_reviewNames{DEFAULT_REVIEW_NAME}, m_homePageUrl(DEFAULT_HOME_PAGE)
{
}

QStringList StoredSettings::load(ReviewTable& table)
{
    SettingsStore store;
    PasswordProtector passwords;

    const QString name = store.readText(USER_SECTION, NAME, QString());
    const QString email = store.readText(USER_SECTION, EMAIL, QString());
    const QStringList names = ReviewSettings::readNames(store);
    const bool forward = store.readFlag(MISC_SECTION, FORWARD, false);
    const bool startEnd = store.readFlag(MISC_SECTION, START_END, DEFAULT_START_END);
    const bool rasDisconnect = store.readFlag(MISC_SECTION, RAS_DISCONNECT, false);
    const bool ras = store.readFlag(MISC_SECTION, RAS, false);
    const bool timeSchedule = store.readFlag(MISC_SECTION, TIME_SCHEDULE, false);
    const CheckInterval interval =
        loadedCheckInterval(store.readInteger(MISC_SECTION, DURATION_MIN, DEFAULT_DURATION_MIN),
                            store.readInteger(MISC_SECTION, DURATION_SEC, DEFAULT_DURATION_SEC));
    // The window's spin fields bring a stored value into their range.
    const int endHour =
        std::clamp(store.readInteger(MISC_SECTION, END_HOUR, DEFAULT_END_HOUR), 0, 23);
    const int endMinute =
        std::clamp(store.readInteger(MISC_SECTION, END_MINUTE, DEFAULT_END_MINUTE), 0, 59);
    const QString homePage = store.readText(MISC_SECTION, HOME_PAGE, DEFAULT_HOME_PAGE);
    // The window's fields give their texts without surrounding spaces.
    AddressSourceChoice addressSource = readAddressSourceChoice(store);
    addressSource.interfaceName = addressSource.interfaceName.trimmed();
    addressSource.webServiceUrl = addressSource.webServiceUrl.trimmed();

    // Reviews are read into a copy, so that a store that fails half-way
    // leaves the table that the running program sends from as it was.
    ReviewTable loaded = table;
    ReviewSettings reviews(store, passwords);
    QStringList lostPasswords;
    for (qsizetype i = 0; i < names.size(); ++i) {
        bool passwordLost = false;
        reviews.read(names[i], loaded[static_cast<size_t>(i)], passwordLost);
        if (passwordLost)
            lostPasswords.append(names[i]);
    }

    table = loaded;
    m_adminName = name;
    m_adminEmail = email;
    m_addressSource = addressSource;
    m_reviewNames = names;
    m_forward = forward;
    m_startEnd = startEnd;
    // The window's rules: no hang-up without the start and end pages, no
    // scheduled end page without the periodic check.
    m_rasDisconnect = startEnd && rasDisconnect;
    m_ras = ras;
    m_timeSchedule = ras && timeSchedule;
    m_durationMin = interval.minutes;
    m_durationSec = interval.seconds;
    m_endHour = endHour;
    m_endMinute = endMinute;
    m_homePageUrl = homePage;
    return lostPasswords;
}

int StoredSettings::checkIntervalMilliseconds() const
{
    return CheckInterval{m_durationMin, m_durationSec}.milliseconds();
}
