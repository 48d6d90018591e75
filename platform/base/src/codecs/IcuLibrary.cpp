/*
 * Opens the two ICU libraries by their major-version sonames on first use and fills one
 * IcuFunctions table on the first call to icuFunctions. Each listed function is bound from the
 * library its list entry names.
 */
#include "codecs/IcuLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/LoadedLibrary.h"
#include "base/Log.h"

namespace base::detail {

namespace {

enum class IcuLibrary { Uc, I18n };

// Function-local statics open each library at most once, on first request, with thread-safe
// initialization. The soname strings stay alive alongside the library objects.
const LoadedLibrary& opened(IcuLibrary library) {
  static const std::string version = std::to_string(kIcuMajorVersion);
  if (library == IcuLibrary::Uc) {
    static const std::string soname = "libicuuc.so." + version;
    static const LoadedLibrary uc(soname.c_str(), "icu");
    return uc;
  }
  static const std::string soname = "libicui18n.so." + version;
  static const LoadedLibrary i18n(soname.c_str(), "icu");
  return i18n;
}

}  // namespace

const IcuFunctions& icuFunctions() {
  static const IcuFunctions functions = [] {
    IcuFunctions f;
    bool bound = true;
// bind comes before "&& bound", so every function is tried even after one fails, and bound ends
// false if any failed.
#define BASE_ICU_BIND(library, function) \
  bound = opened(IcuLibrary::library).bind(kIcuSymbols[kIcu_##function], f.fn_##function) && bound;
    BASE_ICU_FUNCTIONS(BASE_ICU_BIND)
#undef BASE_ICU_BIND
    if (!bound) endForMissingLibrary("icu", "the ICU libraries");
    return f;
  }();
  return functions;
}

}  // namespace base::detail
