#pragma once
// One laid-out line of the reading window: its characters, where it starts in the window text
// (UTF-16 units), how many units it holds, the extra space each drawn character gets when the
// line is justified, and its kind.
#include <cstdint>
#include <memory>
#include <string>

// The kinds of a line.
enum LineType : int64_t {
  LineTypeBody = 0,       // a body line that does not open a paragraph; also every filler line
  LineTypeTitle = 1,      // a line of a chapter title (title font)
  LineTypeParagraph = 2,  // the first line of a body paragraph (indented by two cells)
  LineTypeWholePage = 3,  // a line that needs a page of its own
};

class LineInfo {
 public:
  LineInfo(std::u16string text, int64_t startPos, int64_t length)
      : lineText(std::move(text)), startPos(startPos), charCount(length) {}

  std::u16string lineText;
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
