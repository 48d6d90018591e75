#pragma once
// The window of a plain-text book: up to three consecutive blocks of the file, whose byte
// boundaries the parser keeps. Growing reads the block after or before them when few lines are
// left on that side; a position is the byte position of the window's first block and a
// character offset in the window text that starts there.
//
// Runs of blank lines: a block that shows nothing (TextLayout::showsNothing) is read together
// with the blocks after it in the same direction until one shows something, so that every
// section of the window has lines. A run that reaches the file's start or end joins the section
// next to it. And a growth that would drop a section holding the page shown, the previous page
// or the next page (sections of few lines) joins what it reads to the section at the growing
// end instead (TextReader decides which): the window keeps its three sections and the parser
// its four boundaries; sections grow past a block only while such pages need them.
//
// Past the bound: a run is read kBlankRunLimit bytes at a time; each stretch of a longer run
// that is not joined becomes a section that shows nothing (one filler line, which may show as
// an empty page), and a neighbouring page (not the page shown, nor the one a turn shows) may
// then leave the window and be laid out again from the text when the reader turns back to it.
#include <memory>

#include "ReadCore/Layout/ReadingWindow.h"
#include "ReadCore/Parsers/JWBookParser.h"

class BlockWindow final : public ReadingWindow {
 public:
  // The window grows forward when at most this many lines follow the next page's first line,
  // and backward when the previous page starts within the first this + 1 lines.
  static constexpr int64_t kGrowLines = 60;
  // The bytes of blocks that show nothing read at most in one go.
  static constexpr uint64_t kBlankRunLimit = uint64_t{1} << 20;
  // How far past a saved place's byte its window is read, at most, to reach its offset.
  static constexpr uint64_t kReopenLimit = 4 * kBlankRunLimit;

  explicit BlockWindow(std::shared_ptr<JWBlockBookParser> parser);
  const std::shared_ptr<JWBlockBookParser>& blockParser() const { return parser_; }

  bool start(const std::string& path, const std::shared_ptr<XRBook>& book) override;
  void loadFirst(TextLayout& layout, int64_t& counter) override;
  std::optional<Titles> makeTitles() override;
  bool needsToGrow(const TextLayout& layout, int64_t line, bool next) const override;
  bool advanceCounter(int64_t& counter) override;
  Growth growFollowing(int64_t& counter, Join join) override;
  Growth growPreceding(const TextLayout& layout, int64_t& counter, Join join) override;
  bool joinsSections() const override { return true; }
  bool isAtEnd(TextReader& reader, bool* noMoreChapter) override;
  bool isAtHead(TextReader& reader) override;
  int64_t sectionBefore(TextReader& reader, int64_t v, const Titles& contents) override;
  int64_t sectionAfter(TextReader& reader, int64_t v, const Titles& contents) override;
  float percentAtLine(const TextLayout& layout, int64_t line, int64_t counter) override;
  std::optional<float> percentWithoutLines() override;
  Position positionOf(const TextLayout& layout, int64_t line, int64_t shownSection) override;
  Jump loadTitle(const JWBookTitle& title, TextLayout& layout, int64_t& target, int64_t& counter) override;
  Jump loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t& counter) override;

 private:
  // Whether the window reaches the end of the file.
  bool isAtEnd() const;
  // Puts a new window's first block, just read, into the layout, with the blocks after it while
  // it shows nothing and, when they run to the file's end, the text before them (joined): the
  // length of the text put in front of the block.
  int64_t startWindow(std::u16string text, TextLayout& layout);

  std::shared_ptr<JWBlockBookParser> parser_;
};
