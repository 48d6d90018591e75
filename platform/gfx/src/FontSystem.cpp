// The font map, the measuring context and the font set (system or isolated, plus run-time
// registrations). Everything here runs on the main thread, but for a start on a worker
// (FontRegistry::startInBackground): the worker then owns the font system until it is done, and the main
// thread waits for it before its own first use.
#include "Libraries.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "Internal.h"
#include "base/Threads.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "gfx/FontRegistry.h"

namespace gfx {

namespace {

constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Synthetic bold and oblique for faces that have none (fontconfig's own rules; an isolated
// configuration starts without any rules).
constexpr const char* kSyntheticRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

struct Registration {
  RegisteredFont info;
  bool ownsFile = false;  // a copy of bytes, deleted when unregistered
};

struct FontSystem {
  FcConfig* config = nullptr;
  bool isolated = false;
  std::vector<std::filesystem::path> isolatedFiles;
  std::vector<Registration> registrations;
  int nextId = 1;
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
};

std::atomic<uint64_t> gGeneration{1};

// Who may use the font system. Unstarted, it is started either by its first use on the main
// thread, which takes it for main for good, or on a worker (FontRegistry::startInBackground),
// which owns it until it is done; main's first use waits for that. Main may change the font
// set before the start (fontconfig only, no font map yet) without taking it: a start on a
// worker can still come after that, never during it.
enum class Owner { Unstarted, MainBeforeStart, Worker, Free, Main };
struct Ownership {
  std::mutex mutex;
  std::condition_variable done;
  Owner owner = Owner::Unstarted;
  std::atomic<bool> mainOwns{false};  // the fast path once main owns it
};

Ownership& ownership() {
  static Ownership* o = new Ownership();  // a worker may still finish while statics go
  return *o;
}

// Set on the worker that starts the font system, while it does.
thread_local bool tStartingWorker = false;
// The depth of font work running on main (runOnMain blocks inside each other).
thread_local int tMainDepth = 0;

// Makes the font system main's own for good, waiting for a start on a worker to finish first.
// Main thread.
void takeForMain() {
  Ownership& o = ownership();
  if (o.mainOwns.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(o.mutex);
  o.done.wait(lock, [&] { return o.owner != Owner::Worker; });
  o.owner = Owner::Main;
  o.mainOwns.store(true, std::memory_order_release);
}

// Runs font work on the main thread: after a start on a worker has finished; before any start,
// without taking the font system unless the work starts it (ensureInit).
void runAsMain(const std::function<void()>& fn) {
  Ownership& o = ownership();
  if (o.mainOwns.load(std::memory_order_acquire) || tMainDepth > 0) {
    ++tMainDepth;
    fn();
    --tMainDepth;
    return;
  }
  {
    std::unique_lock<std::mutex> lock(o.mutex);
    o.done.wait(lock, [&] { return o.owner != Owner::Worker; });
    if (o.owner == Owner::Unstarted) {
      o.owner = Owner::MainBeforeStart;
    } else {
      o.owner = Owner::Main;
      o.mainOwns.store(true, std::memory_order_release);
    }
  }
  ++tMainDepth;
  fn();
  --tMainDepth;
  if (!o.mainOwns.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.owner == Owner::MainBeforeStart) o.owner = Owner::Unstarted;
  }
}

// Hands the font system from the starting worker to whoever comes next.
void endWorkerStart() {
  Ownership& o = ownership();
  {
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.owner != Owner::Worker) return;
    o.owner = Owner::Free;
  }
  o.done.notify_all();
}

FontSystem& sys() {
  static FontSystem s;
  return s;
}

// The library's default configuration (a reference of our own), without application fonts.
// The font map's start-up loads that one in any case and waits for it, so a configuration of
// our own would read every configuration file a second time.
FcConfig* systemConfig() {
  FcInit();
  FcConfig* cfg = FcConfigReference(nullptr);
  FcConfigAppFontClear(cfg);
  return cfg;
}

// Whether the process may run on three processors or more: the main thread keeps one while a
// start on a worker and its helper take the others. With fewer, the helper would only take
// turns with them.
bool hasProcessorForHelper() { return base::usableProcessors() >= 3; }

// The system configuration, the drawing libraries loaded. A start on a worker reads it while a
// helper thread loads them: the dynamic loader maps one library at a time, but reading
// fontconfig's configuration files needs no loader, so the two overlap (fontconfig's own
// library is mapped first, before the helper holds the loader). Otherwise, and when no thread
// can be made, the libraries load first.
FcConfig* systemConfigForStart() {
  if (!tStartingWorker || !hasProcessorForHelper()) {
    (void)detail::drawingFunctions();
    return systemConfig();
  }
  (void)detail::fontconfigFunctions();
  std::thread libraries;
  try {
    libraries = base::startThread([] { (void)detail::drawingFunctions(); });
  } catch (const std::system_error&) {
    (void)detail::drawingFunctions();
  }
  FcConfig* cfg = systemConfig();
  if (libraries.joinable()) libraries.join();
  return cfg;
}

void ensureInit() {
  if (!tStartingWorker) takeForMain();
  FontSystem& s = sys();
  if (s.ctx) return;
  if (!s.config) s.config = systemConfigForStart();
  s.map = pango_cairo_font_map_new();
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(s.map), s.config);
  s.ctx = pango_font_map_create_context(s.map);
  pango_cairo_context_set_resolution(s.ctx, 72);
  pango_cairo_context_set_font_options(s.ctx, fonts::renderOptions());
  pango_context_set_round_glyph_positions(s.ctx, FALSE);
  // Fixed, not the locale's: the language steers font fallback and shaping.
  pango_context_set_language(s.ctx, pango_language_from_string("zh-cn"));
  pango_context_set_base_dir(s.ctx, PANGO_DIRECTION_LTR);
}

void configChanged() {
  FontSystem& s = sys();
  if (s.map) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(s.map));
  fonts::bumpGeneration();
}

