#pragma once
// The contents and bookmark side panel of the reading screen. Its mode also gates the
// reader's touches: 1 hidden (menu closed), 2 shrunk (menu open), 3 full (open over the page).
#include <cstdint>
#include <memory>

#include "ui/View.h"

class JWBookMarkView;

// What the side panel tells the reading screen.
class JWBookMarkViewDelegate {
 public:
  virtual ~JWBookMarkViewDelegate() = default;
};

enum JWBookMarkViewMode : int64_t { JWBookMarkViewHidden = 1, JWBookMarkViewShrunk = 2, JWBookMarkViewFull = 3 };

class JWBookMarkView : public ui::View {
 public:
  explicit JWBookMarkView(const gfx::Rect& frame) : ui::View(frame) {}

  void setDelegate(std::weak_ptr<JWBookMarkViewDelegate> delegate) { delegate_ = std::move(delegate); }
  int64_t bookMarkViewMode() const { return mode_; }
  void setBookMarkViewMode(int64_t mode) { mode_ = mode; }
  // Shows (or hides) the button that stands in for missing contents.
  void showNoTitleButton(bool show) { noTitleButton_ = show; }
  bool noTitleButtonShown() const { return noTitleButton_; }
  // Reads the contents and bookmarks again.
  void reloadData() { ++reloads_; }
  int64_t reloadCount() const { return reloads_; }
  void doAnimationToFull(bool full) { setBookMarkViewMode(full ? JWBookMarkViewFull : JWBookMarkViewShrunk); }

 private:
  std::weak_ptr<JWBookMarkViewDelegate> delegate_;
  int64_t mode_ = JWBookMarkViewHidden;
  bool noTitleButton_ = false;
  int64_t reloads_ = 0;
};
