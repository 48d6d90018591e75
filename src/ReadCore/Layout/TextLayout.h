#pragma once
// The line breaker of the reading window. The window text is up to three consecutive sections
// (chapters of an EPUB or online book, or blocks of a plain-text file); a layout pass breaks
// each loaded section into justified lines of one pixel width, one block per section on the
// high-priority queue in one dispatch group, and joins them in order.
//
// No font is asked while lines are broken: every advance is a look-up in width tables that are
// filled once per font on the main thread (U+0000..U+00FF and U+2010..U+2026); any other
// character is one cell, the width of "金". A surrogate pair is one character: one cell, never
// split between lines, drawn as one glyph.
//
// Threads: the font setters and the constructor make fonts and tables on the main thread (a
// worker waits for main synchronously, so main must never wait for that worker). One pass at a
// time; the owner never changes the text while a pass runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ReadCore/Layout/LineFonts.h"
#include "ReadCore/Layout/LineInfo.h"
#include "ReadCore/Parsers/JWBookKind.h"
#include "gfx/Font.h"

class TextLayout {
 public:
  static constexpr int kLatinCount = LineFonts::kLatinCount;
  static constexpr int kSpecialCount = LineFonts::kSpecialCount;
  // A section with at most this many lines gets one filler line at its end.
  static constexpr int kFillerLineLimit = 5;

  // Defaults: the system font at 20 points, the bold system font at 23, kind EPUB. No tables.
  TextLayout();
  // Reads the margin, letter spacing, font size and faces from the reader settings and builds
  // the fonts and width tables on the main thread.
  explicit TextLayout(int32_t width);
  // Starts the font system on a worker when nothing has started it yet, and makes there the
  // fonts the reader settings name and their width tables (kept for the next layout made with
  // these settings), so that a layout made afterwards finds them ready. The book is opened
  // first: the font system starts only once the book's first bytes are read.
  static void startFontsInBackground();

  // ---- Fonts and settings.
  // A different size (or, for setFont, a different face) makes the font of that role anew and
  // rebuilds the width tables; an equal value changes nothing.
  void setFontSize(int64_t size);
  void setTitleFontSize(int64_t size);
  void setFont(const gfx::Font& font);
  void setTitleFont(const gfx::Font& font);
  // The pages handed from now on draw their body lines in the face `name` (the system font when
  // it cannot be had), on the lines and widths of the last pass: nothing is broken again. The
  // next setFont with that face measures it and lays out anew.
  void useBodyFaceWithoutLayout(const std::string& name);
  const gfx::Font& getFont() const { return font_; }
  const gfx::Font& getTitleFont() const { return titleFont_; }
  int64_t getFontSize() const { return fontSize_; }
  int64_t getTitleFontSize() const { return titleFontSize_; }
  const std::string& getTTFName() const { return fontTTFName_; }
  void setTTFName(const std::string& name) { fontTTFName_ = name; }
  // Negative values are ignored.
  void setCharDistance(int64_t distance);
  int64_t getCharDistance() const { return charDistance_; }
  void setMarginHorizontal(int64_t margin);
  int64_t getMarginHorizontal() const { return marginHorizontal_; }
  void setTotalWidth(int64_t width) { totalWidth_ = width; }
  int64_t totalWidth() const { return totalWidth_; }
  void setVisibleWidth(int64_t width) { visibleWidth_ = width; }
  void setPageLineCount(int64_t count) { pageLineCount_ = count; }
  int64_t pageLineCount() const { return pageLineCount_; }
  // The kind of book: plain-text paragraphs are titles by the chapter pattern, the first
  // paragraph of each EPUB or online section is its title, a UMD book has none.
  void setFileFormatType(JWBookKind kind) { fileFormatType_ = kind; }
  JWBookKind fileFormatType() const { return fileFormatType_; }
  int64_t getPrevTextLineCount() const { return prevTextLineCount_; }
  double chsCharWidth() const { return chsCharWidth_; }
  double chsTitleCharWidth() const { return chsTitleCharWidth_; }

