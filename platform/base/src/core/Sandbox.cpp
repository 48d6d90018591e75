#include "base/Sandbox.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/Files.h"
#include "base/Log.h"

namespace base {
namespace {
std::mutex gHomeMutex;
std::filesystem::path gHome;
std::function<std::filesystem::path()> gStandIn;

// The variable's value when it is an absolute path (the XDG rules ignore a relative one).
std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// The user's home as the password database gives it, or nullopt.
std::optional<std::filesystem::path> passwordDatabaseHome() {
  // sysconf may return -1 when the limit is indeterminate, so 16384 bytes are used then; on ERANGE
  // the buffer doubles until it reaches 1 MiB.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  // A missing or relative home directory counts as none, the same rule the variables follow.
  if (!found || !found->pw_dir || found->pw_dir[0] != '/') return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

std::filesystem::path folder(const std::filesystem::path& relative) {
  std::filesystem::path p = Sandbox::home() / relative;
  createDirectories(p);
  return p;
}
}  // namespace

std::optional<std::filesystem::path> Sandbox::environmentHome() {
  // Unlike the XDG variables, any non-empty value is taken here, relative ones included.
  if (const char* h = std::getenv("PELMARO_HOME"); h && *h) return std::filesystem::path(h);
  if (auto x = absoluteVariable("XDG_DATA_HOME")) return *x / "pelmaro";
  auto user = absoluteVariable("HOME");
  if (!user) user = passwordDatabaseHome();
  if (user) return *user / ".local/share/pelmaro";
  return std::nullopt;
}

std::filesystem::path Sandbox::home() {
  if (auto known = knownHome()) return *known;
  // Never a shared folder in place of the user's own: the programs refuse before this.
  logError("no data folder: neither PELMARO_HOME, XDG_DATA_HOME nor the user's home names one");
  std::abort();
}

std::optional<std::filesystem::path> Sandbox::knownHome() {
  std::function<std::filesystem::path()> standIn;
  {
    std::lock_guard<std::mutex> lock(gHomeMutex);
    if (!gHome.empty()) return gHome;
    if (!gStandIn) {
      auto root = environmentHome();
      if (!root) return std::nullopt;
      gHome = *root;
      return gHome;
    }
    standIn = gStandIn;
  }
  return standIn();
}

std::filesystem::path Sandbox::documents() { return folder("Documents"); }
std::filesystem::path Sandbox::inbox() { return folder("Documents/Inbox"); }
std::filesystem::path Sandbox::applicationSupport() { return folder("Library/Application Support"); }
std::filesystem::path Sandbox::caches() { return folder("Library/Caches"); }
std::filesystem::path Sandbox::preferences() { return folder("Library/Preferences"); }
std::filesystem::path Sandbox::tmp() { return folder("tmp"); }

void Sandbox::setHome(const std::filesystem::path& root) {
  std::lock_guard<std::mutex> lock(gHomeMutex);
  gHome = root;
}

void Sandbox::setStandInForEnvironmentHome(std::function<std::filesystem::path()> standIn) {
  std::lock_guard<std::mutex> lock(gHomeMutex);
  gStandIn = std::move(standIn);
}

}  // namespace base
