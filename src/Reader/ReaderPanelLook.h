#pragma once
// What the side panel's views share: the reader's font at a size, colours from hex text,
// night-aware image names and the device kind, all read from the reader settings.
#include <string>

#include "ReadCore/Config/ReadConfigManager.h"
#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Image.h"

namespace readerpanel {

// The reader's configured font at `size` (ReadConfigManager.h).
using ::readerFont;
// The colour of "rrggbb" text (black when the text is not a colour).
gfx::Color hexColor(const std::string& hex);
bool isNight();
bool isPad();
// The image of the name as given.
gfx::Image image(const std::string& name);
// The image of the night-aware name ("_neight" added in night mode).
gfx::Image nightImage(const std::string& name);

}  // namespace readerpanel