  // ---- Window text (the lines change only at the next requestLayout). Each section's text is
  // held as given (a shared text is not copied); the lines view it.
  using Text = std::shared_ptr<const std::u16string>;
  // Replaces the window by one section; empty text is ignored.
  void setText(std::u16string text);
  // Adds a section at the end (dropping the first when three are held) and returns the window
  // position `pos` after the change. Empty text returns `pos` unchanged.
  int64_t appendText(std::u16string_view text, int64_t pos);
  int64_t appendText(Text text, int64_t pos);
  // Adds a section at the front (dropping the third when three are held) and returns the
  // window position `pos` after the change.
  int64_t insertText(std::u16string_view text, int64_t pos);
  int64_t insertText(Text text, int64_t pos);
  // Adds text to the end of the last section / the start of the first one (a window without a
  // section takes it as its first): no section comes or goes. The lines of the section's
  // earlier text stay as they were: the added text breaks into lines as a section of its own
  // would. Return the window position `pos` after the change.
  int64_t extendLastSection(std::u16string_view text, int64_t pos);
  int64_t extendFirstSection(std::u16string_view text, int64_t pos);
  int64_t getTextLength() const {
    return static_cast<int64_t>(sectionLength_[0] + sectionLength_[1] + sectionLength_[2]);
  }
  // The window text: the sections' texts joined (made on demand).
  const std::u16string& textSb() const;
  int64_t getSwapSectionNum() const;
  uint64_t firstSectionLength() const { return sectionLength_[0]; }
  uint64_t secondSectionLength() const { return sectionLength_[1]; }
  uint64_t thirdSectionLength() const { return sectionLength_[2]; }
  uint64_t firstSectionLineNum() const { return sectionLineNum_[0]; }
  uint64_t secondSectionLineNum() const { return sectionLineNum_[1]; }
  uint64_t thirdSectionLineNum() const { return sectionLineNum_[2]; }

  // ---- Layout and queries.
  // Lays the whole window out again; blocks until every line exists.
  void requestLayout();
  const LineList& lines() const { return lines_; }
  // The fonts, width tables and letter spacing the lines of the last pass were broken with
  // (null before the first pass). A change of font or spacing shows here at the next pass, so
  // lines and fonts always belong together.
  const std::shared_ptr<const LineFonts>& laidOutFonts() const { return laidOutFonts_; }
  // 1, 2 or 3: the loaded section the line belongs to.
  int64_t lineIndexTypeAtIndex(int64_t index) const;
  // The line's start counted from the start of its own section (0 for an empty list; an index
  // past the end is taken as the last line).
  int64_t startPosAtSelfSection(int64_t index) const;
  // Whether the line opens the second or third loaded section.
  bool isLineIndexInNewChapter(int64_t index) const;
  // The advance of one UTF-16 unit in a line of a kind, letter spacing included. A high
  // surrogate is one cell and a low surrogate 0, so a pair measures one cell.
  double getCharWidth(char16_t c, LineType lineType) const;
  // One body cell plus the letter spacing; a paragraph's first line is indented by two.
  double mainTextBeginSpace() const { return chsCharWidth_ + static_cast<double>(charDistance_); }
  double getStringWidth(std::u16string_view text) const;
  double getStringWidth(std::u16string_view text, double extraDistance) const;
  // Pads the line list with filler lines up to the next multiple of the page line count.
  void appendBlockLines();
  // The x position of every character of a line, starting at the margin.
  std::vector<double> buildTextPositions(const LineInfo& line, double y) const;
  // Empties the line list.
  void recycle();

  // The chapter-title test of a plain-text paragraph (the whole paragraph must match).
  static bool isTitleParagraph(std::u16string_view paragraph);
  // Whether a text shows nothing: it holds only control characters, spaces, U+3000 and
  // U+007F..U+00A0 (runs of blank lines), which the paragraphs' trimming leaves out, so that it
  // breaks into no line (bar a control character such as a tab after a full-width space). Two
  // such texts joined show nothing either.
  static bool showsNothing(std::u16string_view text);

