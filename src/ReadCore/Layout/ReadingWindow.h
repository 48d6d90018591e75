#pragma once
// How the reader's window of text is filled, grown and placed for one kind of book. TextReader
// keeps the pages (first lines of the previous, shown and next page) and the layout; it asks its
// window for the text around them and for what positions mean:
//   - SectionWindow (EPUB and online books): whole sections by number, the counter being the
//     last section held;
//   - BlockWindow (plain text): blocks of the file by byte position;
//   - EmptyWindow (UMD books, which have no parser): nothing to load.
// Each window holds its parser with its own type; the parsers stay the shared instances.
//
// Threads: as TextReader (its worker, one operation at a time).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadCore/Parsers/JWBookKind.h"
#include "ReadCore/Parsers/JWBookParser.h"

class JWBookTitle;
class TextLayout;
class TextReader;
class XRBook;

class ReadingWindow {
 public:
  using Text = std::shared_ptr<const std::u16string>;
  using Titles = std::vector<std::shared_ptr<JWBookTitle>>;
  // What a jump made of the window.
  enum class Jump {
    Failed,  // the target gave no text: nothing changed
    Loaded,  // the new window is in the layout given, with its target and counter
    Kept,    // the window stays as it is (kinds whose jumps load nothing)
  };
  // A saved position: byte or section position and character offset (see JWBookMark).
  struct Position {
    uint64_t pos = 0;
    int64_t offset = 0;
  };

  // The window of a kind of book, holding the parser of that kind (for online books the one
  // registered for the book's server). An online book without a registered parser gets the
  // empty window, with one error line.
  static std::unique_ptr<ReadingWindow> forBook(JWBookKind kind, const std::shared_ptr<XRBook>& book);
  // The backward move of the counter of a section window, before the section in front of the
  // window is read: false when the window starts at section 0; the counter goes down by one
  // when three sections are held (the third leaves the window).
  static bool moveCounterBack(const TextLayout& layout, int64_t& counter);
  // Ends the parsers' shared instances that bind a file (EPUB, plain text, the second outside
  // service's parser), as a reader does when it closes.
  static void endParsers();

  virtual ~ReadingWindow() = default;

  // Opens the book (false, with an error line, when it cannot be opened). A kind that reads
  // its book for long at the start (an EPUB book is unpacked) runs the hook set with
  // whenBookOpened once its first bytes are read, so that other work can start beside it.
  virtual bool start(const std::string& path, const std::shared_ptr<XRBook>& book) = 0;
  void whenBookOpened(std::function<void()> hook) { bookOpened_ = std::move(hook); }
  // Puts the first window of a started book into the layout and sets the counter.
  virtual void loadFirst(TextLayout& layout, int64_t& counter) = 0;
  // The book's contents as entries (nullopt: none to save).
  virtual std::optional<Titles> makeTitles() = 0;
  // Sections of the book (0 for the kinds that are not read by section).
  virtual int64_t sectionCount() { return 0; }

  // ---- Growing. `line` is the first line of the next page (forward) or of the previous page.
  virtual bool needsToGrow(const TextLayout& layout, int64_t line, bool next) const = 0;
  // Moves the counter to the following section; false (unchanged) when there is none.
  virtual bool advanceCounter(int64_t& counter) = 0;
  // The text a growth takes in after the window / before it: null when there is none (the
  // counter is then as it was). It is a section of its own, or (`joined`) more of the window's
  // section at that end: a window that can (see joinsSections) joins it as `join` asks (Always:
  // the far end holds the page shown or the one a turn shows; UnlessBlank: it holds a page next
  // to it), and may of its own accord.
  using Join = JWBlockBookParser::Join;
  struct Growth {
    Text text;
    bool joined = false;
  };
  virtual Growth growFollowing(int64_t& counter, Join join) = 0;
  virtual Growth growPreceding(const TextLayout& layout, int64_t& counter, Join join) = 0;
  // Whether growing can join text to the section at an end of the window (plain text, whose
  // blocks are only parts of the file), so that a growth never drops a page in use.
  virtual bool joinsSections() const { return false; }

  // ---- Ends and positions.
  // Given that the page shown is the window's last, whether it is the book's.
  virtual bool isAtEnd(TextReader& reader, bool* noMoreChapter) = 0;
  // Given that the page shown is the window's first, whether it is the book's.
  virtual bool isAtHead(TextReader& reader) = 0;
  // The contents entry before / after the shown section `v`, in saved contents that are not
  // empty and have entries on that side of `v`.
  virtual int64_t sectionBefore(TextReader& reader, int64_t v, const Titles& contents) = 0;
  virtual int64_t sectionAfter(TextReader& reader, int64_t v, const Titles& contents) = 0;
  // Progress of a line of a laid-out window.
  virtual float percentAtLine(const TextLayout& layout, int64_t line, int64_t counter) = 0;
  // Progress of a window without lines, when the kind knows one.
  virtual std::optional<float> percentWithoutLines() { return std::nullopt; }
  virtual double percentOfSection(int64_t section) {
    (void)section;
    return 0;
  }
  // The position of a line (-1: no line) whose section is `shownSection`.
  virtual Position positionOf(const TextLayout& layout, int64_t line, int64_t shownSection) = 0;

  // ---- Jumps: the new window goes into `layout` (a copy of the reader's), with the window
  // position to show in `target` and the new counter in `counter`.
  virtual Jump loadTitle(const JWBookTitle& title, TextLayout& layout, int64_t& target, int64_t& counter) = 0;
  virtual Jump loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t& counter) = 0;

  // ---- Books.
  virtual std::optional<std::string> chapterLinkAt(TextReader& reader, double percent) {
    (void)reader;
    (void)percent;
    return std::nullopt;
  }
  // The book record now names another source.
  virtual void changeSource(const std::shared_ptr<XRBook>& book) { (void)book; }
  virtual std::optional<std::string> coverPath() { return std::nullopt; }
  virtual std::optional<std::string> bookTitle() { return std::nullopt; }
  virtual std::optional<std::string> bookCreator() { return std::nullopt; }

 protected:
  std::function<void()> bookOpened_;
};

// A book without a parser: nothing loads, every position is 0.
class EmptyWindow final : public ReadingWindow {
 public:
  bool start(const std::string& path, const std::shared_ptr<XRBook>& book) override;
  void loadFirst(TextLayout& layout, int64_t& counter) override;
  std::optional<Titles> makeTitles() override { return std::nullopt; }
  bool needsToGrow(const TextLayout& layout, int64_t line, bool next) const override;
  bool advanceCounter(int64_t& counter) override;
  Growth growFollowing(int64_t& counter, Join join) override;
  Growth growPreceding(const TextLayout& layout, int64_t& counter, Join join) override;
  bool isAtEnd(TextReader& reader, bool* noMoreChapter) override;
  bool isAtHead(TextReader& reader) override;
  int64_t sectionBefore(TextReader& reader, int64_t v, const Titles& contents) override;
  int64_t sectionAfter(TextReader& reader, int64_t v, const Titles& contents) override;
  float percentAtLine(const TextLayout& layout, int64_t line, int64_t counter) override;
  Position positionOf(const TextLayout& layout, int64_t line, int64_t shownSection) override;
  Jump loadTitle(const JWBookTitle& title, TextLayout& layout, int64_t& target, int64_t& counter) override;
  Jump loadPercent(float percent, TextLayout& layout, int64_t& target, int64_t& counter) override;
};
