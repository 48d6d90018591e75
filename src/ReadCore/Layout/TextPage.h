#pragma once
// One page of the open book as the reader hands it to a page view, whole: its lines, where it
// stands in the book, the room left at its foot, and what its lines were laid out and paged
// with. The view draws from this value alone, so a page handed before a change of settings
// keeps drawing as it was laid out until the new layout hands new pages.
//
// The look that changes without a new layout (the text colour, night mode, the underline) is
// not part of the page: the view reads it when it draws.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Layout/LineFonts.h"
#include "ReadCore/Layout/LineInfo.h"
#include "ReadCore/Layout/PageType.h"

// The measures a page was cut and is drawn with.
struct PageGeometry {
  // The fonts and widths the lines were broken with (null for a page without lines).
  std::shared_ptr<const LineFonts> fonts;
  // The body face named in the settings (the native-ad page writes in it).
  std::string fontName;
  double fontSize = 0;
  double titleFontSize = 0;
  double lineSpacing = 0;
  double paragraphSpacing = 0;
  double sectionSpacing = 0;
  double insetX = 0;
  double insetY = 0;
  double adjustOffsetY = 0;
};

struct TextPage {
  // Free points at a page's foot above which the page-tail ad fits.
  static constexpr int64_t kTailAdMinHeight = 100;

  PageType type = PageType::Current;
  // The page's lines, in order: the layout's own line objects.
  std::vector<LineInfoPtr> lines;
  // The book's progress at the page's first line, and the name of the contents entry at that
  // progress (the book's name when it has no contents).
  float percent = 0;
  std::string sectionName;
  // Free points at the page's foot when a chapter title ends it early, else 0.
  int64_t tailHeight = 0;
  PageGeometry geometry;

  bool leavesRoomForTailAd() const { return tailHeight > kTailAdMinHeight; }
};
