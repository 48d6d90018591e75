#pragma once
// pelmaro-uidemo's font scenes (see scene_fonts.cpp): "fonts", the font manager page as the
// drawer menu presents it, and "font-upload", the same page with its Wi-Fi upload panel open.
namespace ui {
class Window;
}

namespace uidemo {

bool startFontsScene(ui::Window& window);
bool startFontUploadScene(ui::Window& window);

}  // namespace uidemo
