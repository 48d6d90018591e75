#pragma once
// The reading screen's look commands, one place for every panel that offers them (the old
// settings panel, the AS font, brightness and more panels, the popover font and skin panels, the
// item picker and the tool bars' day and night buttons): each command changes the reader
// settings and answers what the screen has to do next, a relayout, a redraw of the pages or
// nothing. The screen acts on the answer; the look itself touches no view.
//
// Threads: the main thread; `chooseFont` stores the font on the session's worker and answers
// on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ReadCore/Config/XRTurnPageAnimation.h"

class ReadingSession;

// What follows a look command.
enum class LookThen {
  kNothing,
  // The dimmer takes `value` as its brightness percent; nothing is laid out again.
  kDim,
  // The book is laid out again on the worker behind the busy indicator; the pages follow.
  kRelayout,
  // As kRelayout with the layout style `value` (1 to 4) stored first on the worker; the views
  // of the turn mode are rebuilt.
  kRelayoutStyle,
  // The book is laid out again at once, on the main thread, without the busy indicator.
  kRelayoutNow,
  // The pages shown paint themselves again on the lines they have.
  kRepaint,
  // The pages again in the new look without a new layout, and the views that follow the look.
  kRedraw,
  // The turn mode changed: its views are built and the pages placed in them.
  kRebuildTurn,
};

struct LookChange {
  LookThen then = LookThen::kNothing;
  int64_t value = 0;
  // Night mode went off on the way: an open panel lays itself out again.
  bool nightEnded = false;
};

class ReadingLook {
 public:
  explicit ReadingLook(std::shared_ptr<ReadingSession> session);

  // ---- Font size.
  // One step of 2 points; the relayout follows even at a limit.
  LookChange bigger();
  LookChange smaller();
  bool canBeBigger() const;
  bool canBeSmaller() const;
  // A preset size, 16, 19 or 22; another size keeps the one stored (the relayout still follows).
  LookChange fontSize(int64_t size);
  // The popover panel's size row: 1, 2, 3 for 16, 19, 22 (another index keeps the size); the
  // relayout follows at once.
  LookChange fontSizeRow(int64_t index);
  // 0 or 1 (0 brings the size back to 19 and relays out).
  LookChange fontSizeType(int64_t type);

  // ---- Spacing and underline (the popover panel's rows; index 1 or 3, another changes nothing).
  // Both choices start from the line spacing stored before the first switch, so switching back
  // and forth moves nothing.
  LookChange paragraphRow(int64_t index);
  LookChange underlineRow(int64_t index);
  // A layout preset, 1 to 4.
  LookChange layoutStyle(int64_t style);

  // ---- Brightness: the value truncated to a whole percent.
  LookChange brightness(double value);

  // ---- Day and night, and the day themes.
  bool isNight() const;
  // Switches night mode.
  LookChange night();
  // Day theme `item` (0 for the first theme after the night theme); night mode ends with it.
  LookChange theme(int64_t item);

  // ---- Turn mode: 0 scroll, 1 slide, 2 curl; another number changes nothing.
  LookChange turnMode(XRTurnPageAnimation mode);

  // ---- Font face: stores the name on the session's worker, gives the reader the new face on
  // the lines it has and answers a redraw on the main thread. The caller starts it only while
  // the session is not working.
  void chooseFont(const std::string& name, std::function<void(LookChange)> done);

 private:
  std::shared_ptr<ReadingSession> session_;
  // The stored line spacing found before the paragraph row was first switched.
  std::optional<int> lineSpacingBeforeParagraphSwitch_;
};
