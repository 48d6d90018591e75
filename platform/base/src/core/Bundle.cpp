/*
 * Finds a resources folder and reads Info.json and Localizable.json from it on first use, keeping
 * both as JSON objects. The folder comes from the PELMARO_RESOURCES variable, else from a
 * Resources folder next to or above the executable that holds Info.json, else from a build-time
 * path. All shared state sits in globals behind one recursive mutex. setResourcePath and reload
 * clear the loaded flag, so the next string lookup reads both files again. Property lists are
 * parsed with libxml2, and a recursive walk of the plist element turns them into JSON.
 */
#include "xml/XmlLibrary.h"
// (first: it reads the libxml2 headers before redirecting libxml2's names)
#include "base/Bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"

namespace base {
namespace {
// Guards the four globals below; every public accessor of them takes it before touching them.
std::recursive_mutex gMutex;
std::filesystem::path gResources;
bool gLoaded = false;
nlohmann::json gInfo = nlohmann::json::object();
nlohmann::json gStrings = nlohmann::json::object();

std::filesystem::path executableDir() {
  char buf[4096];
  // readlink does not add a terminator, so one byte is kept free for it. On failure the empty path
  // makes later candidates relative.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return std::filesystem::path(buf).parent_path();
}

std::filesystem::path findResources() {
  // A non-empty variable wins outright; its folder is not checked for Info.json.
  if (const char* r = std::getenv("PELMARO_RESOURCES"); r && *r) return r;
  auto exe = executableDir();
  // For an executable in /opt/app/bin this tries /opt/app/bin/Resources, /opt/app/Resources and
  // /opt/Resources, in that order.
  for (auto candidate :
       {exe / "Resources", exe.parent_path() / "Resources", exe.parent_path().parent_path() / "Resources"}) {
    if (isDirectory(candidate) && fileExists(candidate / "Info.json")) return candidate;
  }
#ifdef PELMARO_SOURCE_RESOURCES
  return PELMARO_SOURCE_RESOURCES;
#else
  return exe / "Resources";
#endif
}

// A missing file quietly gives an empty object; a file that parses to something other than an
// object is logged and also gives one.
nlohmann::json readObject(const std::filesystem::path& p) {
  auto text = readFile(p);
  if (!text) return nlohmann::json::object();
  auto j = parseJsonLenient(*text);
  if (!j || !j->is_object()) {
    logError("bundle: cannot read " + p.string());
    return nlohmann::json::object();
  }
  return *j;
}

void load() {
  if (gLoaded) return;
  // Set before reading, so a failed read is not retried until reload or setResourcePath clears it.
  gLoaded = true;
  // Keeps a path given by setResourcePath instead of searching again.
  if (gResources.empty()) gResources = findResources();
  gInfo = readObject(gResources / "Info.json");
  gStrings = readObject(gResources / "Localizable.json");
}

std::string nodeText(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  // xmlNodeGetContent joins the text of every descendant; its copy must be released with xmlFree.
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  if (c) xmlFree(c);
  return s;
}

bool isElement(xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }
std::string nameOf(xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

std::optional<nlohmann::json> plistValue(xmlNode* n, int depth) {
  // Caps nesting of arrays and dicts at 64 levels; anything deeper fails the whole list.
  if (depth > 64) return std::nullopt;
  const std::string name = nameOf(n);
  // Dates and data stay as their raw text, undecoded.
  if (name == "string" || name == "date" || name == "data") return nodeText(n);
  if (name == "integer") {
    try {
      // stoll skips leading space and stops at the first non-digit, so "12abc" gives 12, while
      // "abc" or an out-of-range number throws and fails the list.
      return nlohmann::json(std::stoll(nodeText(n)));
    } catch (...) {
      return std::nullopt;
    }
  }
  if (name == "real") {
    try {
      return nlohmann::json(std::stod(nodeText(n)));
    } catch (...) {
      return std::nullopt;
    }
  }
  if (name == "true") return nlohmann::json(true);
  if (name == "false") return nlohmann::json(false);
  if (name == "array") {
    nlohmann::json a = nlohmann::json::array();
    for (xmlNode* c = n->children; c; c = c->next) {
      if (!isElement(c)) continue;
      auto v = plistValue(c, depth + 1);
      // One bad element fails the whole array, not just that entry.
      if (!v) return std::nullopt;
      a.push_back(std::move(*v));
    }
    return a;
  }
  if (name == "dict") {
    nlohmann::json d = nlohmann::json::object();
    std::optional<std::string> key;
    for (xmlNode* c = n->children; c; c = c->next) {
      if (!isElement(c)) continue;
      // A key waits for the next value element; a second key in a row replaces it, and a trailing
      // key with no value is dropped.
      if (nameOf(c) == "key") {
        key = nodeText(c);
        continue;
      }
      if (!key) return std::nullopt;
      auto v = plistValue(c, depth + 1);
      if (!v) return std::nullopt;
      // A repeated key overwrites the earlier value.
      d[*key] = std::move(*v);
      key.reset();
    }
    return d;
  }
  // Any other element name makes the list invalid.
  return std::nullopt;
}
}  // namespace

std::filesystem::path Bundle::resourcePath() {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  if (gResources.empty()) gResources = findResources();
  return gResources;
}

void Bundle::setResourcePath(const std::filesystem::path& path) {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  gResources = path;
  // The next infoString or localizedString reads both files from the new folder.
  gLoaded = false;
}

void Bundle::reload() {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  // Only the files are read again; the folder already found is kept.
  gLoaded = false;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                             const std::string& folder) {
  // Any ".." in the name, such as "a..b", is refused too.
  if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
  std::filesystem::path p = resourcePath();
  if (!folder.empty()) p /= folder;
  // Name "Menu", type "plist" and folder "UI" give <resources>/UI/Menu.plist.
  p /= type.empty() ? name : name + "." + type;
  if (!fileExists(p)) return std::nullopt;
  return p;
}

std::string Bundle::infoString(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  load();
  auto it = gInfo.find(key);
  return it != gInfo.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Bundle::localizedString(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  load();
  auto it = gStrings.find(key);
  // An untranslated key is returned as it stands.
  return it != gStrings.end() && it->is_string() ? it->get<std::string>() : key;
}

std::optional<nlohmann::json> Bundle::propertyList(const std::string& name) {
  auto p = pathForResource(name, "plist");
  if (!p) return std::nullopt;
  auto text = readFile(*p);
  if (!text) return std::nullopt;
  auto v = parsePropertyList(*text);
  // A missing file returns nullopt unlogged; only a file that fails to parse is logged.
  if (!v) logError("bundle: bad property list " + p->string());
  return v;
}

std::optional<nlohmann::json> Bundle::parsePropertyList(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "plist.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return std::nullopt;
  std::optional<nlohmann::json> result;
  xmlNode* root = xmlDocGetRootElement(doc);
  // The root must be plist, and only its first element child is converted; anything after it is
  // ignored.
  if (root && nameOf(root) == "plist") {
    for (xmlNode* c = root->children; c; c = c->next) {
      if (isElement(c)) {
        result = plistValue(c, 0);
        break;
      }
    }
  }
  xmlFreeDoc(doc);
  return result;
}

}  // namespace base
