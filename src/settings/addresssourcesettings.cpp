#include "addresssourcesettings.h"

#include "settingsstore.h"

namespace {

const QString MISC_SECTION = QStringLiteral("Misc");
const QString KIND = QStringLiteral("dropAddressSource|ItemIndex");
const QString INTERFACE = QStringLiteral("dropInterface|Text");
const QString IPV6 = QStringLiteral("cboxIPv6|Checked");
const QString URL = QStringLiteral("editServiceUrl|Text");

} // namespace

AddressSourceChoice readAddressSourceChoice(const SettingsStore& store)
{
    AddressSourceChoice choice;
    choice.kind =
        addressSourceKindOf(store.readInteger(MISC_SECTION, KIND, int(AddressSourceKind::DialUp)));
    choice.interfaceName = store.readText(MISC_SECTION, INTERFACE, QString());
    choice.ipv6 = store.readFlag(MISC_SECTION, IPV6, false);
    choice.webServiceUrl = store.readText(MISC_SECTION, URL, QString());
    return choice;
}

void writeAddressSourceChoice(SettingsStore& store, const AddressSourceChoice& choice)
{
    store.writeInteger(MISC_SECTION, KIND, int(choice.kind));
    store.writeText(MISC_SECTION, INTERFACE, choice.interfaceName);
    store.writeFlag(MISC_SECTION, IPV6, choice.ipv6);
    store.writeText(MISC_SECTION, URL, choice.webServiceUrl);
}
