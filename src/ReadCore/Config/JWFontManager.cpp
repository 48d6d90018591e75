/*
 * Keeps a register of user fonts and switches the reader's font between them and the system font.
 * The register is a JSON object from family name to resource record, stored as ttfFont.json in the
 * library's TTFFont folder. The constructor loads it and drops records whose files are surely
 * gone. Every later change is written back atomically under mutex_, and an addition or removal is
 * undone in memory when the write fails. loadTTF and setFont unregister the previous user font
 * before adding the next, and lastFontName_ tracks which font is current. A new file is recorded
 * under the first family it adds beyond those the system listed, which are learned on the main
 * thread.
 */
#include "ReadCore/Config/JWFontManager.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "OlderPanels/Records/VQResource.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "gfx/Font.h"
#include "gfx/FontRegistry.h"

namespace fs = std::filesystem;

namespace {

base::SharedSlot<JWFontManager> gJWFontManagerSlot;
constexpr const char* kFontFolderMarker = "ReadCore/TTFFont";

// True when `path` lies inside `folder` once both are normalised.
bool isInside(const fs::path& path, const fs::path& folder) {
  // The comparison is purely lexical: neither path is looked up on disk.
  auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
  // The folder itself gives "." and a path outside gives a leading "..", so both are refused. For
  // example, TTFFont/../x.ttf normalises outside the folder.
  return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

}  // namespace

JWFontManager& JWFontManager::sharedManager() {
  return *gJWFontManagerSlot.get([] { return std::make_shared<JWFontManager>(); });
}

std::string JWFontManager::fontRecordPath() {
  return ToolUtility::libraryDirectory() + "/ReadCore/TTFFont/ttfFont.json";
}

std::string JWFontManager::systemFontName() { return gfx::Font::systemFont(18).fontName(); }

void JWFontManager::clearFontRecord() {
  std::error_code ec;
  // With an error code, a missing file is a silent no-op rather than an exception.
  fs::remove(fontRecordPath(), ec);
}

std::string JWFontManager::ttfDirectory() const { return ToolUtility::libraryDirectory() + "/ReadCore/TTFFont"; }

std::string JWFontManager::localTtfDirectory() const { return ttfDirectory() + "/localFont"; }

JWFontManager::JWFontManager() {
  base::createDirectories(ttfDirectory());
  base::createDirectories(localTtfDirectory());
  const std::string file = fontRecordPath();
  // Without a register file the map stays empty; the first save creates the file.
  if (!base::fileExists(file)) return;
  auto text = base::readFile(file);
  auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!json || !json->is_object()) {
    // An unreadable or non-object register is set aside and the manager starts empty. The next
    // save writes a fresh file at the same path.
    base::setAsideBrokenFile(file);
    return;
  }
  for (auto it = json->begin(); it != json->end(); ++it) {
    // A record whose file is gone (a removal cut between the two by a kill, or one of an older
    // run that removed the file first) would hold its family for ever: the font could neither
    // be added again nor removed. It is dropped here; the stored register loses it at the next
    // save. Only a file that is surely not there counts, not one that cannot be looked at now.
    const std::string relative = JWBaseDataObject::stringOf(it.value(), "resourcePath");
    // A path that does not resolve skips the check, so its record is kept.
    if (auto full = ToolUtility::filePathToFullPath(relative)) {
      std::error_code ec;
      // Other errors give file_type::none, so only a definite not_found drops the record.
      if (fs::status(*full, ec).type() == fs::file_type::not_found) {
        base::logInfo("Font " + it.key() + " dropped from the register: its file " + relative + " is gone");
        continue;
      }
    }
    fontDic_[it.key()] = it.value();
  }
}

// The caller must hold mutex_. The whole map is serialised on each call, and a false answer lets
// callers roll back their change.
bool JWFontManager::saveLocked() const {
  // Written whatever the count: an emptied register must not bring removed fonts back.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, record] : fontDic_) object[name] = record;
  if (base::writeFileAtomically(fontRecordPath(), base::writeJson(object))) return true;
  base::logError("Cannot write " + fontRecordPath());
  return false;
}

bool JWFontManager::bTTFFont(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fontDic_.count(name) > 0;
}

// An empty name is never a recorded font.
bool JWFontManager::isFontExists(const std::string& name) const { return !name.empty() && bTTFFont(name); }

std::string JWFontManager::lastFontName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastFontName_;
}

// ---------------------------------------------------------------- the font system

