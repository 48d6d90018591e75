#pragma once
// A page view controller that turns its pages with a page curl: the page is bent over a
// cylinder that follows the finger, its back shows on the fold, and a shadow falls under
// the fold and on the page below. Pages are view controllers; the spine is the left edge
// and pages turn horizontally. Main thread only.
//
// How a client uses it:
//   auto pages = PageViewController::create();
//   pages->setDataSource(model);          // held weakly: keep the data source alive
//   pages->setDelegate(self);             // held weakly
//   pages->setDoubleSided(true);
//   pages->view()->setFrame(bounds);
//   parent->addChildViewController(pages);
//   parent->view()->addSubview(pages->view());
//   pages->setViewControllers({first}, PageViewNavigationDirection::Forward, false);
//
// Turns: a drag to the left turns forward (to the next page), a drag to the right turns
// back; a tap in the outer quarter of the width turns forward (right) or back (left); a
// tap elsewhere is left to the views behind (this controller's tap fails there). On
// release the page completes its turn when it is past the middle or was flicked, else it
// springs back; both run on the run loop at the display's frame rate.
//
// The data source is asked only when a turn starts, never ahead. Double-sided, a turn asks
// twice: first for the back of the turning page (after or before the shown page), then for
// the page that follows that back (after or before the back). Single-sided, it asks once
// for the neighbour and the back of the turning page shows the page itself through the
// paper. A null answer refuses the turn (nothing moves). While a turn runs (the finger
// down or the page animating) further drags and taps start nothing and ask nothing.
// The turning page's back is shown as the back controller's view draws it, seen from
// behind the turned page, lightened like the back of paper; a client that wants the page
// shown through (mirrored) supplies a view that draws the page mirrored.
//
// When a gesture-driven turn ends the delegate hears didFinishAnimating once: completed
// true with the new page shown, or false after a spring back with nothing changed; the
// previous controllers are the ones shown before the turn. Switching the touch handling
// off: the view's user interaction (setUserInteractionEnabled(false)) or the recognizers
// of gestureRecognizers(); a turn that runs goes on to its end.
#include <functional>
#include <memory>
#include <vector>

#include "ui/ViewController.h"

namespace ui {

class GestureRecognizer;
class PageViewController;

enum class PageViewNavigationDirection { Forward, Reverse };
// Where the spine is (the values the system gives them). Only Min (the left edge) is
// drawn; another answer is taken as Min.
enum class PageViewSpineLocation { None = 0, Min = 1, Mid = 2, Max = 3 };

class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  // The page before / after `viewController`, or null for none (which refuses the turn).
  virtual std::shared_ptr<ViewController> pageViewControllerViewControllerBeforeViewController(
      PageViewController& pageViewController, ViewController& viewController) = 0;
  virtual std::shared_ptr<ViewController> pageViewControllerViewControllerAfterViewController(
      PageViewController& pageViewController, ViewController& viewController) = 0;
};

class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  // A turn made by a drag or a tap has ended. `finished`: the animation ran to its end
  // (false when the turn was cut short by setViewControllers or the view leaving).
  virtual void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
      PageViewController& /*pageViewController*/, bool /*finished*/,
      const std::vector<std::shared_ptr<ViewController>>& /*previousViewControllers*/, bool /*completed*/) {}
  // Asked when the view is loaded, with the status bar's orientation (1 portrait).
  virtual PageViewSpineLocation pageViewControllerSpineLocationForInterfaceOrientation(
      PageViewController& /*pageViewController*/, int /*orientation*/) {
    return PageViewSpineLocation::Min;
  }
};

class PageViewController : public ViewController {
 public:
  // A tap this close to the left or right edge (a fraction of the width) turns a page.
  static constexpr double kEdgeTapFraction = 0.25;
  // Seconds of a turn started by a tap (or by setViewControllers, animated).
  static constexpr double kTurnDuration = 0.4;

  static std::shared_ptr<PageViewController> create(PageViewSpineLocation spine = PageViewSpineLocation::Min);
  PageViewController();
  ~PageViewController() override;

  void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }

  bool isDoubleSided() const { return doubleSided_; }
  void setDoubleSided(bool doubleSided) { doubleSided_ = doubleSided; }
  PageViewSpineLocation spineLocation() const { return spine_; }

  // The shown page (one controller), empty before the first setViewControllers.
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return shown_; }
  // Shows controllers[0] (null entries are dropped; an empty list is refused, logged). When
  // animated, on screen and a page is shown, the shown page curls away (Forward) or the new
  // page curls in over it (Reverse); controllers[1], when given, is the back of the turning
  // page. A running turn is cut short first (its delegate call has finished = false).
  // `completion` runs once, on a later turn, with finished true unless cut short.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                          PageViewNavigationDirection direction, bool animated,
                          std::function<void(bool finished)> completion = {});

  // The pan and tap recognizers that turn pages (on this controller's view).
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers();
  // True while a turn runs (finger down on a turning page, or its animation).
  bool isTurning() const;

  void loadView() override;
  // Gives back the memory kept for drawing turns (unless one runs).
  void didReceiveMemoryWarning() override;

  struct Turn;
  struct Impl;

 private:
  friend struct Impl;
  std::weak_ptr<PageViewControllerDataSource> dataSource_;
  std::weak_ptr<PageViewControllerDelegate> delegate_;
  std::vector<std::shared_ptr<ViewController>> shown_;
  PageViewSpineLocation spine_ = PageViewSpineLocation::Min;
  bool doubleSided_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
