// The dialog "Land": the country whose profile tells where the service puts
// the page number and title, and how it marks the end of a page.
#include <string>

#include "platform/code_page.h"
#include "settings/option_dialog_fields.h"
#include "settings/settings_dialogs.h"
#include "ui/controls_button_group.h"
#include "ui/controls_radio_group.h"

namespace zz {

namespace {

struct Country {
    int16_t number;
    const char* name;  // as COUNTRY takes it
};

constexpr Country kCountries[] = {{49, "Deutschland"}, {41, "Schweiz"}, {40, "Spanien"}};

// The country shown first: that of the loaded profile, else the one COUNTRY
// names, else Deutschland.
int16_t countryInForce(const CountryState& country, const std::string& countryName) {
    for (const Country& c : kCountries)
        if (country.countryProfileLoaded && c.number == country.profile.countryNumber) return c.number;
    for (const Country& c : kCountries)
        if (dosUpper(countryName) == dosUpper(c.name)) return c.number;
    return kCountries[0].number;
}

}  // namespace

void SettingsDialogs::runCountryDialog() {
    int16_t chosen = 0;
    RadioItemDef items[] = {{1, 2, 3, "^Deutschland", 49}, {1, 18, 3, "^Schweiz", 41}, {1, 30, 3, "S^panien", 40}};
    RadioGroupData radio{3, &chosen, items, {}};
    StandardButtons buttons(5, 2, 16, 30);
    const ControlRef controls[] = {controlRef(radio), controlRef(buttons.group)};
    DialogDef def;
    def.width = 43;
    def.height = 8;
    def.controlCount = 2;
    def.controls = controls;
    def.title = "Land";

    DialogEngine& dialogs = p_.dialogs;
    if (!openSettingsDialog(p_, def)) return;
    showRadioSetting(dialogs, 0, chosen, countryInForce(p_.country, p_.settings.COUNTRY));
    const int answer = dialogs.runDialog(def);
    dialogs.closeDialog(def);
    if (answer != CommandOk) return;

    Settings& s = p_.settings;
    for (const Country& c : kCountries)
        if (c.number == chosen) s.COUNTRY = c.name;
    // The file keeps the name as chosen; loading the profile turns COUNTRY
    // into capitals afterwards.
    writeOptionConfiguration(p_);
    const std::string lnd = p_.homeFile ? p_.homeFile("ZOZIZOZU.LND", false) : std::string();
    p_.country.loadCountryProfile(p_.files, s.COUNTRY, lnd, p_.messages, true);
    if (p_.country.countryProfileLoaded && p_.countryChanged) p_.countryChanged();
    recordOptionLine(p_, "LAND", "\"" + s.COUNTRY + "\"");
}

}  // namespace zz
