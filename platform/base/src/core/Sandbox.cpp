#include "base/Sandbox.h"

#include <cstdlib>
#include <mutex>

#include "base/Files.h"

namespace base {
namespace {
std::mutex gMutex;
std::filesystem::path gHome;

std::filesystem::path environmentHome() {
  if (const char* h = std::getenv("PELMARO_HOME"); h && *h) return h;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "pelmaro";
  if (const char* u = std::getenv("HOME"); u && *u) return std::filesystem::path(u) / ".local/share/pelmaro";
  return std::filesystem::temp_directory_path() / "pelmaro";
}

std::filesystem::path folder(const std::filesystem::path& relative) {
  std::filesystem::path p = Sandbox::home() / relative;
  createDirectories(p);
  return p;
}
}  // namespace

std::filesystem::path Sandbox::home() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gHome.empty()) gHome = environmentHome();
  return gHome;
}

std::filesystem::path Sandbox::documents() { return folder("Documents"); }
std::filesystem::path Sandbox::inbox() { return folder("Documents/Inbox"); }
std::filesystem::path Sandbox::applicationSupport() { return folder("Library/Application Support"); }
std::filesystem::path Sandbox::caches() { return folder("Library/Caches"); }
std::filesystem::path Sandbox::preferences() { return folder("Library/Preferences"); }
std::filesystem::path Sandbox::tmp() { return folder("tmp"); }

void Sandbox::setHome(const std::filesystem::path& root) {
  std::lock_guard<std::mutex> lock(gMutex);
  gHome = root;
}

}  // namespace base
