#pragma once
// The pull down the shown page that adds or removes its bookmark (the slide mode's vertical
// drag): the page follows the finger at half speed, the strip above it slides in with its
// hint, and the ribbon previews the result; past the threshold the release flips the page's
// mark. It asks its host for the strip and the ribbon, to fade the ribbon and to store or
// remove the page's bookmark; it holds no view and no state between touches. A release that
// ends after the pull is gone (its screen closed) flips nothing.
//
// Threads: the main thread.
#include <cstdint>
#include <memory>

#include "gfx/Geometry.h"

class DrawAddMarkView;
class XRReadingView;
namespace ui {
class View;
}

class BookmarkPull {
 public:
  // How far the pull must reach to add or remove the mark.
  static constexpr double kThreshold = 88;
  // A pull this far or farther (or not down at all) moves nothing.
  static constexpr double kLimit = 420;
  // The strip's height; it waits this far above the screen.
  static constexpr double kStripHeight = 44;

  class Host {
   public:
    virtual ~Host() = default;
    // The strip above the pages and the ribbon at the screen's top right.
    virtual std::shared_ptr<DrawAddMarkView> pullStrip() = 0;
    virtual std::shared_ptr<ui::View> markRibbon() = 0;
    // The ribbon fades in or out.
    virtual void showMarkRibbon(bool shown) = 0;
    // The shown page's bookmark is stored, or the bookmark of an index removed.
    virtual void addMark() = 0;
    virtual void removeMark(int64_t index) = 0;
  };

  explicit BookmarkPull(Host& host) : host_(host) {}
  BookmarkPull(const BookmarkPull&) = delete;
  BookmarkPull& operator=(const BookmarkPull&) = delete;

  // The finger is `dy` points below where it went down on `page`, in a screen `width` wide.
  void moved(const std::shared_ptr<XRReadingView>& page, double width, double dy);
  // The finger left `dy` points below where it went down: the page, the strip and the ribbon
  // go back, and past the threshold the page's mark flips.
  void ended(const std::shared_ptr<XRReadingView>& page, const gfx::Size& screen, double dy);

 private:
  Host& host_;
  // The release's completion asks the host only while this lives.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
