/*
 * Drives the switch between shelf and store. loadView builds the shelf stack and its bar buttons,
 * and the store stack is built on the first switch, behind the shelf. changeFrontView records the
 * side in front in _bShelf, sets the drawer gesture and flips the root by swapping its first and
 * last subviews. Notification handlers registered in viewDidLoad lead into it, the badge and the
 * edit-mode fades. checkEvaluate keeps its schedule in user defaults.
 */
#include "Drawer/RootViewController.h"

#include "Ads/XRPointsManager.h"
#include "Drawer/DrawerLook.h"
#include "Drawer/DrawerPages.h"
#include "Drawer/SettingViewController.h"
#include "Store/JWDownloader.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/AppServices.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"
#include "ui/NavigationBar.h"
#include "ui/Transition.h"
#include "Utilites/NotificationNames.h"

namespace {

// Wall-clock time of the first check or of the last "later" answer; the prompt waits
// kRatePromptInterval from it.
constexpr const char* kEvaluateCheckDate = "evaluateCheckDate";

}  // namespace

// ------------------------------------------------------------------------------ badge

std::shared_ptr<XRDownNumView> XRDownNumView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRDownNumView>(frame);
  view->setImage(UIImageEx::imageNamed("downloadNum").resizable({4, 4, 4, 4}));
  view->setContentMode(ui::ContentMode::ScaleAspectFit);
  view->_numLabel = std::make_shared<ui::Label>(gfx::Rect{5, 4, 14, 14});
  auto& label = *view->_numLabel;
  label.setBackgroundColor(gfx::Color::clear());
  label.setFont(gfx::Font::systemFont(13));
  label.setTextAlignment(gfx::TextAlignment::Center);
  label.setTextColor(gfx::Color::white());
  label.setAdjustsFontSizeToFitWidth(true);
  view->addSubview(view->_numLabel);
  return view;
}

void XRDownNumView::updateDownNum(int64_t count) {
  _numLabel->setText(std::to_string(count));
  _numLabel->setNeedsDisplay();
}

// ------------------------------------------------------------------------------ root

RootViewController::~RootViewController() = default;

std::shared_ptr<ui::Button> RootViewController::makeBarButton(const char* image, double barWidth, bool right) {
  // A right-hand button sits at the bar's right edge: a 320-wide bar puts it at x 276, and the
  // flexible left margin keeps it there when the bar widens.
  auto button = std::make_shared<ui::Button>(gfx::Rect{right ? barWidth - 44 : 0, 0, 44, 44});
  auto picture = UIImageEx::imageNamed(image);
  button->setImage(picture);
  button->setImage(picture, ui::ControlStateHighlighted);
  button->setImageEdgeInsets({7, 7, 7, 7});
  if (right) button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  button->setAccessibilityLabel(image);
  return button;
}

void RootViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(gfx::Color::black());

  _shelfNavController = MCNavigationController::create(DrawerPages::shelf());
  _shelfNavController->setCanDragBack(false);
  _shelfNavController->setShowDragAnimation(false);
  addChildViewController(_shelfNavController);
  auto shelfView = _shelfNavController->view();
  shelfView->setFrame(root->bounds());
  shelfView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  _shelfNavController->setWantsFullScreenLayout(true);
  auto bar = _shelfNavController->navigationBar();
  setPageNavBarBackground(*bar, kDrawerNavBar);
  const double barWidth = root->bounds().width();

  // Button actions hold the controller weakly, so a tap after it is gone does nothing.
  std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(sharedController());
  _storeBtn = makeBarButton("shucheng_n", barWidth, true);
  _storeBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& c, const ui::Event*) {
    if (auto self = weak.lock()) self->changeFrontView(&c);
  });
  bar->addSubview(_storeBtn);
  _leftBtn = makeBarButton("more_btn_n", barWidth, false);
  _leftBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->leftDrawerButtonPress();
  });
  bar->addSubview(_leftBtn);
  root->insertSubview(shelfView, 0);

  // For a 320-wide bar the badge sits at x 296, over the top right of the bar's right button; it
  // starts hidden, and buildStoreStack puts it on the store's bar.
  _numView = XRDownNumView::create(gfx::Rect{barWidth - 24, 4, 24, 24});
  _numView->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  _numView->setHidden(true);
}

