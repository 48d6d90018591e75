#pragma once
// The window of a plain-text book: up to three consecutive blocks of the file, whose byte
// boundaries the parser keeps. Growing reads the block after or before them when few lines are
// left on that side; a position is the byte position of the window's first block and a
// character offset in the window text that starts there.
#include <memory>

#include "ReadCore/Layout/ReadingWindow.h"
#include "ReadCore/Parsers/JWBookParser.h"

class BlockWindow final : public ReadingWindow {
 public:
  // The window grows forward when at most this many lines follow the next page's first line,
  // and backward when the previous page starts within the first this + 1 lines.
  static constexpr int64_t kGrowLines = 60;

  explicit BlockWindow(std::shared_ptr<JWBlockBookParser> parser);
  const std::shared_ptr<JWBlockBookParser>& blockParser() const { return parser_; }

  bool start(const std::string& path, const std::shared_ptr<XRBook>& book) override;
  void loadFirst(TextLayout& layout, int64_t& counter) override;
  std::optional<Titles> makeTitles() override;
  bool needsToGrow(const TextLayout& layout, int64_t line, bool next) const override;
  bool advanceCounter(int64_t& counter) override;
  Text readFollowing(int64_t& counter) override;
  Text readPreceding(const TextLayout& layout, int64_t& counter) override;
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
  std::shared_ptr<JWBlockBookParser> parser_;
};
