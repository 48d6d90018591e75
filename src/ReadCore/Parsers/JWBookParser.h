#pragma once
// The operations the reader of one open book sends to its parser, in two narrow interfaces.
//
// The EPUB and online parsers are addressed by section number, counted from 0, and hand out
// whole sections (JWSectionBookParser). The plain-text parser is addressed by byte positions and
// hands out blocks of the file one after another, keeping the byte boundaries of the blocks the
// reader holds (JWBlockBookParser). What only one parser answers (the EPUB cover, the online
// table of contents) stays on that parser. Texts and character offsets are UTF-16.
//
// The parsers are shared instances; one reader at a time drives them, on its worker thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadCore/Parsers/JWBookKind.h"

class JWBookTitle;

namespace JWBookParser {
// The kind of a book: online first, then the path's ending compared in lower case.
JWBookKind bookKindForPath(const std::string& path, bool isOnlineBook);
}  // namespace JWBookParser

// Section books: EPUB and online.
class JWSectionBookParser {
 public:
  virtual ~JWSectionBookParser() = default;

  // The text of section n; nullopt outside 0 .. sectionNum() - 1. `title`, when given,
  // receives the section's name.
  virtual std::optional<std::u16string> readSectionDataBySectionNum(int64_t n, std::u16string* title = nullptr) = 0;
  // The same text, shared: a parser that keeps section texts hands out its own (read-only)
  // copy instead of a new one. Null where readSectionDataBySectionNum gives nullopt.
  virtual std::shared_ptr<const std::u16string> readSectionText(int64_t n);
  virtual int64_t sectionNum() = 0;
  // n * 100 / sectionNum().
  virtual double getPercent(int64_t n) = 0;
  // 100 / sectionNum() (single precision for the online parsers).
  virtual double getSubPercent() = 0;
};

// Plain-text books: blocks of the file by byte position.
class JWBlockBookParser {
 public:
  virtual ~JWBlockBookParser() = default;

  // Opens the book file and sets the window at the start of its text.
  virtual bool startParseFile(const std::string& path) = 0;
  // The block after the window's last boundary; nullopt at the end of the file.
  virtual std::optional<std::u16string> readNextSectionData() = 0;
  // The block before the window's first boundary; nullopt at the beginning of the text.
  virtual std::optional<std::u16string> readPrevSectionData() = 0;
  // Starts a new window at the block that holds the percent.
  virtual std::optional<std::u16string> readRandomSectionData(float percent) = 0;
  // Starts a new window at the block that begins at a byte position.
  virtual std::optional<std::u16string> readRandomSectionDataFromPos(uint64_t pos) = 0;
  // Percent of the window's first boundary.
  virtual float getPercent() = 0;
  // The percent span of the window.
  virtual double getSubPercent() = 0;
  // The window's first boundary (a byte position).
  virtual uint64_t getVisibleFirstPos() = 0;
  // The window's boundaries, first to last (at most four for three blocks).
  virtual std::vector<uint64_t> visiblePositions() = 0;
  virtual int64_t fileSize() = 0;
  // The chapter table found in the file; nullopt when it holds no chapter-title line.
  virtual std::optional<std::vector<std::shared_ptr<JWBookTitle>>> makeTxtContents() = 0;
};
