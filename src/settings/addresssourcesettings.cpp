/*
 * Reads and writes the address source choice as four values of the Misc section. Reading fills
 * each absent value with its default, so the kind becomes dial-up, the interface and service
 * address become empty, and IPv6 is off.
 */
#include "addresssourcesettings.h"

#include "settingskeys.h"
#include "settingsstore.h"

using namespace SettingsKeys;

AddressSourceChoice readAddressSourceChoice(const SettingsStore& store)
{
    AddressSourceChoice choice;
    // The stored integer becomes a kind only through addressSourceKindOf.
    choice.kind = addressSourceKindOf(
        store.readInteger(MISC_SECTION, ADDRESS_SOURCE, int(AddressSourceKind::DialUp)));
    choice.interfaceName = store.readText(MISC_SECTION, ADDRESS_INTERFACE, QString());
    choice.ipv6 = store.readFlag(MISC_SECTION, ADDRESS_IPV6, false);
    choice.webServiceUrl = store.readText(MISC_SECTION, ADDRESS_SERVICE_URL, QString());
    return choice;
}

void writeAddressSourceChoice(SettingsStore& store, const AddressSourceChoice& choice)
{
    store.writeInteger(MISC_SECTION, ADDRESS_SOURCE, int(choice.kind));
    store.writeText(MISC_SECTION, ADDRESS_INTERFACE, choice.interfaceName);
    store.writeFlag(MISC_SECTION, ADDRESS_IPV6, choice.ipv6);
    store.writeText(MISC_SECTION, ADDRESS_SERVICE_URL, choice.webServiceUrl);
}
