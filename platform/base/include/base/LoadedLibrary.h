#pragma once
// A system library opened when a road first needs it rather than at every program's start.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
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

// A library that the program's basic work cannot do without is missing: says so in the log and on
// the standard error and ends the program, as the dynamic loader would have at start.
[[noreturn]] inline void endForMissingLibrary(const std::string& tag, const std::string& what) {
  const std::string line = tag + ": " + what + " cannot be loaded (see the log line before); the program cannot go on";
  logError(line);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
}

}  // namespace base::detail
