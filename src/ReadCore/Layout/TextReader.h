#pragma once
// The reader of one open book. It keeps a sliding window of at most three consecutive sections
// (chapters of an EPUB or online book) or file blocks (a plain-text book) in its TextLayout, and
// moves a page over the laid-out lines: the page shown, the page before it and the page after it,
// each given by the index of its first line. Paging near an end of the window grows the window
// there and drops the far end (a plain-text window joins the text it reads to the section at that
// end instead when the far end holds one of the three pages, see BlockWindow). It also turns the
// page shown into a position (percent, bookmark) and back (jumps), and lays the book out again
// after a settings change, keeping the first character on screen.
//
// What depends on the kind of book (which parser, what a position means, how the window grows
// and ends) is the reader's window, chosen once when the book opens (see ReadingWindow).
//
// Threads: made and driven on the reading screen's worker (or the main thread); the reader holds
// no lock, so its operations must never overlap. Growing the window and every jump block the
// calling thread for the parser (and, for online books, the network) and a layout pass.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ReadCore/Layout/PageType.h"
#include "ReadCore/Layout/ReadingWindow.h"
#include "ReadCore/Layout/TextLayout.h"
#include "ReadCore/Layout/TextPage.h"
#include "ReadCore/Parsers/JWBookParser.h"
#include "gfx/Geometry.h"

class JWBookMark;
class JWBookTitle;
class XRBook;

class TextReader {
 public:
  using Titles = ReadingWindow::Titles;

  // Opens the book; with `firstOpen` it also lays out the first window, otherwise the lines stay
  // empty until the caller jumps to a saved position.
  TextReader(const std::string& filePath, const gfx::Rect& frame, bool firstOpen, std::shared_ptr<XRBook> book);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The contents of a book as the reader makes them (see makeTitles), without laying it out and
  // without saving them; no entries when it has none, nullopt when it cannot be opened. The
  // parsers are ended afterwards as when a reader closes.
  static std::optional<Titles> bookContents(const std::string& filePath, const std::shared_ptr<XRBook>& book);

  // ---- Paging.
  // Nominal body lines on a page: (H + line spacing) / (font size + line spacing).
  void updateLineCount();
  int64_t getLineHeight() const;
  // Lines of the page that starts at `index` (forward) or ends just before it (backward); 0 for
  // forward means every line to the end of the window. `tailHeight` receives the free points at
  // the page's foot when a chapter title ends the page early.
  int64_t pageLineCountFromIndex(int64_t index, bool isNext, int64_t* tailHeight = nullptr) const;
  // Moves the page forward; false when it cannot move (the end of the book).
  bool getNextPageFirstLineIndex();
  // How many times a forward move took in the next chapter (the reading session tells its
  // listeners when one did).
  int64_t chaptersTakenIn() const { return chaptersTakenIn_; }
  // Moves the page back; false when the page shown did not change (the start of the book).
  bool getPrePageFirstLineIndex();
  bool havePrevPage() const;
  bool haveNextPage() const;
  std::u16string firstLineString() const;
  bool isHead();
  // Whether the page shown is the last page of the book. For online books `noMoreChapter`
  // receives whether the contents hold no further chapter.
  bool isRealTail(bool* noMoreChapter = nullptr);
  int64_t getVisiableSectionNum() const { return visiableSectionNum_; }
  void setVisiableSectionNum(int64_t n) { visiableSectionNum_ = n; }
  // The section number of the page shown's first line.
  int64_t getVisiableSection() const;
  int64_t getPrevSection();
  int64_t getNextSection();
  bool isNextPageNewChapter() const;

  // The lines of a page as the page view shows them: as many as fit from its first line, the page shown up to the next
  // page's first line. `tailHeight` receives the free points at the page's foot when a chapter title ends it early (0
  // otherwise).
  std::vector<LineInfoPtr> pageLines(PageType pageType = PageType::Current, int64_t* tailHeight = nullptr) const;
  // One of the three pages whole, as a page view shows it: its lines and tail height as
  // pageLines gives them, its percent (getPercentWithPageType) and the contents entry's name at
  // that percent (getSectionName), and the fonts, sizes, spacing and margins its lines were laid
  // out and paged with. The value stays as it is when the reader moves or lays out again.
  TextPage page(PageType pageType = PageType::Current);

  int64_t pageLineCount() const { return pageLineCount_; }
  TextLayout& textLayout() { return *textLayout_; }
  const TextLayout& textLayout() const { return *textLayout_; }
  int64_t firstLineIndex() const { return firstLineIndex_; }
  int64_t nextPageFirstLineIndex() const { return nextPageFirstLineIndex_; }
  int64_t prevPageFirstLineIndex() const { return prevPageFirstLineIndex_; }
  const std::shared_ptr<XRBook>& book() const { return book_; }
  void setBook(std::shared_ptr<XRBook> book);
  JWBookKind fileFormatType() const { return kind_; }
  const std::string& filePath() const { return filePath_; }
  const gfx::Rect& frame() const { return frame_; }

  // ---- Positions and progress.
  float getPercent();
  float getPercentWithPageType(PageType pageType);
  double getPercentWithSection(int64_t section);
  // Look-ups in the saved contents: the last entry whose percent is at most `percent`. The
  // reader keeps the contents it read and reads them again only once they were saved anew.
  int64_t getSectionNum(double percent);
  std::string getSectionName(double percent);
  std::shared_ptr<JWBookMark> saveBookMark();
  std::shared_ptr<JWBookMark> saveBookMarkWithName(const std::string& name);

