#pragma once
// A system library opened when a road first needs it rather than at every program's start.
#include <dlfcn.h>

#include <string>

#include "base/Log.h"

namespace base::detail {

class LoadedLibrary {
 public:
  // Opens `soname`; on failure says why in the log, under `tag`. The handle stays open for the
  // life of the process.
  LoadedLibrary(const char* soname, const char* tag) : soname_(soname), tag_(tag) {
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = ::dlerror();
      logError(std::string(tag_) + ": " + (why ? why : std::string(soname_) + " cannot be loaded"));
    }
  }
  bool isOpen() const { return handle_ != nullptr; }

  // Points `out` at the library's `name`; false (and a log line) when it has none.
  template <class F>
  bool bind(const char* name, F& out) const {
    void* symbol = handle_ ? ::dlsym(handle_, name) : nullptr;
    if (!symbol) {
      logError(std::string(tag_) + ": " + soname_ + " has no " + name);
      return false;
    }
    out = reinterpret_cast<F>(symbol);
    return true;
  }

 private:
  void* handle_ = nullptr;
  const char* soname_;
  const char* tag_;
};

}  // namespace base::detail
