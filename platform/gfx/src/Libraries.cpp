#include "Libraries.h"

#include <cstdlib>
#include <string>

#include "base/LoadedLibrary.h"
#include "base/Log.h"

namespace gfx::detail {

namespace {

// The libraries by the names the function lists give them, with the sonames of Debian's packages.
#define GFX_LIBRARIES(X)                  \
  X(Cairo, "libcairo.so.2")               \
  X(Pango, "libpango-1.0.so.0")           \
  X(PangoCairo, "libpangocairo-1.0.so.0") \
  X(PangoFt2, "libpangoft2-1.0.so.0")     \
  X(Fontconfig, "libfontconfig.so.1")     \
  X(Gobject, "libgobject-2.0.so.0")       \
  X(Glib, "libglib-2.0.so.0")             \
  X(Jpeg, "libjpeg.so.62")                \
  X(Stb, "libstb.so.0")

enum class Library {
#define GFX_LIBRARY_NAME(name, soname) name,
  GFX_LIBRARIES(GFX_LIBRARY_NAME)
#undef GFX_LIBRARY_NAME
};

// Each library is opened once, by the first group that needs it, and stays open.
const base::detail::LoadedLibrary& opened(Library library) {
  switch (library) {
#define GFX_OPEN_LIBRARY(name, soname)                              \
  case Library::name: {                                             \
    static const base::detail::LoadedLibrary loaded(soname, "gfx"); \
    return loaded;                                                  \
  }
    GFX_LIBRARIES(GFX_OPEN_LIBRARY)
#undef GFX_OPEN_LIBRARY
  }
  std::abort();
}

// The drawing system cannot work without its libraries: end as the dynamic loader would have.
[[noreturn]] void missing(const char* group) {
  base::detail::endForMissingLibrary("gfx", std::string("the ") + group + " libraries");
}

#define GFX_BIND(library, function) bound = opened(Library::library).bind(#function, f.fn_##function) && bound;

}  // namespace

const FontconfigFunctions& fontconfigFunctions() {
  static const FontconfigFunctions functions = [] {
    FontconfigFunctions f;
    bool bound = true;
    GFX_FONTCONFIG_FUNCTIONS(GFX_BIND)
    if (!bound) missing("font configuration");
    return f;
  }();
  return functions;
}

const DrawingFunctions& drawingFunctions() {
  static const DrawingFunctions functions = [] {
    DrawingFunctions f;
    bool bound = true;
    GFX_DRAWING_FUNCTIONS(GFX_BIND)
    if (!bound) missing("drawing and font");
    return f;
  }();
  return functions;
}

const JpegFunctions& jpegFunctions() {
  static const JpegFunctions functions = [] {
    JpegFunctions f;
    bool bound = true;
    GFX_JPEG_FUNCTIONS(GFX_BIND)
    if (!bound) missing("JPEG");
    return f;
  }();
  return functions;
}

const StbFunctions& stbFunctions() {
  static const StbFunctions functions = [] {
    StbFunctions f;
    bool bound = true;
    GFX_STB_FUNCTIONS(GFX_BIND)
    if (!bound) missing("stb image");
    return f;
  }();
  return functions;
}

}  // namespace gfx::detail
