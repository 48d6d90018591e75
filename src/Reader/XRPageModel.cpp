/*
 * Keeps three page controllers in slots and answers the curl controller's before and after
 * questions from them. A question about a shown page gets a fresh mirrored back. Any other
 * question gets slot 0 or 2, records the direction, posts the end-of-book notice when that slot is
 * empty, and sets bAnimating_ until a one-shot timer clears it. The owner keeps the slots in step
 * with turns through addPageVCWithView and setPageVCWithView.
 */
#include "Reader/XRPageModel.h"

#include "Reader/XRReadingPageBackViewController.h"
#include "base/Notifications.h"
#include "Utilites/NotificationNames.h"

namespace {

// A null view leaves the slot empty, which neighbour reads as the end of the book.
std::shared_ptr<XRReadingPageViewController> wrap(const std::shared_ptr<XRReadingView>& view) {
  return view ? std::make_shared<XRReadingPageViewController>(view) : nullptr;
}

}  // namespace

XRPageModel::~XRPageModel() {
  // The timer is stopped first so it cannot fire after the model is gone.
  if (aniTimer_) aniTimer_->invalidate();
  clearPageVC();
}

void XRPageModel::addPageVCWithView(const std::shared_ptr<XRReadingView>& view, int64_t type) {
  if (type == 2) {
    // The moves go in this order so each slot is handed on before it is refilled.
    slots_[0] = std::move(slots_[1]);
    slots_[1] = std::move(slots_[2]);
    slots_[2] = wrap(view);
  } else if (type == 0) {
    slots_[2] = std::move(slots_[1]);
    slots_[1] = std::move(slots_[0]);
    slots_[0] = wrap(view);
  }
}

void XRPageModel::setPageVCWithView(const std::shared_ptr<XRReadingView>& view, int64_t type) {
  if (type < 0 || type > 2) return;
  slots_[static_cast<size_t>(type)] = wrap(view);
}

std::shared_ptr<XRReadingPageViewController> XRPageModel::pageVCWithType(int64_t type) const {
  if (type < 0 || type > 2) return nullptr;
  return slots_[static_cast<size_t>(type)];
}

void XRPageModel::clearPageVC() {
  for (auto& slot : slots_) slot.reset();
}

void XRPageModel::updatePageViewTime(const std::string& time) {
  for (const auto& slot : slots_) {
    if (slot && slot->contentView()) slot->contentView()->setCurTime(time);
  }
}

void XRPageModel::animationFinished() {
  aniTimer_.reset();
  bAnimating_ = false;
}

std::shared_ptr<ui::ViewController> XRPageModel::pageViewControllerViewControllerBeforeViewController(
    ui::PageViewController&, ui::ViewController& viewController) {
  return neighbour(viewController, false);
}

std::shared_ptr<ui::ViewController> XRPageModel::pageViewControllerViewControllerAfterViewController(
    ui::PageViewController&, ui::ViewController& viewController) {
  return neighbour(viewController, true);
}

std::shared_ptr<ui::ViewController> XRPageModel::neighbour(ui::ViewController& asked, bool after) {
  if (bAnimating_) return nullptr;
  // The first question of a turn is about the shown page: its back is its own mirror picture.
  if (dynamic_cast<XRReadingPageViewController*>(&asked)) {
    auto back = std::make_shared<XRReadingPageBackViewController>();
    back->updateWithViewController(asked);
    return back;
  }
  bLastNext_ = after;
  auto page = slots_[after ? 2 : 0];
  if (!page) base::NotificationCenter::defaultCenter().post(after ? notify::kLastPage : notify::kFirstPage);
  // The timer holds only a weak pointer, so it neither keeps the model alive nor calls into a
  // destroyed one; weak_from_this needs a shared_ptr to own the model.
  std::weak_ptr<XRPageModel> weak = weak_from_this();
  // An earlier guard timer is stopped so only the latest one ends the guard.
  if (aniTimer_) aniTimer_->invalidate();
  aniTimer_ = base::Timer::scheduled(kAnimationGuard, false, [weak](base::Timer&) {
    if (auto me = weak.lock()) me->animationFinished();
  });
  bAnimating_ = true;
  return page;
}
