#pragma once
// The curl mode's data source: one page controller for each page of the three-page ring
// (slot 0 previous, 1 current, 2 next). A turn asks twice: for the back of the shown page
// (its mirrored picture) and then for the neighbour; handing out a neighbour closes the
// model for 0.4 s, so a second curl started within that time gets no page. At the book's
// ends it posts "firstPageNoti" or "lastPageNoti". Main thread only.
#include <array>
#include <memory>
#include <string>

#include "Reader/XRReadingPageViewController.h"
#include "Reader/XRReadingView.h"
#include "base/RunLoop.h"
#include "ui/PageViewController.h"

class XRPageModel : public ui::PageViewControllerDataSource, public std::enable_shared_from_this<XRPageModel> {
 public:
  // How long after handing out a neighbour no page is handed out.
  static constexpr double kAnimationGuard = 0.4;

  XRPageModel() = default;
  ~XRPageModel() override;

  // Wraps the view (none for null) and shifts the slots: 2 after a forward turn (previous ←
  // current ← next ← new), 0 after a backward turn (next ← current ← previous ← new).
  void addPageVCWithView(const std::shared_ptr<XRReadingView>& view, int64_t type);
  // Puts a new page controller for the view into slot 0, 1 or 2.
  void setPageVCWithView(const std::shared_ptr<XRReadingView>& view, int64_t type);
  // The page controller in slot 0, 1 or 2; none for another value.
  std::shared_ptr<XRReadingPageViewController> pageVCWithType(int64_t type) const;
  void clearPageVC();
  // Passes the time text to every page.
  void updatePageViewTime(const std::string& time);
  void animationFinished();

  std::shared_ptr<ui::ViewController> pageViewControllerViewControllerBeforeViewController(
      ui::PageViewController& pageViewController, ui::ViewController& viewController) override;
  std::shared_ptr<ui::ViewController> pageViewControllerViewControllerAfterViewController(
      ui::PageViewController& pageViewController, ui::ViewController& viewController) override;

  bool bLastNext() const { return bLastNext_; }
  void setBLastNext(bool on) { bLastNext_ = on; }
  bool bAnimating() const { return bAnimating_; }
  void setBAnimating(bool on) { bAnimating_ = on; }

 private:
  std::shared_ptr<ui::ViewController> neighbour(ui::ViewController& asked, bool after);

  // Slots 0 previous, 1 current, 2 next.
  std::array<std::shared_ptr<XRReadingPageViewController>, 3> slots_;
  bool bAnimating_ = false;
  std::shared_ptr<base::Timer> aniTimer_;
  bool bLastNext_ = false;
};