void RootViewController::viewDidLoad() {
  std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(sharedController());
  auto& center = base::NotificationCenter::defaultCenter();
  // Each observation is kept in observations_ as long as the controller; the callback holds the
  // controller weakly and calls the handler through the member pointer.
  auto observe = [&](const char* name, void (RootViewController::*handler)()) {
    observations_.push_back(center.addObserver(name, nullptr, [weak, handler](const base::Notification&) {
      if (auto self = weak.lock()) ((*self).*handler)();
    }));
  };
  observe(notify::kDownloadStateChanged, &RootViewController::DownloadStateChanged);
  observe(notify::kOutFileURL, &RootViewController::receiveOutFile);
  observe(notify::kBookShelfEditBegin, &RootViewController::bookShelfBegin);
  observe(notify::kEnterShelfEditMode, &RootViewController::enterShelfEdit);
  observe(notify::kExitShelfEditMode, &RootViewController::exitShelfEdit);
  observe(notify::kGotoBookStoreAction, &RootViewController::gotoBookStoreAction);
  // "bookShelfEditDoneNotification" and "enterReading" change nothing here.
}

bool RootViewController::bSupportBookStore() const { return ToolUtility::bAppstoreOnline(); }

void RootViewController::buildStoreStack() {
  auto root = view();
  // bSupportBookStore is read only here, and this runs once, so the store page chosen at the first
  // switch stays.
  _storeNavController = MCNavigationController::create(DrawerPages::store(bSupportBookStore()));
  _storeNavController->setCanDragBack(true);
  _storeNavController->setShowDragAnimation(true);
  addChildViewController(_storeNavController);
  auto storeView = _storeNavController->view();
  storeView->setFrame(root->bounds());
  storeView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  _storeNavController->setWantsFullScreenLayout(true);
  auto bar = _storeNavController->navigationBar();
  setPageNavBarBackground(*bar, kDrawerNavBar);
  if (!_shelfBtn) {
    _shelfBtn = makeBarButton("bookshelf_n", root->bounds().width(), true);
    std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(sharedController());
    _shelfBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& c, const ui::Event*) {
      if (auto self = weak.lock()) self->changeFrontView(&c);
    });
  }
  bar->addSubview(_shelfBtn);
  // The store goes directly under the shelf, so the shelf stays in front until the flip swaps
  // them.
  root->insertSubviewBelow(storeView, _shelfNavController->view().get());
  // Added after the shelf button, so the badge is drawn over it.
  bar->addSubview(_numView);
}

void RootViewController::changeFrontView(const ui::View* sender) {
  // Only the shelf button brings the shelf back with the drawer gesture on and a store-dismiss
  // post; any other sender, null included, takes the store branch.
  if (sender && sender == _shelfBtn.get()) {
    setDrawerGesture(true);
    base::NotificationCenter::defaultCenter().post(notify::kBookStoreDismiss);
    _bShelf = true;
  } else {
    setDrawerGesture(false);
    _bShelf = false;
  }
  if (!_storeNavController) buildStoreStack();
  auto root = view();
  std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(sharedController());
  ui::transitionWithView(
      root, kFlipSeconds, ui::TransitionKind::FlipFromLeft, ui::AnimationCurve::EaseInOut,
      [root] {
        // When the two stacks are the root's only subviews, [store, shelf] becomes [shelf, store]:
        // the store comes forward, and the shelf, captured as last before that move, goes to the
        // back. Fewer than two subviews leave nothing to swap.
        auto subs = root->subviews();
        if (subs.size() < 2) return;
        auto first = subs.front(), last = subs.back();
        root->bringSubviewToFront(first.get());
        root->sendSubviewToBack(last.get());
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->changeFontViewDidStoped();
      });
  svc::Analytics::event("bookStore");
}

