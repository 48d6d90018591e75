/*
 * Keeps typed key–value preferences in one JSON object saved as defaults.json in the preferences
 * folder. The file is loaded lazily on first use. Every change marks the object dirty and posts at
 * most one save onto the main run loop, where synchronize writes the whole object atomically and
 * clears the posting flag. Readers look up the wrapper object under a key, and the numeric readers
 * accept any stored kind that converts to a number. Every public method holds the recursive mutex
 * m.
 */
#include "base/UserDefaults.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"

namespace base {

// Values are stored typed: {"k": {"bool": true}}, {"k": {"date": 1.7e9}}, ... so that a
// date is not read back as a plain number and NO is told apart from a missing key.
struct UserDefaults::Impl {
  std::recursive_mutex m;
  bool loaded = false;
  bool dirty = false;
  // True while a save is queued on the main loop; synchronize clears it so that the next change
  // posts again.
  bool savePosted = false;
  nlohmann::json values = nlohmann::json::object();

  static std::filesystem::path path() { return Sandbox::preferences() / "defaults.json"; }

  void load() {
    if (loaded) return;
    loaded = true;
    values = readJsonObjectFile(path());
  }

  // Returns the value under kind only when the entry is a wrapper object carrying that kind; the
  // pointer points into values and is valid until values changes.
  const nlohmann::json* find(const std::string& key, const char* kind) {
    load();
    auto it = values.find(key);
    if (it == values.end() || !it->is_object()) return nullptr;
    auto v = it->find(kind);
    return v == it->end() ? nullptr : &*v;
  }

  void set(const std::string& key, const char* kind, nlohmann::json value) {
    load();
    nlohmann::json stored = nlohmann::json::object({{kind, std::move(value)}});
    auto it = values.find(key);
    // Skipping an unchanged value avoids marking the object dirty and posting a save.
    if (it != values.end() && *it == stored) return;  // the same value again: nothing to write
    values[key] = std::move(stored);
    changed();
  }

  void changed() {
    dirty = true;
    if (!savePosted) {
      savePosted = true;
      // The save runs later on the main loop, so several changes in a row are written once.
      RunLoop::main().post([] { UserDefaults::standard().synchronize(); });
    }
  }

  std::optional<double> number(const std::string& key) {
    load();
    auto it = values.find(key);
    // Only the first member of the wrapper is read, whatever its kind: a bool reads as 1 or 0 and
    // a string is parsed, e.g. {"string": "2.5"} gives 2.5.
    if (it == values.end() || !it->is_object() || it->empty()) return std::nullopt;
    const auto& v = it->begin().value();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
      try {
        // std::stod accepts a leading number, so "3 apples" reads as 3; text that does not start
        // with a number reads as none.
        return std::stod(v.get<std::string>());
      } catch (...) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }
};

namespace {
std::mutex gMutex;
UserDefaults* gStandard = nullptr;
}  // namespace

UserDefaults::UserDefaults() : impl_(std::make_unique<Impl>()) {}
UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Created on the first call and never deleted.
  if (!gStandard) gStandard = new UserDefaults();  // lives for the process; reload() resets it
  return *gStandard;
}

void UserDefaults::reload() {
  auto& d = standard();
  std::lock_guard<std::recursive_mutex> lock(d.impl_->m);
  // The in-memory state is dropped without saving, and a save already posted finds the file not
  // loaded and writes nothing.
  d.impl_->loaded = false;
  d.impl_->dirty = false;
  d.impl_->savePosted = false;
  d.impl_->values = nlohmann::json::object();
}

bool UserDefaults::objectExists(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->load();
  // True for an entry of any kind, even one whose value no reader accepts.
  return impl_->values.contains(key);
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->load();
  if (impl_->values.erase(key) > 0) impl_->changed();
}

void UserDefaults::setBool(const std::string& key, bool value) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->set(key, "bool", value);
}
void UserDefaults::setInteger(const std::string& key, int64_t value) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->set(key, "int", value);
}
void UserDefaults::setDouble(const std::string& key, double value) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->set(key, "real", value);
}
void UserDefaults::setString(const std::string& key, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->set(key, "string", value);
}
void UserDefaults::setDate(const std::string& key, double secondsSince1970) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->set(key, "date", secondsSince1970);
}
void UserDefaults::setData(const std::string& key, const std::string& bytes) {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  // The bytes are kept as a JSON binary value, so any byte, zero included, survives.
  impl_->set(key, "data", nlohmann::json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  auto n = impl_->number(key);
  return n && *n != 0;
}
int64_t UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  auto n = impl_->number(key);
  // A value no 64-bit integer holds (a damaged file) reads as 0.
  return n && *n > -9.0e18 && *n < 9.0e18 ? static_cast<int64_t>(*n) : 0;
}
double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  return impl_->number(key).value_or(0.0);
}
std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  if (auto v = impl_->find(key, "string"); v && v->is_string()) return v->get<std::string>();
  // An integer stored under "int" is given as its decimal text, e.g. 42 as "42"; other kinds, such
  // as a bool or a date, read as none.
  if (auto v = impl_->find(key, "int"); v && v->is_number_integer()) return v->dump();
  // A non-integer number under "int" goes through integerForKey and so comes back truncated.
  if (auto v = impl_->find(key, "int"); v && v->is_number()) return std::to_string(integerForKey(key));
  return std::nullopt;
}
std::optional<double> UserDefaults::dateForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  if (auto v = impl_->find(key, "date"); v && v->is_number()) return v->get<double>();
  return std::nullopt;
}
std::optional<std::string> UserDefaults::dataForKey(const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  auto v = impl_->find(key, "data");
  if (!v) return std::nullopt;
  if (v->is_binary()) {
    const auto& b = v->get_binary();
    return std::string(b.begin(), b.end());
  }
  // Besides binary, an object holding a "bytes" array is accepted: each integer element becomes
  // one char (cut to its low byte), and non-integers are skipped.
  if (v->is_object() && v->contains("bytes") && (*v)["bytes"].is_array()) {
    std::string out;
    for (auto& c : (*v)["bytes"])
      if (c.is_number_integer()) out += static_cast<char>(c.get<int64_t>());
    return out;
  }
  return std::nullopt;
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::recursive_mutex> lock(impl_->m);
  impl_->savePosted = false;
  // When the file was never loaded or nothing changed there is nothing to write, and that counts
  // as success.
  if (!impl_->loaded || !impl_->dirty) return true;
  // On failure dirty stays set, so a later synchronize, or the save posted by the next change,
  // tries again.
  if (!writeFileAtomically(Impl::path(), writeJsonPretty(impl_->values))) return false;
  impl_->dirty = false;
  return true;
}

}  // namespace base
