/*
 * Thin wrappers that send the side panel's shared lookups to the reader settings, the colour and
 * image helpers and the image manager's night-aware names.
 */
#include "Reader/ReaderPanelLook.h"

#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"

namespace readerpanel {

// Text that does not parse as a colour gives black, never an empty colour.
gfx::Color hexColor(const std::string& hex) { return UIColorEx::colorWithHexString(hex).value_or(gfx::Color::black()); }

bool isNight() { return ReadConfigManager::sharManager().isNeightMode(); }

bool isPad() { return ReadConfigManager::isPad(); }

gfx::Image image(const std::string& name) { return UIImageEx::imageNamed(name); }

gfx::Image nightImage(const std::string& name) { return UIImageEx::imageNamed(ImgManager::getImageNameWithName(name)); }

}  // namespace readerpanel
