#pragma once

#include "addresssourcechoice.h"

class SettingsStore;

// The address source in the "Misc" section, beside the check's other values.
// A settings file without them reads as the dial-up link.
AddressSourceChoice readAddressSourceChoice(const SettingsStore& store);
void writeAddressSourceChoice(SettingsStore& store, const AddressSourceChoice& choice);
