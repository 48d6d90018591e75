#pragma once
// The register of user fonts (TTF, OTF, TTC files added by the user or downloaded). Their
// records (VQResource JSON objects keyed by family name) live in "ReadCore/TTFFont/ttfFont.json"
// of the data folder; the files lie under "ReadCore/TTFFont" (user-added ones in its
// "localFont"). At most one user font is registered with the font system at a time: the one in
// use. The register may be asked from any thread (the reader's layout asks whether a name is a
// user font, the font upload judges uploaded files on its server's threads); the font upload
// records and removes fonts on the main thread, where registering and unregistering fonts with
// the font system happen.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VQResource;

class JWFontManager {
 public:
  // The shared register; creating it creates the two folders and reads "ttfFont.json", leaving
  // out (with a line in the log) the records whose file does not exist.
  static JWFontManager& sharedManager();
  // Deletes "ttfFont.json".
  static void clearFontRecord();
  static std::string fontRecordPath();
  // The name of the system font the reader falls back to (the system font of 18 points).
  static std::string systemFontName();

  // Whether the name is a recorded family name.
  bool bTTFFont(const std::string& name) const;
  bool isFontExists(const std::string& name) const;
  // Registers the recorded font `familyName` in place of the previous user font. NO when it is
  // not recorded, already the loaded font, or its file cannot be registered.
  bool loadTTF(const std::string& familyName);
  // A recorded name loads it (loadTTF); the system font's name unregisters the user font and
  // answers NO; anything else changes nothing and answers NO.
  bool setFont(const std::string& name);
  // Records the font under its family name ("ext_info") and saves. NO without a record, without
  // a family name, or when that family is already recorded.
  bool addFontWithTTFResource(const std::shared_ptr<VQResource>& resource);
  // Records a font file lying under "ReadCore/TTFFont" under the family it adds: the first (in
  // the font system's order, by name) of its families that the font system does not list now,
  // the user font in use included. NO when the path is elsewhere, the file holds no face, it
  // adds no family, that first new family is recorded already (a collection is then not
  // recorded under a later family of its own), or "ttfFont.json" cannot be written (the font
  // is then not in the register either). The judging and the recording are one step under
  // the register's lock. Any thread, once the font system's families are known
  // (learnSystemFamilies; the main thread learns them when it first asks).
  bool addFontWithFile(const std::string& absolutePath);
  // The family `file` would be recorded under by addFontWithFile (it reads the file, which may
  // lie anywhere); nullopt when it would be refused. Any thread, as addFontWithFile.
  std::optional<std::string> newFamilyInFile(const std::string& file);
  // Main thread: takes note of the families the font system has apart from the fonts registered
  // at run time (the user font in use, whose families the register adds while it is registered),
  // against which a file's families are judged.
  void learnSystemFamilies();
  // Adds the first file of "localFont" whose name is not in `fileNames`.
  void addFontWithOldFileArray(const std::vector<std::string>& fileNames);
  // removeFontWithName's answer when "ttfFont.json" could not be written: the font stays
  // recorded, its file in place.
  static constexpr int32_t kNotSaved = -3;
  // 0 removed (the register saved without it, then its file deleted); -1 no such font; -2 the
  // font in use; kNotSaved.
  int32_t removeFontWithName(const std::string& familyName);
  // The same for the font whose file is `absolutePath`; -1 for a path outside "ReadCore/TTFFont".
  int32_t removeFontWithPath(const std::string& absolutePath);
  // Whether a record names the file `absolutePath` (false for a path outside "ReadCore/TTFFont").
  bool recordsFile(const std::string& absolutePath) const;

  // Family names in a stable (sorted) order; the index operations use it.
  std::vector<std::string> getFontArray() const;
  std::optional<std::string> getFontAtIndex(int64_t index) const;
  // The display name ("res_name") of the font at that index.
  std::optional<std::string> getFontNameAtIndex(int64_t index) const;
  int32_t indexOfFont(const std::string& familyName) const;
  // Records of the fonts added from files on the device.
  std::vector<std::shared_ptr<VQResource>> getLocalFontArray() const;
  // File names in the "localFont" folder.
  std::vector<std::string> getLocalFontFileArray() const;
  // The file of the font, relative to the data folder.
  std::optional<std::string> getFontRealPathFromFontName(const std::string& familyName) const;

  // Register / unregister a font file given relative to the data folder.
  bool addTTFFontToSystem(const std::string& relativePath);
  bool removeTTFFontFromSystem(const std::string& relativePath);
  // The first family the font system lists that `knownFamilies` does not hold.
  std::optional<std::string> getFontFamilyName(const std::vector<std::string>& knownFamilies) const;

  std::string ttfDirectory() const;
  std::string localTtfDirectory() const;
  // The user font registered now, the system font's name after setFont chose it, or "" at first.
  std::string lastFontName() const;

  JWFontManager();

 private:
  // False (logged) when "ttfFont.json" could not be written; the file on disk is then as it was.
  bool saveLocked() const;
  // The family whose record names the file, or "".
  std::string familyOfFileLocked(const std::string& absolutePath) const;
  // The families the file's faces have; on the main thread it learns the system's first.
  std::vector<std::string> familiesOfFile(const std::string& file);
  // The family a file of these (sorted) families is recorded under; nullopt when refused.
  std::optional<std::string> newFamilyLocked(const std::vector<std::string>& families, const std::string& file) const;

  struct Registration {
    int id = -1;                        // the font system's
    std::vector<std::string> families;  // of the registered file's faces
  };

  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> fontDic_;
  std::string lastFontName_;
  std::map<std::string, Registration> registrations_;  // by relative path
  std::optional<std::set<std::string>> systemFamilies_;
};
