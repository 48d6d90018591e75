#pragma once
// The operations the reader of one open book sends to its parser.
//
// Two families share this one type. The plain-text parser is addressed by byte positions and
// hands out blocks of the file one after another (the block operations). The EPUB and online
// parsers are addressed by section number, counted from 0, and hand out whole sections (the
// section operations). Each parser overrides its family; the other family answers "nothing"
// (nullopt, 0, empty). Texts and character offsets are UTF-16.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class JWBookTitle;
class XRBook;

// The kind of a book, fixed when the reader opens it.
enum class JWBookKind : int {
  Text = 0,    // a path ending in ".txt", or with no known ending
  Umd = 1,     // ".umd": no parser, opens with no text
  Epub = 2,    // ".epub"
  Online = 3,  // the book record says so, whatever the path
};

class JWBookParser {
 public:
  virtual ~JWBookParser() = default;

  // The kind of a book: online first, then the path's ending compared in lower case.
  static JWBookKind bookKindForPath(const std::string& path, bool isOnlineBook);
  // The parser that answers a kind: the shared plain-text or EPUB parser, the registered
  // maker-server or ZS online parser (see JWOnlineBookParser), none for a UMD book.
  static std::shared_ptr<JWBookParser> parserForKind(JWBookKind kind, bool isVQOnlineBook);

  // ---- Opening.
  // Plain text and EPUB: opens the book file.
  virtual bool startParseFile(const std::string& path) {
    (void)path;
    return false;
  }
  // Online: binds the parser to an online book and loads its stored table of contents.
  virtual bool startParseFileWithBook(const std::shared_ptr<XRBook>& book) {
    (void)book;
    return false;
  }

  // ---- Section operations (EPUB, online).
  // The text of section n; nullopt outside 0 .. sectionNum() - 1. `title`, when given,
  // receives the section's name.
  virtual std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title = nullptr) {
    (void)n;
    (void)title;
    return std::nullopt;
  }
  // The same text, shared: a parser that keeps section texts hands out its own (read-only)
  // copy instead of a new one. Null where readSectionDataBySectionNum gives nullopt.
  virtual std::shared_ptr<const std::u16string> readSectionText(int64_t n) {
    auto text = readSectionDataBySectionNum(n);
    return text ? std::make_shared<const std::u16string>(std::move(*text)) : nullptr;
  }
  virtual int64_t sectionNum() { return 0; }
  // n * 100 / sectionNum().
  virtual double getPercent(int64_t n) {
    (void)n;
    return 0;
  }
  // Section books: 100 / sectionNum() (single precision for the online parsers).
  // Plain text: the percent span of the loaded window.
  virtual double getSubPercent() { return 0; }
  // percent / sub-percent, truncated, at most sectionNum() - 1 (0 without sections).
  virtual int64_t getSectionNumAtPercent(double percent) {
    (void)percent;
    return 0;
  }
  // The section at a percent, and in `offset` the character position the percent points to.
  virtual std::optional<std::u16string> readRandomSectionDataFromPercent(double percent, int64_t* offset) {
    (void)percent;
    if (offset) *offset = 0;
    return std::nullopt;
  }
  // EPUB: one dictionary per contents entry: "id", "playOrder", "text", "src".
  virtual std::vector<nlohmann::json> makeEpubContents() { return {}; }
  // EPUB package metadata and the unpacked cover image.
  virtual std::string getTitle() { return {}; }
  virtual std::string getCreator() { return {}; }
  virtual std::optional<std::string> getCoverPath() { return std::nullopt; }

  // ---- Block operations (plain text).
  // The block after the window's last boundary; nullopt at the end of the file.
  virtual std::optional<std::u16string> readNextSectionData() { return std::nullopt; }
  // The block before the window's first boundary; nullopt at the beginning of the text.
  virtual std::optional<std::u16string> readPrevSectionData() { return std::nullopt; }
  // Starts a new window at the block that holds the percent.
  virtual std::optional<std::u16string> readRandomSectionData(float percent) {
    (void)percent;
    return std::nullopt;
  }
  // Starts a new window at the block that begins at a byte position.
  virtual std::optional<std::u16string> readRandomSectionDataFromPos(uint64_t pos) {
    (void)pos;
    return std::nullopt;
  }
  // Percent of the window's first boundary.
  virtual float getPercent() { return 0; }
  // The window's first boundary (a byte position).
  virtual uint64_t getVisibleFirstPos() { return 0; }
  // The chapter table found in the file; nullopt when it holds no chapter-title line.
  virtual std::optional<std::vector<std::shared_ptr<JWBookTitle>>> makeTxtContents() { return std::nullopt; }
};