void setConfig(FcConfig* cfg) {
  FontSystem& s = sys();
  if (s.map) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(s.map), cfg);  // takes its own reference
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(s.map));
  }
  if (s.config) FcConfigDestroy(s.config);
  s.config = cfg;
  fonts::bumpGeneration();
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of `object` in the language "en" (else the first), or empty text.
std::string englishValue(FcPattern* p, const char* object, const char* langObject) {
  FcChar8* value = nullptr;
  std::string first;
  for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i) {
    std::string v(reinterpret_cast<const char*>(value));
    if (i == 0) first = v;
    FcChar8* lang = nullptr;
    if (langObject && FcPatternGetString(p, langObject, i, &lang) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(lang)).substr(0, 2) == "en")
      return v;
  }
  return first;
}

std::vector<std::string> allValues(FcPattern* p, const char* object) {
  std::vector<std::string> out;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(value));
  return out;
}

void pushUnique(std::vector<std::string>& v, const std::string& s) {
  if (!s.empty() && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

// Faces of a file: full, family and PostScript names.
std::optional<RegisteredFont> queryFile(const std::filesystem::path& path) {
  FcInit();
  FcFontSet* set = FcFontSetCreate();
  unsigned count = FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, nullptr, set);
  std::optional<RegisteredFont> out;
  if (count > 0 && set->nfont > 0) {
    RegisteredFont info;
    info.file = path;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      pushUnique(info.fullNames, englishValue(p, FC_FULLNAME, FC_FULLNAMELANG));
      pushUnique(info.familyNames, englishValue(p, FC_FAMILY, FC_FAMILYLANG));
      pushUnique(info.postScriptNames, englishValue(p, FC_POSTSCRIPT_NAME, nullptr));
    }
    out = std::move(info);
  }
  FcFontSetDestroy(set);
  return out;
}

