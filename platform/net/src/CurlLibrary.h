#pragma once
// libcurl, loaded on first use. libcurl pulls in some twenty further libraries (TLS, Kerberos,
// LDAP, SSH, compression); mapping them costs every process about 12 ms at start-up, which the
// programs that never make a request (the page tool, most test processes) no longer pay. The
// network engine and the cookie store reach libcurl only through `curl()`.
#include <curl/curl.h>

#include <string>

namespace net {

struct CurlLibrary {
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_easy_setopt) easySetopt = nullptr;
  decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&::curl_easy_strerror) easyStrerror = nullptr;
  decltype(&::curl_multi_init) multiInit = nullptr;
  decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&::curl_multi_perform) multiPerform = nullptr;
  decltype(&::curl_multi_poll) multiPoll = nullptr;
  decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_set) urlSet = nullptr;
  decltype(&::curl_url_get) urlGet = nullptr;
  decltype(&::curl_url_cleanup) urlCleanup = nullptr;
  decltype(&::curl_free) free = nullptr;
  decltype(&::curl_getdate) getdate = nullptr;

  bool loaded = false;
  std::string error;  // why it could not be loaded
};

// The library, loaded (and curl_global_init called) once, from any thread. When libcurl cannot
// be loaded, `loaded` is false, `error` says why (logged once) and no entry point may be called.
const CurlLibrary& curl();

}  // namespace net
