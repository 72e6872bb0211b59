#pragma once

#include "uilanguage.h"

#include <optional>

class SettingsStore;

// The language the user chose for the windows on その他, in the "Misc"
// section beside the other program-wide values: the desktop's (what a
// settings file without it means), Japanese or English. RIVO_LANG wins
// over it; the locale decides where neither names one.
enum class WindowLanguageChoice { Desktop = 0, Japanese = 1, English = 2 };

WindowLanguageChoice readWindowLanguageChoice(const SettingsStore& store);
void writeWindowLanguageChoice(SettingsStore& store, WindowLanguageChoice choice);

// The language a choice names; none for the desktop's.
std::optional<UiLanguage> languageOfChoice(WindowLanguageChoice choice);

// The stored choice's language, read at start before any window: none where
// the user left it to the desktop, or where the settings cannot be read (the
// window says why when it loads them).
std::optional<UiLanguage> storedWindowLanguage();
