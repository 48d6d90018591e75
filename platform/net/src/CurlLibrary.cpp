/*
 * Opens libcurl at run time with dlopen, fills a CurlLibrary with a pointer for each entry point
 * the network code uses, then runs the library's global initialisation. curl() builds that table
 * once through a function-local static, so the first caller on any thread does the loading and
 * every later call gets the same table. Any failure leaves loaded false, records the first reason
 * in error and logs it once.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include <base/Log.h>

namespace net {
namespace {

// The soname of the libcurl the headers describe (libcurl 7.x and 8.x both keep ABI 4).
constexpr const char* kSoname = "libcurl.so.4";

// Looks up one symbol and casts it to the pointer type of out. On a miss it returns false and
// writes the error only when none is recorded yet, so after a run of binds the error names the
// first missing symbol.
template <class F>
bool bind(void* handle, const char* name, F& out, std::string& error) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol) {
    if (error.empty()) error = std::string(kSoname) + " has no " + name;
    return false;
  }
  out = reinterpret_cast<F>(symbol);
  return true;
}

CurlLibrary load() {
  CurlLibrary lib;
  // The handle stays open for the life of the process.
  void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    // dlerror may answer null, hence the fallback message.
    lib.error = why ? why : std::string(kSoname) + " cannot be loaded";
    base::logError("network: " + lib.error);
    return lib;
  }
  bool ok = true;
  std::string& e = lib.error;
  // The &= does not short-circuit, so every bind still runs after a failure; ok ends false if any
  // symbol was missing.
  ok &= bind(handle, "curl_global_init", lib.globalInit, e);
  ok &= bind(handle, "curl_easy_init", lib.easyInit, e);
  ok &= bind(handle, "curl_easy_cleanup", lib.easyCleanup, e);
  ok &= bind(handle, "curl_easy_setopt", lib.easySetopt, e);
  ok &= bind(handle, "curl_easy_getinfo", lib.easyGetinfo, e);
  ok &= bind(handle, "curl_easy_strerror", lib.easyStrerror, e);
  ok &= bind(handle, "curl_multi_init", lib.multiInit, e);
  ok &= bind(handle, "curl_multi_cleanup", lib.multiCleanup, e);
  ok &= bind(handle, "curl_multi_add_handle", lib.multiAddHandle, e);
  ok &= bind(handle, "curl_multi_remove_handle", lib.multiRemoveHandle, e);
  ok &= bind(handle, "curl_multi_perform", lib.multiPerform, e);
  ok &= bind(handle, "curl_multi_poll", lib.multiPoll, e);
  ok &= bind(handle, "curl_multi_wakeup", lib.multiWakeup, e);
  ok &= bind(handle, "curl_multi_info_read", lib.multiInfoRead, e);
  ok &= bind(handle, "curl_slist_append", lib.slistAppend, e);
  ok &= bind(handle, "curl_slist_free_all", lib.slistFreeAll, e);
  ok &= bind(handle, "curl_url", lib.url, e);
  ok &= bind(handle, "curl_url_set", lib.urlSet, e);
  ok &= bind(handle, "curl_url_get", lib.urlGet, e);
  ok &= bind(handle, "curl_url_cleanup", lib.urlCleanup, e);
  ok &= bind(handle, "curl_free", lib.free, e);
  ok &= bind(handle, "curl_getdate", lib.getdate, e);
  if (!ok) {
    base::logError("network: " + lib.error);
    return lib;
  }
  // Reached only when every symbol bound, so global initialisation runs before any other call into
  // the library.
  if (lib.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    lib.error = "libcurl could not be initialised";
    base::logError("network: " + lib.error);
    return lib;
  }
  lib.loaded = true;
  return lib;
}

}  // namespace

const CurlLibrary& curl() {
  // A function-local static is initialised once even with concurrent first callers; a failed load
  // is kept and never retried.
  static const CurlLibrary lib = load();
  return lib;
}

}  // namespace net