bool JWFontManager::addTTFFontToSystem(const std::string& relativePath) {
  auto full = ToolUtility::filePathToFullPath(relativePath);
  // An unresolved path, an empty file or a directory is refused before the font system is asked.
  if (!full || base::fileSize(*full) == 0 || base::isDirectory(*full)) {
    base::logError("Failed to load font: no data at " + relativePath);
    return false;
  }
  auto registered = gfx::FontRegistry::registerFile(*full);  // logs success or failure
  if (!registered) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // The registration is keyed by relative path, and any earlier entry for that path is replaced.
  // Its id lets removal unregister it, and its families count as listed in newFamilyLocked.
  registrations_[relativePath] = Registration{registered->id, registered->familyNames};
  return true;
}

bool JWFontManager::removeTTFFontFromSystem(const std::string& relativePath) {
  // A value of -1 means this manager holds no registration for the path.
  int id = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = registrations_.find(relativePath); it != registrations_.end()) {
      id = it->second.id;
      registrations_.erase(it);
    }
  }
  bool ok = false;
  if (id >= 0) {
    ok = gfx::FontRegistry::unregister(id);
  } else if (auto full = ToolUtility::filePathToFullPath(relativePath)) {
    ok = gfx::FontRegistry::unregisterFile(*full);
  }
  if (!ok) base::logError("Failed to load font: " + relativePath + " is not registered");
  return ok;
}

std::optional<std::string> JWFontManager::getFontFamilyName(const std::vector<std::string>& knownFamilies) const {
  std::set<std::string> known(knownFamilies.begin(), knownFamilies.end());
  for (const auto& family : gfx::FontRegistry::familyNames())
    if (!known.count(family)) return family;
  return std::nullopt;
}

bool JWFontManager::loadTTF(const std::string& familyName) {
  std::string previousPath;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = fontDic_.find(familyName);
    // An unknown family and the font already current both answer false, so a repeated call does
    // not register the same file twice.
    if (it == fontDic_.end()) return false;
    if (lastFontName_ == familyName) return false;
    path = JWBaseDataObject::stringOf(it->second, "resourcePath");
    // The system font has no registration, so only a user font in use is looked up for removal.
    if (!lastFontName_.empty() && lastFontName_ != systemFontName()) {
      if (auto prev = fontDic_.find(lastFontName_); prev != fontDic_.end())
        previousPath = JWBaseDataObject::stringOf(prev->second, "resourcePath");
      // lastFontName_ is cleared first, so if the new font then fails to load, no user font is
      // marked current.
      lastFontName_.clear();
    }
  }
  // The previous font is unregistered before the new one is added, so these switches leave at most
  // one user font registered.
  if (!previousPath.empty()) removeTTFFontFromSystem(previousPath);
  if (!addTTFFontToSystem(path)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  lastFontName_ = familyName;
  return true;
}

bool JWFontManager::setFont(const std::string& name) {
  if (name.empty()) return false;
  // A recorded family goes through loadTTF; any other name is accepted only if it is the system
  // font.
  if (bTTFFont(name)) return loadTTF(name);
  if (name != systemFontName()) return false;
  std::string previousPath;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!lastFontName_.empty() && lastFontName_ != systemFontName()) {
      if (auto prev = fontDic_.find(lastFontName_); prev != fontDic_.end())
        previousPath = JWBaseDataObject::stringOf(prev->second, "resourcePath");
    }
    // The system font becomes current at once, and the user font it replaces is then unregistered
    // outside the lock.
    lastFontName_ = systemFontName();
  }
  if (!previousPath.empty()) removeTTFFontFromSystem(previousPath);
  return false;
}

// ---------------------------------------------------------------- records

bool JWFontManager::addFontWithTTFResource(const std::shared_ptr<VQResource>& resource) {
  // A resource without extInfo has no family name to key its record.
  if (!resource || resource->extInfo().empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // A family that is already recorded keeps its record; the new resource is refused.
  if (fontDic_.count(resource->extInfo())) return false;
  fontDic_[resource->extInfo()] = *resource->proxyForJson();
  saveLocked();
  return true;
}

void JWFontManager::learnSystemFamilies() {
  std::set<std::string> families;
  // The system's own families are the font system's listing minus the families of fonts that were
  // registered into it.
  for (auto& family : gfx::FontRegistry::familyNames()) families.insert(std::move(family));
  for (const auto& font : gfx::FontRegistry::registeredFonts())
    for (const auto& family : font.familyNames) families.erase(family);
  std::lock_guard<std::mutex> lock(mutex_);
  systemFamilies_ = std::move(families);
}

std::vector<std::string> JWFontManager::familiesOfFile(const std::string& file) {
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    known = systemFamilies_.has_value();
  }
  // Only the main thread learns the system families. Elsewhere they stay unknown until it does,
  // and newFamilyLocked then refuses every file.
  if (!known && base::isMainThread()) learnSystemFamilies();
  auto families = gfx::FontRegistry::familyNamesInFile(file);
  // Sorting fixes which family is tried first: a file adding "B" and "A" is recorded as "A".
  std::sort(families.begin(), families.end());
  return families;
}

