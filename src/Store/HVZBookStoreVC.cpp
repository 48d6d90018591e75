/*
 * Fills the store tab when its view loads, choosing by ToolUtility::bAppstoreOnline(). When that
 * is true, a TNNavTabBarController holds a rankings page and a categories page. Otherwise a single
 * HVZSearchListVC showing the ranking kReviewRankingId is embedded as a child controller. On both
 * paths the pages get nav_ as locked at that moment, so their pushes go to that navigation
 * controller.
 */
#include "Store/HVZBookStoreVC.h"

#include "Store/HVZBookStoreCategorysVC.h"
#include "Store/HVZBookStoreRanksVC.h"
#include "Store/HVZSearchListVC.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/PageLook.h"

void HVZBookStoreVC::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::white());
  const double w = mainScreenWidth();
  const double h = mainScreenHeight();
  // This controller becomes the owner and delegate of the tab container.
  auto self = std::static_pointer_cast<HVZBookStoreVC>(sharedController());
  // The tab's content lies under the navigation bar and above the 49-point tab bar.
  if (ToolUtility::bAppstoreOnline()) {
    auto ranks = std::make_shared<HVZBookStoreRanksVC>();
    auto categories = std::make_shared<HVZBookStoreCategorysVC>();
    ranks->setNavController(nav_.lock());
    categories->setNavController(nav_.lock());
    ranks->setTitle("排行");
    categories->setTitle("分类");
    tnNav_ = TNNavTabBarController::create({ranks, categories}, self, {0, kPageTopBars, w, h - kPageTopBars - 49});
    tnNav_->setDelegate(self);
    tnNav_->setNavTabBarColor(gfx::Color::white());
    return;
  }
  listVC_ = std::make_shared<HVZSearchListVC>();
  listVC_->setRankId(kReviewRankingId);
  listVC_->setNavController(nav_.lock());
  // The child is added before its view and told afterwards, in the order view-controller
  // containment requires.
  addChildViewController(listVC_);
  auto list = listVC_->view();
  list->setFrame({0, kPageTopBars, w, h - 49 - kPageTopBars});
  v->addSubview(list);
  listVC_->didMoveToParentViewController(this);
}
