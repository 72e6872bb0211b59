/*
 * Maps the window-language choice to and from the integer stored under MISC_SECTION and
 * WINDOW_LANGUAGE, and turns a choice into the UI language to use, if it names one.
 * storedWindowLanguage opens its own SettingsStore for the read.
 */
#include "languagesettings.h"

#include "rivoerror.h"
#include "settingskeys.h"
#include "settingsstore.h"

WindowLanguageChoice readWindowLanguageChoice(const SettingsStore& store)
{
    const int index =
        store.readInteger(SettingsKeys::MISC_SECTION, SettingsKeys::WINDOW_LANGUAGE, 0);
    // Any stored number other than the two languages' values, such as 3 or -1, reads as the
    // desktop's, and so does a missing key through the default 0.
    switch (index) {
    case int(WindowLanguageChoice::Japanese):
        return WindowLanguageChoice::Japanese;
    case int(WindowLanguageChoice::English):
        return WindowLanguageChoice::English;
    default:
        return WindowLanguageChoice::Desktop;
    }
}

void writeWindowLanguageChoice(SettingsStore& store, WindowLanguageChoice choice)
{
    store.writeInteger(SettingsKeys::MISC_SECTION, SettingsKeys::WINDOW_LANGUAGE, int(choice));
}

std::optional<UiLanguage> languageOfChoice(WindowLanguageChoice choice)
{
    switch (choice) {
    case WindowLanguageChoice::Japanese:
        return UiLanguage::Japanese;
    case WindowLanguageChoice::English:
        return UiLanguage::English;
    case WindowLanguageChoice::Desktop:
        break;
    }
    return std::nullopt;
}

std::optional<UiLanguage> storedWindowLanguage()
{
    try {
        const SettingsStore store;
        return languageOfChoice(readWindowLanguageChoice(store));
    } catch (const RivoError&) {
        return std::nullopt;
    }
}
