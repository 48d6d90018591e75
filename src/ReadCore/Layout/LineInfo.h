#pragma once
// One laid-out line of the reading window: its characters, where it starts in the window text
// (UTF-16 units), how many units it holds, the extra space each drawn character gets when the
// line is justified, and its kind.
//
// A line does not own its characters: `lineText` views the text of the section it was broken
// from. The lines of a section live in one LineBlock, which holds that text; a LineInfoPtr
// keeps the whole block (and so the text) alive.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The kinds of a line.
enum LineType : int64_t {
  LineTypeBody = 0,       // a body line that does not open a paragraph; also every filler line
  LineTypeTitle = 1,      // a line of a chapter title (title font)
  LineTypeParagraph = 2,  // the first line of a body paragraph (indented by two cells)
  LineTypeWholePage = 3,  // a line that needs a page of its own
};

class LineInfo {
 public:
  LineInfo(std::u16string_view text, int64_t startPos, int64_t length)
      : lineText(text), startPos(startPos), charCount(length) {}

  // The line's characters, in the text of its block (valid while the block lives).
  std::u16string_view lineText;
  int64_t startPos = 0;   // in the window text, once the layout pass is complete
  int64_t charCount = 0;  // UTF-16 units; 0 for filler lines
  double charDistance = 0;
  // Extra points after each drawn character (a surrogate pair is one character): positive
  // spreads a line, negative compresses a line that holds a hanging mark; 0 on the last line of
  // a paragraph and on filler lines.
  double adjustOffset = 0;
  LineType lineType = LineTypeBody;

  // Number of drawn characters (UTF-16 units, a surrogate pair counting once).
  int64_t glyphCount() const;
  // Whether this is a filler line (no characters of the window).
  bool isFiller() const { return charCount == 0; }
};

using LineInfoPtr = std::shared_ptr<LineInfo>;

// The lines of one section (or the padding after the last), and the text their views point into.
struct LineBlock {
  std::shared_ptr<const std::u16string> text;
  std::vector<LineInfo> lines;
};

// The lines of the reading window in order: the blocks of its sections one after another. A
// line is reached by its index in the window; `share` hands out a pointer that keeps it alive
// after the window changes.
class LineList {
 public:
  static constexpr int kMaxRuns = 4;  // three sections and the padding

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const LineInfo* operator[](std::size_t index) const {
    const Run& run = runOf(index);
    return &run.block->lines[index - run.begin];
  }
  const LineInfo* front() const { return (*this)[0]; }
  const LineInfo* back() const { return (*this)[size_ - 1]; }
  LineInfoPtr share(std::size_t index) const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = const LineInfo*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const LineInfo*;
    const_iterator() = default;
    const_iterator(const LineList* list, std::size_t index) : list_(list), index_(index) {}
    const LineInfo* operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const LineList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  void clear();
  // Adds a block's lines at the end (an empty block adds nothing).
  void append(std::shared_ptr<LineBlock> block);

 private:
  struct Run {
    std::shared_ptr<LineBlock> block;
    std::size_t begin = 0;  // the run's first line in the list
    std::size_t end = 0;    // one past its last
  };
  // The run that holds line `index` (below size()).
  const Run& runOf(std::size_t index) const {
    int r = 0;
    while (index >= runs_[r].end) ++r;
    return runs_[r];
  }
  Run runs_[kMaxRuns];
  int runCount_ = 0;
  std::size_t size_ = 0;
};
