#pragma once
// The reader of local EPUB books. The book's ZIP archive is unpacked once into a folder of its
// own under "EpubReadData" in the data folder (named by the hash of the book's relative path);
// the container, the package (OPF) and the navigation file (NCX) are read with the SAX reader,
// and the book is offered as chapters addressed by index: the NCX navigation points in play
// order. A chapter's text is the body of the HTML file its navigation point names, with every
// tag turned into a line break. The texts of the last chapter files read are kept, and once a
// chapter is read the file of the next one in the direction of reading is read on a worker.
//
// Unpacking goes into a temporary folder beside the book's folder, renamed into place only when
// every entry was written: a failed unpack is never reused, and a book file that changed since
// (size or modification time) is unpacked again. Every entry and every href of the package, the
// navigation file, the cover and the chapters must lie inside the book's folder; one that does
// not is skipped with a log line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ReadCore/Parsers/JWBookParser.h"
#include "ReadCore/Parsers/JWEpubRecords.h"

class JWEpubParser : public JWSectionBookParser {
 public:
  // The shared parser, created on first use (which prepares the "EpubReadData" folder);
  // destroy() ends it. The unpacked folders stay on disk.
  static std::shared_ptr<JWEpubParser> epubParser();
  static void destroy();

  // "EpubReadData" in the data folder.
  static std::filesystem::path epubDataDirectory();
  // The unpack folder of a book file: the hash name of its relative path (or of the full path
  // for a file outside the data folders).
  static std::filesystem::path unpackFolderForBook(const std::string& fullPath);
  // The folder a book is unpacked into before it takes its unpack folder's name, named as
  // base::sweepLeftoversOfDeadProcesses reads it: "<hash>.unpacking-<pid>-<n>", held by the
  // unpacking process (base::createHeldFolder) until it has its name or is gone.
  static constexpr std::string_view kUnpackingForm = "#.unpacking-@-#";

  JWEpubParser();
  ~JWEpubParser() override;
  JWEpubParser(const JWEpubParser&) = delete;
  JWEpubParser& operator=(const JWEpubParser&) = delete;

  // Unpacks (when needed) and reads the book. False, with a log line, for an empty path, a
  // file that cannot be read, an archive that cannot be unpacked, or a missing or broken
  // container or package file. True otherwise, also for a book without chapters (no NCX).
  // `opened` runs once the book's first bytes are read (the archive opened, or the stamp of a
  // folder unpacked before), before the rest is unpacked and read.
  bool startParseFile(const std::string& path, const std::function<void()>& opened = {});

  // The chapter's text (not starting with its name); nullopt outside 0 .. sectionNum() - 1.
  std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title = nullptr) override;
  std::shared_ptr<const std::u16string> readSectionText(int64_t n) override;
  // The chapter at a percent (0 to 100), and in `offset` the character position inside it,
  // at most 96 % of its length.
  std::optional<std::u16string> readRandomSectionDataFromPercent(double percent, int64_t* offset);
  int64_t sectionNum() override;
  double getPercent(int64_t n) override;
  double getSubPercent() override;
  // percent / sub-percent, truncated, at most sectionNum() - 1 (0 without sections).
  int64_t getSectionNumAtPercent(double percent);
  // The package metadata's title and creator, and the unpacked cover image.
  std::string getTitle();
  std::string getCreator();
  std::optional<std::string> getCoverPath();
  // One dictionary per contents entry: "id", "playOrder", "text", "src".
  std::vector<nlohmann::json> makeEpubContents();

  // The chapter's name, nullopt out of range.
  std::optional<std::string> getTitleFromeSectionNum(int64_t n);
  // The navigation file's full path; empty when the book has none.
  std::string tocFilePath();
  JWOpfMetadata metadata();
  // Whether the last startParseFile extracted the archive (false when it reused the folder).
  bool lastOpenUnpacked();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;
};