  // ---- Jumps. Each replaces the window and places the page, then runs `done` (when given) on
  // the calling thread. A jump whose target gives no text answers false and leaves the window,
  // the pages and the counter as they were (`done` still runs).
  bool updateWithBookTitle(const std::shared_ptr<JWBookTitle>& title, const std::function<void()>& done = {});
  bool updateWithBookMark(const std::shared_ptr<JWBookMark>& mark, const std::function<void()>& done = {});
  // Percent clamped to 0...100.
  bool updateWithPercent(float percent, const std::function<void()>& done = {});
  // Lays the book out again after a change of frame or settings; the first character of the
  // page shown stays on it, and changes back and forth return to the same first character.
  void resetPageInfo(const gfx::Rect& frame);
  // The pages draw in the settings' body face from now on, on the lines they have: no new
  // layout, so the page shown keeps its first character and its line breaks.
  void useSettingsFaceWithoutLayout();

  // ---- Books.
  // Sections of an EPUB or online book; 0 for the other kinds.
  int64_t sectionCount();
  // Turns the parser's contents into entries and saves them as the book's contents: plain
  // text as found in the file; EPUB and online books one entry per section (name, section
  // number, offset 0, percent i * 100 / count). Nothing for a UMD book.
  std::optional<Titles> makeTitles();
  std::optional<std::string> getCurChapterSourceURLWithPercent(double percent);
  void onlineBookDidChangeSource(const std::shared_ptr<XRBook>& book);
  // YES when entry `index` of the YS parser's bound chapter list exists and its text is stored
  // for the YS book `nid`.
  bool isChapterSwapAtIndexWithNid(int64_t index, int64_t nid);
  std::optional<std::string> getCoverPath();
  std::optional<std::string> getBookTitle();
  std::optional<std::string> getBookCreator();

  // Whether the online chapter at `index` exists and its text is cached for the book.
  bool isChapterSwapAtIndex(int64_t index, const std::string& bookId);

  // The window position of a line index, and the line that holds a window position.
  int64_t getLineIndexByCharPos(int64_t pos) const;
  bool chackNeedToLoadString(bool next) const;
  // The section a move of the page one step forward or back takes into the window (the one
  // after the window's last, or before its first), or none when the move stays inside it.
  std::optional<int64_t> sectionTakenInBy(bool forward) const;
  bool updateNextString();
  bool updatePrevString();
  bool updateVisiableSectionNumWithNext(bool next);
  void updatePrevPageFirstLineIndex();
  void updateNextPageFirstLineIndex();

 private:
  struct Metrics {
    double height = 0;  // usable page height
    double fontSize = 0;
    double titleFontSize = 0;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double sectionSpacing = 0;
  };
  Metrics metrics() const;
  int64_t lineCount() const { return static_cast<int64_t>(textLayout_->lines().size()); }
  LineType lineTypeAt(int64_t index) const;
  int64_t pageFirstLine(PageType pageType) const;
  // The book's saved contents (null when it has none), read again only after a change.
  std::shared_ptr<const Titles> savedContents();
  // The last entry of `contents` (not empty) whose percent is at most `percent`, else 0.
  static int64_t sectionIn(const Titles& contents, double percent);
  // The first line with characters whose start position is at least `pos`; when none is (the
  // text ends before `pos`), pastTheText().
  int64_t firstLineAtOrAfter(int64_t pos) const;
  // Where a position past the window's text shows: a plain-text book's last page of the window
  // (the text before the position), line 0 in a book of sections.
  int64_t pastTheText() const;
  // The same, where a section that shows nothing (its filler line) counts too; none when no line
  // starts at `pos` or after it.
  std::optional<int64_t> firstLineFrom(int64_t pos) const;
  // The line that holds a window position, else the first line at or after it.
  int64_t lineForPos(int64_t pos) const;
  // The first line of the page that ends with the window's last line.
  int64_t lastPageStart() const;
  // Whether window position `target` lies inside a run of blank lines: between the text before
  // it and the text from line `after` on (the first line that starts past it) come at least a
  // page's worth of line ends.
  bool insideBlankRun(int64_t target, int64_t after) const;
  // How a growth forward / backward joins the text it reads to the section at that end (see
  // BlockWindow), so that no page in use leaves the window: always when the section it would push
  // out holds line `kept` (of the page shown, or of the one a turn shows), unless the text read
  // shows nothing when it holds line `neighbour` (of a page next to it); -1 for none.
  ReadingWindow::Join joinAtEnd(int64_t kept, int64_t neighbour) const;
  ReadingWindow::Join joinAtStart(int64_t kept, int64_t neighbour) const;
  void placeFrom(int64_t shown);

  std::string filePath_;
  gfx::Rect frame_;
  int64_t visiableSectionNum_ = 0;
  std::shared_ptr<XRBook> book_;
  JWBookKind kind_ = JWBookKind::Text;
  std::unique_ptr<ReadingWindow> window_;
  std::unique_ptr<TextLayout> textLayout_;
  int64_t pageLineCount_ = 0;
  int64_t prevPageFirstLineIndex_ = 0;
  int64_t firstLineIndex_ = 0;
  int64_t nextPageFirstLineIndex_ = 0;
  int64_t tmpFirstLinecharIndex_ = 0;
  // The window position of the first character the reader put on screen: kept across
  // relayouts so that changes of settings back and forth do not creep; -1 when none.
  int64_t anchorPos_ = -1;
  int64_t chaptersTakenIn_ = 0;
  // The saved contents as last read, and the store's contents revision they were read at.
  std::mutex contentsMutex_;
  std::shared_ptr<const Titles> contents_;
  std::optional<uint64_t> contentsRevision_;
};