 private:
  using Tables = LineFonts::Tables;
  // What a section's lines depend on besides its text; a change lays every section out again.
  struct LayoutKey {
    int64_t totalWidth = -1, margin = -1, charDistance = -1;
    JWBookKind kind = JWBookKind::Umd;
    double cell = -1, titleCell = -1;
    std::string face, titleFace;
    bool operator==(const LayoutKey&) const = default;
  };
  // The lines of a loaded section from the last pass, kept while its text stays in the window
  // (so growing the window lays out only the new section), filler included. `start` is the
  // section's window position those lines were placed at.
  struct SectionCache {
    bool valid = false;
    int64_t start = 0;
    std::shared_ptr<LineBlock> block;
  };
  // A section that left the window since the last pass with the same text as the section that
  // came in at `target`: the new section takes over its lines.
  struct Reuse {
    bool valid = false;
    int target = 0;
    SectionCache lines;
  };
  // Blocks no line pointer refers to any more, kept for their storage. A copy of a layout starts
  // with none (it must never fill a block the original still shows).
  struct SpareBlocks {
    std::vector<std::shared_ptr<LineBlock>> blocks;
    SpareBlocks() = default;
    SpareBlocks(const SpareBlocks&) {}
    SpareBlocks& operator=(const SpareBlocks&) { return *this; }
    SpareBlocks(SpareBlocks&&) = default;
    SpareBlocks& operator=(SpareBlocks&&) = default;
  };
  // An empty block with room for `lines` lines: a spare one, else a new one.
  std::shared_ptr<LineBlock> takeBlock(std::size_t lines);
  // About the number of lines (filler included) a section of this text breaks into, rounded up.
  std::size_t lineEstimate(std::u16string_view text) const;
  // Keeps the block's storage for a later section when nothing else refers to it.
  void giveBack(std::shared_ptr<LineBlock> block);
  // Notes the block of a section that left the window: the line list shows it until the next
  // pass, which gives it back.
  void retire(std::shared_ptr<LineBlock> block);
  void setSection(int k, Text text, std::vector<std::size_t> cuts = {});
  void noteReuse(int leaving, int target, std::u16string_view text);
  LayoutKey layoutKey() const;
  void buildTables();  // main thread
  void applySettings(int32_t width);
  // Breaks a section whose text starts at window position `origin` into `block` (empty), its
  // filler line included.
  void layoutSection(const Text& text, const std::vector<std::size_t>& cuts, int64_t origin, LineBlock& block) const;
  // Adds the filler line a short section ends with.
  static void addFiller(LineBlock& block, int64_t sectionStart);
  void breakParagraph(std::u16string_view text, int64_t base, bool title, std::vector<LineInfo>& out) const;
  bool isTitle(std::u16string_view paragraph, bool firstOfSection) const;

  gfx::Font font_;
  std::string fontTTFName_;
  int64_t fontSize_ = 20;
  gfx::Font titleFont_;
  int64_t titleFontSize_ = 23;
  int64_t charDistance_ = 0;
  int64_t marginHorizontal_ = 0;
  double chsCharWidth_ = 0;
  double chsTitleCharWidth_ = 0;
  int64_t prevTextLineCount_ = -1;
  Tables body_;
  Tables title_;
  int64_t totalWidth_ = 0;
  int64_t visibleWidth_ = 0;
  LineList lines_;
  std::shared_ptr<LineBlock> padding_;  // appendBlockLines's filler lines
  SpareBlocks spare_;
  std::vector<std::shared_ptr<LineBlock>> leaving_;  // see retire
  Text texts_[3];                                    // the sections' texts (null for no section)
  // Where a section's text was joined from parts (extendLastSection, extendFirstSection): its
  // paragraphs end there, as at the end of a section, so joining breaks no line anew.
  std::vector<std::size_t> cuts_[3];
  mutable std::u16string joined_;  // textSb's text
  mutable bool joinedValid_ = false;
  uint64_t sectionLength_[3] = {0, 0, 0};
  uint64_t sectionLineNum_[3] = {0, 0, 0};
  SectionCache cache_[3];
  Reuse reuse_;
  LayoutKey cacheKey_;
  std::shared_ptr<const LineFonts> laidOutFonts_;
  JWBookKind fileFormatType_ = JWBookKind::Epub;
  int64_t pageLineCount_ = 0;
};
