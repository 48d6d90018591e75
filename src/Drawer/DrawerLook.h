#pragma once
// What the drawer edition's pages share beyond the page look (Utilites/Widgets/PageLook.h):
// their bar background and the application's display name.
#include <string>

#include "Utilites/Widgets/PageLook.h"

// The drawer pages' bar background (setPageNavBarBackground).
inline constexpr const char* kDrawerNavBar = "navbar_v3";

// The application's display name (the title of the drawer pages' alerts).
std::string appDisplayName();