void RootViewController::changeFontViewDidStoped() { view()->setUserInteractionEnabled(true); }

void RootViewController::receiveOutFile() {
  // Acts only with the store in front. The null sender takes the store branch, leaving the drawer
  // gesture off and clearing _bShelf, while the flip brings the shelf forward; the next line then
  // records the shelf as in front.
  if (_bShelf) return;
  changeFrontView(nullptr);
  _bShelf = true;
}

void RootViewController::gotoBookStoreAction() {
  // The empty shelf's store button: as the store button does; nothing with the store in front.
  if (!_bShelf) return;
  changeFrontView(_storeBtn.get());
}

void RootViewController::bookShelfBegin() { setDrawerGesture(false); }

void RootViewController::DownloadStateChanged() {
  // The badge follows the downloader's request count: 0 hides it, 3 shows "3".
  _downloadingBookNum = int64_t(JWDownloader::donwloader().numberOfRequests());
  if (_downloadingBookNum < 1) {
    _numView->setHidden(true);
  } else {
    _numView->setHidden(false);
    _numView->updateDownNum(_downloadingBookNum);
  }
}

void RootViewController::setEditNavBtnMode(bool editing) {
  // The buttons are copied into the animation so they outlive it; the shelf button and the badge
  // are not faded.
  auto left = _leftBtn, store = _storeBtn;
  ui::View::animate(0.3, [left, store, editing] {
    left->setAlpha(editing ? 0 : 1);
    store->setAlpha(editing ? 0 : 1);
  });
}

void RootViewController::hideShelfBtn() {
  // Does nothing before the first switch, because the shelf button is made in buildStoreStack.
  if (_shelfBtn) _shelfBtn->setAlpha(0);
}

void RootViewController::showShelfBtn() {
  if (_shelfBtn) _shelfBtn->setAlpha(1);
}

void RootViewController::leftDrawerButtonPress() {
  auto nav = MCNavigationController::create(std::make_shared<SettingViewController>());
  nav->setCanDragBack(true);
  nav->setShowDragAnimation(true);
  auto services = AppServices::current();
  std::shared_ptr<ui::ViewController> container = services ? services->mmController() : nullptr;
  // Presented from the services' mm controller when there is one, else from the parent, else from
  // this controller.
  if (!container) container = parentViewController() ? parentViewController() : sharedController();
  container->presentViewController(nav, true);
}

void RootViewController::checkEvaluate() {
  auto services = AppServices::current();
  auto& defaults = base::UserDefaults::standard();
  // Never prompts on a first install or once the user has agreed; the settings page's rate row
  // sets the same key.
  if ((services && services->bFirstInstall()) || defaults.boolForKey(kHaveEvaluateChecked)) return;
  const double now = base::Clock::wallNow();
  auto since = defaults.dateForKey(kEvaluateCheckDate);
  // The first eligible call only records the date, so the prompt can come no sooner than a later
  // call past the interval.
  if (!since) {
    defaults.setDate(kEvaluateCheckDate, now);
    return;
  }
  // With the date recorded at t, a call at t + 200000 s returns here, and one at t + 259200 s or
  // later shows the prompt.
  if (now - *since < kRatePromptInterval) return;
  const std::string name = appDisplayName();
  auto alert = std::make_shared<ui::AlertView>(
      name, textutil::formatted(base::Bundle::localizedString("Evaluate Message"), name), "下次吧",
      std::vector<std::string>{"好的"});
  // Declining restarts the three-day wait from now. Agreeing opens the review page, sets
  // kHaveEvaluateChecked so the prompt never returns, and rewards the evaluation points.
  alert->cancelAction = [] { base::UserDefaults::standard().setDate(kEvaluateCheckDate, base::Clock::wallNow()); };
  alert->otherAction = [](int) {
    ui::Application::shared().openURL(XRBookDetailViewController::reviewURL());
    base::UserDefaults::standard().setBool(kHaveEvaluateChecked, true);
    auto& points = XRPointsManager::shareManager();
    points.rewardPoints(uint64_t(points.evaluatePoint()));
  };
  alert->show();
}
