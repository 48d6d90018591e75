/*
 * Drives the welcome tutorial and serves as its own pager's data source and delegate. loadView
 * makes a screen-sized pager, and setDataSource builds all five pages at once through
 * tutoriaViewPageAtIndex. Only the last page gets this controller as its delegate, so only its
 * button reaches exitTutoria. exitTutoria pops when the tutorial was opened from the settings and
 * otherwise hands the exit to the delegate.
 */
#include "Shell/TutoriaViewController.h"

#include "Shell/TutoriaPageView.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"

void TutoriaViewController::loadView() {
  ui::ViewController::loadView();
  // The pager keeps its data source and delegate weakly, so it needs this controller's shared
  // pointer; the pager itself is owned through setView.
  auto self = std::static_pointer_cast<TutoriaViewController>(sharedController());
  auto pager = TutoriaView::create({0, 0, mainScreenWidth(), mainScreenHeight()});
  tutoriaView_ = pager;
  // Builds every page now, each the size of the view made above.
  pager->setDataSource(self);
  pager->setDelegate(self);
  setView(pager);
  setWantsFullScreenLayout(true);
}

void TutoriaViewController::viewWillAppear(bool) {
  ui::StatusBar::shared().setHidden(true);
  // The navigation bar is touched only when the controller was pushed.
  if (bPush_)
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void TutoriaViewController::viewWillDisappear(bool) {
  ui::StatusBar::shared().setHidden(false);
  if (bPush_)
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void TutoriaViewController::exitTutoria() {
  // A tutorial opened from the settings pops itself, and the delegate is not told.
  if (bSetting_) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  if (auto d = delegate_.lock()) d->exitTutoriaClick(*this);
}

std::shared_ptr<TutoriaPageView> TutoriaViewController::tutoriaViewPageAtIndex(TutoriaView&, int64_t index) {
  // An index outside 0..4 gets a page with no picture that keeps the default haveButton value.
  auto page = TutoriaPageView::create(view()->bounds());
  if (index >= 0 && index < kPageCount) {
    const bool last = index == kPageCount - 1;
    page->setHaveButton(last);
    if (last) page->setDelegate(std::static_pointer_cast<TutoriaViewController>(sharedController()));
    page->setImage(UIImageEx::imageNamed(pageImageName(index)), {0, 0}, 0);
  }
  page->requestLayout();
  return page;
}

std::string TutoriaViewController::pageImageName(int64_t index) {
  if (index < 0 || index >= kPageCount) return {};
  const int32_t resolution = UIDeviceResolutions::currentResolution();
  // Classes 1 and 2 add "_480h", classes 4 and 5 add "_pad", and others add nothing. Index 0 on
  // class 4 gives "hzv_wecome_page1_pad".
  const char* form = resolution == 1 || resolution == 2 ? "_480h" : resolution == 4 || resolution == 5 ? "_pad" : "";
  return std::string(kPageImages[index]) + form;
}

// Every page is the size of the main screen's bounds.
std::optional<gfx::Size> TutoriaViewController::sizeOfPage() { return ui::Screen::main().bounds().size; }
