#pragma once
// The program's nine menus: their entries, the commands they give, their
// help contexts and where their texts are in the message file.
#include <span>

#include "ui/menu_bar.h"

namespace zz {

struct Settings;

// The nine menus in bar order.
std::span<const MenuTableItem> mainMenuTable();

// The user menu's entries take their texts from the settings (ME0-ME19).
void applyUserMenuTexts(MenuBar& menus, const Settings& settings);

}  // namespace zz
