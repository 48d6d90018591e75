#pragma once
// The window of a book read by section (EPUB and online books): up to three consecutive
// sections, the counter being the number of the last one held, so that the first section held
// is the counter minus the number of loaded sections plus one. Growing reads the section after
// or before them; a position is a section number and a character offset inside it.
//
// EpubWindow and OnlineWindow hold their parser and add what their kind does apart: an EPUB
// book jumps to a percent, has a cover, a title and a creator, and ends at its last section; an
// online book keeps its window on a percent jump, answers its chapters' addresses and changes
// its source.
#include <memory>

#include "ReadCore/Layout/ReadingWindow.h"
#include "ReadCore/Parsers/JWBookParser.h"

class JWEpubParser;
class JWOnlineBookParser;

class SectionWindow : public ReadingWindow {
 public:
  void loadFirst(TextLayout& layout, int64_t& counter) override;
  int64_t sectionCount() override { return parser().sectionNum(); }
  bool needsToGrow(const TextLayout& layout, int64_t line, bool next) const override;
  bool advanceCounter(int64_t& counter) override;
  // Whole sections, never joined.
  Growth growFollowing(int64_t& counter, Join join) override;
  Growth growPreceding(const TextLayout& layout, int64_t& counter, Join join) override;
  bool isAtHead(TextReader& reader) override;
  int64_t sectionBefore(TextReader& reader, int64_t v, const Titles& contents) override;
  int64_t sectionAfter(TextReader& reader, int64_t v, const Titles& contents) override;
  float percentAtLine(const TextLayout& layout, int64_t line, int64_t counter) override;
  double percentOfSection(int64_t section) override { return parser().getPercent(section); }
  Position positionOf(const TextLayout& layout, int64_t line, int64_t shownSection) override;
  Jump loadTitle(const JWBookTitle& title, TextLayout& layout, int64_t& target, int64_t& counter) override;

 protected:
  virtual JWSectionBookParser& parser() = 0;
  const JWSectionBookParser& parser() const { return const_cast<SectionWindow*>(this)->parser(); }
  // Section n, an empty one held as one empty paragraph so that the window keeps one section
  // per chapter; nullopt outside the book.
  std::optional<std::u16string> readSection(int64_t n);
  // The same without a copy of a text the parser keeps.
  Text readSectionShared(int64_t n);
  // Loads sections s - 1 (when there is one), s and s + 1 (when there is one) around the text
  // of section s, already in `layout`; `target` moves by the length of the section put in front.
  void addNeighbours(int64_t s, TextLayout& layout, int64_t& target, int64_t& counter);
};

class EpubWindow final : public SectionWindow {
 public:
  explicit EpubWindow(std::shared_ptr<JWEpubParser> parser);
  const std::shared_ptr<JWEpubParser>& epubParser() const { return parser_; }

  bool start(const std::string& path, const std::shared_ptr<XRBook>& book) override;
  std::optional<Titles> makeTitles() override;
  bool isAtEnd(TextReader& reader, bool* noMoreChapter) override;
  Jump loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t& counter) override;
  std::optional<std::string> coverPath() override;
  std::optional<std::string> bookTitle() override;
  std::optional<std::string> bookCreator() override;

 protected:
  JWSectionBookParser& parser() override;

 private:
  std::shared_ptr<JWEpubParser> parser_;
};

class OnlineWindow final : public SectionWindow {
 public:
  explicit OnlineWindow(std::shared_ptr<JWOnlineBookParser> parser);
  const std::shared_ptr<JWOnlineBookParser>& onlineParser() const { return parser_; }

  bool start(const std::string& path, const std::shared_ptr<XRBook>& book) override;
  std::optional<Titles> makeTitles() override;
  bool isAtEnd(TextReader& reader, bool* noMoreChapter) override;
  Jump loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t& counter) override;
  std::optional<std::string> chapterLinkAt(TextReader& reader, double percent) override;
  // Binds the parser of the record's server to the record; a record of another server
  // replaces the parser the window holds.
  void changeSource(const std::shared_ptr<XRBook>& book) override;

 protected:
  JWSectionBookParser& parser() override;

 private:
  std::shared_ptr<JWOnlineBookParser> parser_;
};
