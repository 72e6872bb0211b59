#pragma once

#include <QString>

// Where the program-wide settings stand in the store, and what a store
// without them gives.
namespace SettingsKeys {

inline const QString USER_SECTION = QStringLiteral("User");
inline const QString SERVICE_SECTION = QStringLiteral("Service");
inline const QString MISC_SECTION = QStringLiteral("Misc");

inline const QString NAME = QStringLiteral("editName|Text");
inline const QString EMAIL = QStringLiteral("editEmail|Text");
inline const QString REVIEW_LIST = QStringLiteral("dropServerReview|Items|Text");
inline const QString FORWARD = QStringLiteral("cboxForward|Checked");
inline const QString START_END = QStringLiteral("cboxStartEnd|Checked");
inline const QString RAS_DISCONNECT = QStringLiteral("cboxRASDisconnect|Checked");
inline const QString RAS = QStringLiteral("cboxRAS|Checked");
inline const QString TIME_SCHEDULE = QStringLiteral("cboxTimeSchedule|Checked");
inline const QString DURATION_MIN = QStringLiteral("tbarDurationMin|Position");
inline const QString DURATION_SEC = QStringLiteral("tbarDurationSec|Position");
inline const QString END_HOUR = QStringLiteral("sedtTimeSchedule_End_H|Value");
inline const QString END_MINUTE = QStringLiteral("sedtTimeSchedule_End_M|Value");
inline const QString HOME_PAGE = QStringLiteral("urlHomePage|URL");
// Where the address comes from; a store without them reads as the dial-up link.
inline const QString ADDRESS_SOURCE = QStringLiteral("dropAddressSource|ItemIndex");
inline const QString ADDRESS_INTERFACE = QStringLiteral("dropInterface|Text");
inline const QString ADDRESS_IPV6 = QStringLiteral("cboxIPv6|Checked");
inline const QString ADDRESS_SERVICE_URL = QStringLiteral("editServiceUrl|Text");
// The windows' language; a store without it leaves it to the desktop.
inline const QString WINDOW_LANGUAGE = QStringLiteral("dropLanguage|ItemIndex");

inline const QString DEFAULT_REVIEW_NAME = QStringLiteral("メインレビュー");
inline const QString DEFAULT_HOME_PAGE = QStringLiteral("https://rivo.example.org/");
inline constexpr bool DEFAULT_START_END = true;
inline constexpr int DEFAULT_DURATION_MIN = 0;
inline constexpr int DEFAULT_DURATION_SEC = 30;
inline constexpr int DEFAULT_END_HOUR = 7;
inline constexpr int DEFAULT_END_MINUTE = 50;

} // namespace SettingsKeys