bool addFile(FcConfig* cfg, const std::filesystem::path& path) {
  return FcConfigAppFontAddFile(cfg, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

// fontconfig cannot drop one application font: clear them all and add back the rest.
void rebuildApplicationFonts() {
  FontSystem& s = sys();
  FcConfigAppFontClear(s.config);
  if (s.isolated)
    for (const auto& f : s.isolatedFiles) addFile(s.config, f);
  for (const auto& r : s.registrations) addFile(s.config, r.info.file);
  configChanged();
}

void dropRegistrations() {
  FontSystem& s = sys();
  for (const auto& r : s.registrations) {
    if (!r.ownsFile) continue;
    std::error_code ec;
    std::filesystem::remove(r.info.file, ec);
  }
  s.registrations.clear();
}

int pangoWeight(int fcWeight) { return FcWeightToOpenType(fcWeight); }

}  // namespace

// ---------------------------------------------------------------- fonts::

namespace fonts {

PangoContext* context() {
  ensureInit();
  return sys().ctx;
}

PangoFontMap* fontMap() {
  ensureInit();
  return sys().map;
}

uint64_t generation() { return gGeneration.load(); }
void bumpGeneration() { ++gGeneration; }

// Grey antialiasing, no hinting: glyph shapes and positions do not depend on the pixel grid.
// Made without the font map, so canvases on any thread can take it.
const cairo_font_options_t* renderOptions() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

}  // namespace fonts

void runOnMain(const std::function<void()>& fn) {
  if (tStartingWorker) {
    fn();
  } else if (base::isMainThread()) {
    runAsMain(fn);
  } else {
    base::sync(base::Queue::Main, [&] { runAsMain(fn); });
  }
}

// Looks a face up by family, full or PostScript name among the fonts of the current set.
// Fills family, fontName, weight and slant; false when nothing matches.
bool lookUpFace(std::string_view name, FontData& out) {
  ensureInit();
  FcConfig* cfg = sys().config;
  std::string want = lower(name);
  FcFontSet* sets[2] = {FcConfigGetFonts(cfg, FcSetSystem), FcConfigGetFonts(cfg, FcSetApplication)};
  FcPattern* byFamily = nullptr;
  for (FcFontSet* set : sets) {
    if (!set) continue;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      bool full = false, family = false;
      for (const auto& v : allValues(p, FC_FULLNAME)) full = full || lower(v) == want;
      for (const auto& v : allValues(p, FC_POSTSCRIPT_NAME)) full = full || lower(v) == want;
      for (const auto& v : allValues(p, FC_FAMILY)) family = family || lower(v) == want;
      if (full) {
        byFamily = p;
        goto found;
      }
      if (family) {
        // Prefer the regular face of a family.
        int w = 0, sl = 0;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
        FcPatternGetInteger(p, FC_SLANT, 0, &sl);
        if (!byFamily) {
          byFamily = p;
        } else {
          int bw = 0, bs = 0;
          FcPatternGetInteger(byFamily, FC_WEIGHT, 0, &bw);
          FcPatternGetInteger(byFamily, FC_SLANT, 0, &bs);
          auto score = [](int weight, int slant) { return std::abs(weight - FC_WEIGHT_REGULAR) + slant * 10; };
          if (score(w, sl) < score(bw, bs)) byFamily = p;
        }
      }
    }
  }
  if (!byFamily) return false;
found:
  FcPattern* p = byFamily;
  out.family = englishValue(p, FC_FAMILY, FC_FAMILYLANG);
  out.fontName = englishValue(p, FC_FULLNAME, FC_FULLNAMELANG);
  if (out.fontName.empty()) out.fontName = out.family;
  int w = FC_WEIGHT_REGULAR, sl = FC_SLANT_ROMAN;
  FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
  FcPatternGetInteger(p, FC_SLANT, 0, &sl);
  out.weight = pangoWeight(w);
  out.bold = out.weight >= 600;
  out.slant = sl == FC_SLANT_ITALIC ? 1 : sl == FC_SLANT_OBLIQUE ? 2 : 0;
  return true;
}

// ---------------------------------------------------------------- FontRegistry

std::filesystem::path FontRegistry::systemFontFile() { return kSystemFontFile; }

std::vector<std::string> FontRegistry::fullNamesInFile(const std::filesystem::path& path) {
  auto info = queryFile(path);
  return info ? info->fullNames : std::vector<std::string>{};
}

std::vector<std::string> FontRegistry::familyNamesInFile(const std::filesystem::path& path) {
  auto info = queryFile(path);
  return info ? info->familyNames : std::vector<std::string>{};
}

std::optional<RegisteredFont> FontRegistry::registerFile(const std::filesystem::path& path) {
  std::optional<RegisteredFont> result;
  runOnMain([&] {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      base::logError("Failed to load font: no file " + path.string());
      return;
    }
    auto info = queryFile(path);
    if (!info || info->fullNames.empty()) {
      base::logError("Failed to load font: no font face in " + path.string());
      return;
    }
    ensureInit();
    FontSystem& s = sys();
    if (!addFile(s.config, path)) {
      base::logError("Failed to load font: fontconfig refused " + path.string());
      return;
    }
    info->id = s.nextId++;
    s.registrations.push_back({*info, false});
    configChanged();
    base::logInfo("Register font " + info->fullNames.front() + " success!");
    result = std::move(info);
  });
  return result;
}

