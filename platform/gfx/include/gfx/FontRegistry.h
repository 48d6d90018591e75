#pragma once
// The fonts the process can use: the system's fontconfig set, or an isolated set holding only
// our own fonts (tests, reproducible layout), plus fonts registered at run time from TTF, OTF
// or TTC files or bytes. The work runs on the main thread (called elsewhere, it is handed over
// with base::sync(base::Queue::Main, ...), so a worker must not call while main waits for it),
// but for a start on a worker (startInBackground).
// Every change tells the font map and empties the advance caches; Font values made before keep
// working and see the new set.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

struct RegisteredFont {
  int id = 0;                            // for unregister()
  std::filesystem::path file;            // the registered file (a copy for bytes)
  std::vector<std::string> fullNames;    // of every face in the file ("Smiley Sans Oblique")
  std::vector<std::string> familyNames;  // of every face, without repeats ("Smiley Sans")
  std::vector<std::string> postScriptNames;
};

class FontRegistry {
 public:
  // Registers the faces of a font file. nullopt and one log line when the file is missing or
  // holds no face fontconfig can read. Logs "Register font <full name> success!".
  static std::optional<RegisteredFont> registerFile(const std::filesystem::path& path);
  // The same for file bytes: they are written to a file of the sandbox's tmp folder first.
  static std::optional<RegisteredFont> registerData(std::string_view bytes);
  // Removes a registered font (fontconfig cannot remove one file: the application fonts are
  // cleared, the others added back, and the font map told). False for an unknown id.
  static bool unregister(int id);
  // Removes the registration(s) of a file path. False when none.
  static bool unregisterFile(const std::filesystem::path& path);
  static std::vector<RegisteredFont> registeredFonts();

  // Family names the font map lists now, sorted, without repeats.
  static std::vector<std::string> familyNames();
  // The faces (full names) in a font file without registering it; empty when unreadable.
  static std::vector<std::string> fullNamesInFile(const std::filesystem::path& path);
  // The family names (English where the file has them) of the faces in a font file, without
  // registering it, without repeats; empty when unreadable. Like fullNamesInFile, any thread.
  static std::vector<std::string> familyNamesInFile(const std::filesystem::path& path);

  // Replaces the font set by one holding only the system font file plus `extraFiles` (no
  // system fonts, no aliases: every family name that is not found resolves to the system
  // font). Drops run-time registrations. For tests and reproducible output; false when the
  // system font file is missing.
  static bool useIsolatedFontSet(const std::vector<std::filesystem::path>& extraFiles = {});
  // Back to the system's fontconfig set; drops run-time registrations.
  static bool useSystemFontSet();
  static bool isIsolated();

  // Starts the font system on a worker thread while the caller goes on: the drawing and font
  // libraries load, fontconfig reads its configuration and the font map is made; then `work`
  // runs on that worker, which owns the font system meanwhile: the fonts it makes and measures
  // (their advance caches) are there for main afterwards. The main thread's first use of the
  // font system waits until the worker is done; other workers' calls go through main as
  // always. Does nothing and returns false when the font system was started or used before.
  // Any thread; `work` must not wait for the main thread.
  static bool startInBackground(std::function<void()> work = {});
  // The file of the system font ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc").
  static std::filesystem::path systemFontFile();
};

}  // namespace gfx
