/*
 * Returns the bundle's display name, or a fixed fallback name when that entry is empty.
 */
#include "Drawer/DrawerLook.h"

#include "base/Bundle.h"

std::string appDisplayName() {
  std::string name = base::Bundle::infoString("CFBundleDisplayName");
  return name.empty() ? "Pelmaro" : name;
}
