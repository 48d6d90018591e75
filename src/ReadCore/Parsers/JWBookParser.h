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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

  // Growing the window past blocks that show nothing (runs of blank lines). `showsNothing`
  // tells of a block's text whether it would show nothing on a page; it holds for two texts
  // joined when it holds for each.
  using ShowsNothing = std::function<bool(std::u16string_view)>;
  // Whether a growth joins what it reads to the window's block at that end.
  enum class Join {
    No,
    UnlessBlank,  // unless what it read shows nothing (a run of blanks longer than `limit`)
    Always,
  };
  struct Growth {
    std::u16string text;
    // The text continues the window's block at that end (its boundary moved) instead of
    // being a block of its own.
    bool joined = false;
  };
  // The block after the window and, while the blocks read show nothing, the blocks after it,
  // as one text, until one shows something, the file ends, or `limit` bytes were read. It is
  // joined to the window's last block (whose boundary moves to its end) as `join` says, and
  // whenever it shows nothing up to the file's end; otherwise it becomes a block of its own, as
  // it does in a window without a block. nullopt at the end of the file.
  virtual std::optional<Growth> growForward(Join join, const ShowsNothing& showsNothing, uint64_t limit) = 0;
  // The same backward: the block before the window and the blocks before it, joined to the
  // window's first block as above (the text's start in place of the file's end). nullopt at the
  // beginning of the text.
  virtual std::optional<Growth> growBackward(Join join, const ShowsNothing& showsNothing, uint64_t limit) = 0;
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
  // Whether the window starts where the text does (after a byte order mark).
  virtual bool isAtBeginPos() = 0;
  // The window's boundaries, first to last (at most four for three blocks).
  virtual std::vector<uint64_t> visiblePositions() = 0;
  // Puts back boundaries visiblePositions gave (a jump that failed leaves the window as it was).
  virtual void restoreVisiblePositions(const std::vector<uint64_t>& positions) = 0;
  virtual int64_t fileSize() = 0;
  // The chapter table found in the file; nullopt when it holds no chapter-title line.
  virtual std::optional<std::vector<std::shared_ptr<JWBookTitle>>> makeTxtContents() = 0;
};