std::optional<RegisteredFont> FontRegistry::registerData(std::string_view bytes) {
  if (bytes.size() < 12) {
    base::logError("Failed to load font: data too short");
    return std::nullopt;
  }
  std::string ext = ".ttf";
  if (bytes.substr(0, 4) == "ttcf") ext = ".ttc";
  if (bytes.substr(0, 4) == "OTTO") ext = ".otf";
  std::filesystem::path dir = base::Sandbox::tmp() / "fonts";
  // Distinct registrations of equal bytes get distinct files, so unregistering one keeps the other.
  static std::atomic<int> serial{0};
  std::filesystem::path file =
      dir / ("font-" + std::to_string(base::fnv1a64(bytes)) + "-" + std::to_string(++serial) + ext);
  if (!base::createDirectories(dir) || !base::writeFile(file, bytes)) {
    base::logError("Failed to load font: cannot write " + file.string());
    return std::nullopt;
  }
  auto info = registerFile(file);
  if (!info) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return std::nullopt;
  }
  runOnMain([&] {
    for (auto& r : sys().registrations)
      if (r.info.id == info->id) r.ownsFile = true;
  });
  return info;
}

bool FontRegistry::unregister(int id) {
  bool found = false;
  runOnMain([&] {
    FontSystem& s = sys();
    auto it = std::find_if(s.registrations.begin(), s.registrations.end(),
                           [&](const Registration& r) { return r.info.id == id; });
    if (it == s.registrations.end()) return;
    Registration gone = *it;
    s.registrations.erase(it);
    rebuildApplicationFonts();
    if (gone.ownsFile) {
      std::error_code ec;
      std::filesystem::remove(gone.info.file, ec);
    }
    found = true;
  });
  return found;
}

bool FontRegistry::unregisterFile(const std::filesystem::path& path) {
  std::vector<int> ids;
  runOnMain([&] {
    for (const auto& r : sys().registrations)
      if (r.info.file == path) ids.push_back(r.info.id);
  });
  bool any = false;
  for (int id : ids) any = unregister(id) || any;
  return any;
}

std::vector<RegisteredFont> FontRegistry::registeredFonts() {
  std::vector<RegisteredFont> out;
  runOnMain([&] {
    for (const auto& r : sys().registrations) out.push_back(r.info);
  });
  return out;
}

std::vector<std::string> FontRegistry::familyNames() {
  std::vector<std::string> out;
  runOnMain([&] {
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(fonts::fontMap(), &families, &n);
    std::set<std::string> names;
    for (int i = 0; i < n; ++i) names.insert(pango_font_family_get_name(families[i]));
    g_free(families);
    out.assign(names.begin(), names.end());
  });
  return out;
}

bool FontRegistry::useIsolatedFontSet(const std::vector<std::filesystem::path>& extraFiles) {
  bool ok = false;
  runOnMain([&] {
    FcInit();
    std::vector<std::filesystem::path> files{kSystemFontFile};
    files.insert(files.end(), extraFiles.begin(), extraFiles.end());
    FcConfig* cfg = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(cfg, reinterpret_cast<const FcChar8*>(kSyntheticRules), FcTrue);
    for (const auto& f : files) {
      if (!addFile(cfg, f)) {
        base::logError("Isolated font set: cannot add " + f.string());
        if (f == files.front()) {
          FcConfigDestroy(cfg);
          return;
        }
      }
    }
    dropRegistrations();
    FontSystem& s = sys();
    s.isolated = true;
    s.isolatedFiles = files;
    setConfig(cfg);
    ok = true;
  });
  return ok;
}

bool FontRegistry::useSystemFontSet() {
  runOnMain([&] {
    dropRegistrations();
    FontSystem& s = sys();
    s.isolated = false;
    s.isolatedFiles.clear();
    setConfig(systemConfig());
  });
  return true;
}

bool FontRegistry::startInBackground(std::function<void()> work) {
  {
    Ownership& o = ownership();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.owner != Owner::Unstarted) return false;
    o.owner = Owner::Worker;
  }
  // The font system goes to main when the block ends, also when it is dropped unrun at
  // shutdown: main never waits for a start that will not come.
  struct HandBack {
    ~HandBack() { endWorkerStart(); }
  };
  base::async(base::Queue::High, [handBack = std::make_shared<HandBack>(), work = std::move(work)] {
    tStartingWorker = true;
    ensureInit();
    if (work) work();
    tStartingWorker = false;
    endWorkerStart();
  });
  return true;
}

bool FontRegistry::isIsolated() {
  bool iso = false;
  runOnMain([&] { iso = sys().isolated; });
  return iso;
}

}  // namespace gfx
