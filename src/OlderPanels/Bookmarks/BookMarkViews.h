#pragma once
// Small views of the bookmark area that no screen builds (kept for a screen that wants them):
// a plain table cell, the side panel's handle strip and a table that hands leftward drags to
// a delegate. Main thread only.
#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

// A table cell that adds nothing to the default cell.
class JWBookMarkLogoCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
};

// A vertical handle strip 23 points wide: the handle picture behind an arrow that points
// right, or left once turned.
class BookMarkNavbarView : public ui::View {
 public:
  static constexpr double kWidth = 23;
  static constexpr double kArrowTurnSeconds = 0.2;
  static constexpr const char* kHandleImage = "nav_pane_handle";
  static constexpr const char* kArrowRight = "nav_pane_handle_arrow_right.png";
  static constexpr const char* kArrowLeft = "nav_pane_handle_arrow_left.png";

  static std::shared_ptr<BookMarkNavbarView> create(const gfx::Rect& frame);
  explicit BookMarkNavbarView(const gfx::Rect& frame);

  // YES: the arrow points left; NO: right.
  void rotateArrow(bool left);
  bool arrowPointsLeft() const { return arrowLeft_; }
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& backgroundView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& arrowView() const { return arrowView_; }

 private:
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ImageView> arrowView_;
  bool arrowLeft_ = false;
};

class BookMarkTableView;

// What a BookMarkTableView tells about a drag it captured (each optional).
class TouchTabelViewDelegate {
 public:
  virtual ~TouchTabelViewDelegate() = default;
  virtual void tableViewTouchesBegan(BookMarkTableView& /*table*/, const ui::TouchSet& /*touches*/,
                                     const ui::Event& /*event*/) {}
  virtual void tableViewTouchesMoved(BookMarkTableView& /*table*/, const ui::TouchSet& /*touches*/,
                                     const ui::Event& /*event*/) {}
  // False: the delegate does not take the end (the table then keeps scrolling off).
  virtual bool respondsToTouchesEnd() const { return false; }
  virtual void tableViewTouchesEnd(BookMarkTableView& /*table*/, const ui::TouchSet& /*touches*/,
                                   const ui::Event& /*event*/) {}
};

// A clear table that tells a leftward drag from a scroll: the first move of a touch decides.
// A leftward drag (at least as far across as up or down) is captured: scrolling goes off,
// the table's own handling of the touch is cancelled and the moves and the end go to the
// `touchDelegate`. Anything else is a scroll, handled by the table as usual.
class BookMarkTableView : public ui::TableView {
 public:
  enum MoveType { kUndecided = 1, kCaptured = 2, kScroll = 3 };

  static std::shared_ptr<BookMarkTableView> create(const gfx::Rect& frame);
  explicit BookMarkTableView(const gfx::Rect& frame);

  // Whether a move from `from` to `to` is a leftward drag.
  static bool isMoveLeft(gfx::Point from, gfx::Point to);

  void setTouchDelegate(std::weak_ptr<TouchTabelViewDelegate> delegate) { touchDelegate_ = std::move(delegate); }
  gfx::Point touchDownPoint() const { return touchDownPoint_; }
  int moveType() const { return moveType_; }

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void didMoveToSuperview() override;

 protected:
  // A leftward drag is not a scroll: the table's pan stands aside and the touch stays here.
  bool panShouldBegin(ui::PanGestureRecognizer& pan) override;

 private:
  gfx::Point touchDownPoint_{0, 0};
  int moveType_ = kUndecided;
  std::weak_ptr<TouchTabelViewDelegate> touchDelegate_;
};
