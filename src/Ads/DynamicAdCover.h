#pragma once
// The cover of a shelf's dynamic house-ad tile: it turns through the dynamic ad's images, one
// a second, showing each one the image cache holds (one not cached yet is skipped but counted).
// It asks the image loader for the images when it starts, reads the addresses again when it
// started without them, and stops for good while a book is read or when the ad has no images.
//
// The three shelf tiles each hold one. The timer holds neither the tile nor its cover view, and
// ends with this object; a reused tile stops it (reset) before it shows another entry.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Image.h"

namespace base {
class Timer;
}
namespace ui {
class ImageView;
}

class DynamicAdCover {
 public:
  static constexpr double kInterval = 1.0;

  DynamicAdCover();
  ~DynamicAdCover();
  DynamicAdCover(const DynamicAdCover&) = delete;
  DynamicAdCover& operator=(const DynamicAdCover&) = delete;

  // Reads the dynamic ad's image addresses, has them loaded and turns `cover` through them.
  // The turn goes on from where an earlier one stopped.
  void start(const std::weak_ptr<ui::ImageView>& cover);
  void stop();
  // Stops and forgets the addresses.
  void reset();
  // One step of the turn (what the timer does each second).
  void step();

  bool isRunning() const;
  // The addresses read at the start, if any.
  const std::optional<std::vector<std::string>>& urls() const;
  // The cached image of the first address; empty without one.
  gfx::Image firstImage() const;
  // The index of the next image shown.
  int64_t nextIndex() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};