std::optional<std::string> JWFontManager::newFamilyLocked(const std::vector<std::string>& families,
                                                          const std::string& file) const {
  if (!systemFamilies_) {
    // Only the main thread can ask the font system: a font judged before it did is refused.
    base::logError("Font families of the system are not known yet; no font recorded");
    return std::nullopt;
  }
  // What the font system lists now: its own families and those of the fonts registered by the
  // register (the user font in use).
  auto listed = [&](const std::string& family) {
    if (systemFamilies_->count(family)) return true;
    for (const auto& [path, registration] : registrations_)
      if (std::find(registration.families.begin(), registration.families.end(), family) != registration.families.end())
        return true;
    return false;
  };
  for (const auto& family : families) {
    // Empty names and families the system already lists are passed over.
    if (family.empty() || listed(family)) continue;
    // The first family the file adds names the font; recorded already, the file adds no font.
    if (fontDic_.count(family)) {
      base::logInfo("Font file " + file + " adds the family " + family + ", which is recorded already");
      return std::nullopt;
    }
    return family;
  }
  base::logInfo("Font file " + file + " adds no new family");
  return std::nullopt;
}

std::optional<std::string> JWFontManager::newFamilyInFile(const std::string& file) {
  auto families = familiesOfFile(file);
  // A file with no families answers nullopt without reaching the register or logging.
  if (families.empty()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return newFamilyLocked(families, file);
}

bool JWFontManager::addFontWithFile(const std::string& absolutePath) {
  // The relative path starts at the first marker. For example,
  // /x/Library/ReadCore/TTFFont/localFont/a.ttf becomes ReadCore/TTFFont/localFont/a.ttf, the form
  // used for resourcePath in records.
  auto at = absolutePath.find(kFontFolderMarker);
  if (absolutePath.empty() || at == std::string::npos) return false;
  const std::string relative = absolutePath.substr(at);
  auto families = familiesOfFile(absolutePath);
  if (families.empty()) {
    base::logInfo("Font file " + relative + " holds no font face; not recorded");
    return false;
  }

  fs::path p(absolutePath);
  std::string ext = p.extension().string();
  // The extension drops its dot, so ".ttf" is stored as "ttf".
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  auto resource = std::make_shared<VQResource>();
  resource->setResName(p.stem().string());
  resource->setExt(ext);
  resource->setResourcePath(relative);
  resource->setBLocal(true);
  resource->setSize(base::fileSize(absolutePath));

  // The lock is held from judging the family through saving, so two additions of the same family
  // cannot both pass the check in newFamilyLocked.
  std::lock_guard<std::mutex> lock(mutex_);
  auto family = newFamilyLocked(families, relative);
  if (!family) return false;
  resource->setExtInfo(*family);
  fontDic_[*family] = *resource->proxyForJson();
  if (!saveLocked()) {
    // A font the stored register lacks would be gone at the next start: it is not recorded.
    fontDic_.erase(*family);
    base::logInfo("Font file " + relative + " not recorded: the register could not be saved");
    return false;
  }
  return true;
}

void JWFontManager::addFontWithOldFileArray(const std::vector<std::string>& fileNames) {
  // Only the first file in the sorted folder listing that is missing from fileNames is tried, and
  // the loop ends there even if that addition fails. For example, a folder with a.ttf and b.ttf
  // and fileNames {a.ttf} adds b.ttf.
  for (const auto& name : getLocalFontFileArray()) {
    if (std::find(fileNames.begin(), fileNames.end(), name) != fileNames.end()) continue;
    addFontWithFile(localTtfDirectory() + "/" + name);
    return;
  }
}

int32_t JWFontManager::removeFontWithName(const std::string& familyName) {
  // The answer is -1 for an unknown or empty name, -2 for the font in use, kNotSaved when the
  // register cannot be written, and 0 once removed.
  if (familyName.empty()) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = fontDic_.find(familyName);
  if (it == fontDic_.end()) return -1;
  if (familyName == lastFontName_) return -2;
  // The stored register drops the font before its file goes: a kill in between leaves a file
  // without a record, which an upload of its name records again or a deletion removes, never a
  // record without its file. A register that cannot be saved keeps the font, file and all.
  auto record = std::move(it->second);
  fontDic_.erase(it);
  if (!saveLocked()) {
    // The record goes back under its name, so memory again matches the stored register.
    fontDic_[familyName] = std::move(record);
    base::logInfo("Font " + familyName + " not removed: the register could not be saved");
    return kNotSaved;
  }
  const std::string relative = JWBaseDataObject::stringOf(record, "resourcePath");
  if (auto full = ToolUtility::filePathToFullPath(relative)) {
    // Only files of the font folder are ever deleted, whatever the record says.
    if (isInside(*full, ttfDirectory()) && base::fileExists(*full)) {
      std::error_code ec;
      // A file that cannot be deleted is only logged; the answer is still 0, because the record is
      // already gone.
      if (!fs::remove(*full, ec)) base::logError("Cannot delete the font file " + relative + ": " + ec.message());
    }
  }
  return 0;
}

std::string JWFontManager::familyOfFileLocked(const std::string& absolutePath) const {
  auto at = absolutePath.find(kFontFolderMarker);
  // The path is matched exactly against each record's resourcePath, and the first matching name in
  // map order is answered.
  if (absolutePath.empty() || at == std::string::npos) return {};
  const std::string relative = absolutePath.substr(at);
  for (const auto& [name, record] : fontDic_)
    if (JWBaseDataObject::stringOf(record, "resourcePath") == relative) return name;
  return {};
}

bool JWFontManager::recordsFile(const std::string& absolutePath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !familyOfFileLocked(absolutePath).empty();
}

int32_t JWFontManager::removeFontWithPath(const std::string& absolutePath) {
  std::string family;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    family = familyOfFileLocked(absolutePath);
  }
  // A file that no record names answers -1, the same as an unknown family.
  if (family.empty()) return -1;
  return removeFontWithName(family);
}

std::vector<std::string> JWFontManager::getFontArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  // Names come in the map's iteration order, the same order that indexOfFont and
  // getFontNameAtIndex count in.
  for (const auto& [name, record] : fontDic_) out.push_back(name);
  return out;
}

std::optional<std::string> JWFontManager::getFontAtIndex(int64_t index) const {
  auto names = getFontArray();
  // A negative index or one at or past the end answers nullopt.
  if (index < 0 || index >= static_cast<int64_t>(names.size())) return std::nullopt;
  return names[index];
}

std::optional<std::string> JWFontManager::getFontNameAtIndex(int64_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int64_t>(fontDic_.size())) return std::nullopt;
  // The map is walked step by step up to index, under the lock.
  auto it = std::next(fontDic_.begin(), index);
  // This answers the record's "res_name", the file's stem at addition, not the family name used as
  // the key.
  return JWBaseDataObject::stringOf(it->second, "res_name");
}

int32_t JWFontManager::indexOfFont(const std::string& familyName) const {
  if (familyName.empty()) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = fontDic_.find(familyName);
  if (it == fontDic_.end()) return -1;
  // The index equals the name's position in getFontArray as long as the map does not change in
  // between.
  return static_cast<int32_t>(std::distance(fontDic_.begin(), it));
}

std::vector<std::shared_ptr<VQResource>> JWFontManager::getLocalFontArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<VQResource>> out;
  for (const auto& [name, record] : fontDic_) {
    auto r = JWBaseDataObject::withDictionary<VQResource>(record);
    // Records not marked local are left out of the list.
    if (r->bLocal()) out.push_back(r);
  }
  return out;
}

std::vector<std::string> JWFontManager::getLocalFontFileArray() const {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing or unreadable folder ends the loop through the error code and gives an empty list.
  // Every entry is listed, directories included, sorted by name.
  for (const auto& entry : fs::directory_iterator(localTtfDirectory(), ec))
    out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> JWFontManager::getFontRealPathFromFontName(const std::string& familyName) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = fontDic_.find(familyName);
  if (it == fontDic_.end()) return std::nullopt;
  std::string path;
  // A record without a text resourcePath answers nullopt. Otherwise the stored relative path is
  // answered, for example ReadCore/TTFFont/localFont/a.ttf.
  if (!JWBaseDataObject::readString(it->second, "resourcePath", path)) return std::nullopt;
  return path;
}
