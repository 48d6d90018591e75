/*
 * Holds the horizontal tutorial pager. create runs init after make_shared, so the view can
 * register itself as the scroll view's delegate. setDataSource reads the page count and page size,
 * adds any background view, sizes the scroll content and builds every page through
 * updateScrollView. While scrolling, scrollViewDidScroll works out which page is centred, stores
 * it and reports it to the delegate.
 */
#include "Shell/TutoriaView.h"

#include <algorithm>
#include <cmath>

#include "Shell/TutoriaPageView.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "base/Log.h"

std::shared_ptr<TutoriaView> TutoriaView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<TutoriaView>(frame);
  v->init();
  return v;
}

TutoriaView::TutoriaView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::white());
  themeBGView_ = std::make_shared<ui::View>(gfx::Rect());
  themeBGView_->setBackgroundColor(UIColorManage::getThemeColor());
  scrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect());
  // The content stays zero-sized, so the pager cannot scroll until a data source gives it pages.
  scrollView_->setContentSize({0, 0});
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setAlwaysBounceHorizontal(false);
  scrollView_->setBackgroundColor(gfx::Color::clear());
}

void TutoriaView::init() {
  addSubview(themeBGView_);
  addSubview(scrollView_);
  scrollView_->setDelegate(std::static_pointer_cast<TutoriaView>(shared()));
}

void TutoriaView::setDataSource(const std::shared_ptr<TutoriaViewDataSource>& dataSource) {
  // A null data source is ignored and any earlier one is kept.
  if (!dataSource) return;
  dataSource_ = dataSource;
  auto count = dataSource->numberOfPages();
  // Without a count the method logs and stops. The data source is already stored, but no pages are
  // built.
  if (!count) {
    base::logError("should impliment numberOfPages function");
    return;
  }
  // A negative count becomes 0 pages.
  pageNum_ = std::max<int64_t>(*count, 0);
  auto size = dataSource->sizeOfPage();
  if (!size) {
    base::logError("should impliment sizeOfPage function");
    return;
  }
  pageSize_ = *size;
  if (auto back = dataSource->backGroundView()) {
    haveBackView_ = true;
    back->setFrame(bounds());
    // Index 0 puts the background beneath the theme band and the scroll view.
    insertSubview(back, 0);
  }
  // The content is one view width per page: a width of 320 with 5 pages gives 1600.
  scrollView_->setContentSize({frame().width() * static_cast<double>(pageNum_), pageSize_.height});
  updateScrollView();
}

void TutoriaView::updateScrollView() {
  // The old pages are removed first, so calling this again does not stack pages.
  for (const auto& page : pages_) page->removeFromSuperview();
  pages_.clear();
  auto source = dataSource_.lock();
  if (!source) return;
  const double w = frame().width();
  for (int64_t i = 0; i < pageNum_; ++i) {
    auto page = source->tutoriaViewPageAtIndex(*this, i);
    // A null page is skipped. Its slot stays empty, and later pages keep their positions by index.
    if (!page) continue;
    // Each page is centred in its own view-wide slot. With w 320 and a page width of 300, page 2
    // starts at x 640 + 10 = 650.
    page->setFrame({static_cast<double>(i) * w + (w - pageSize_.width) / 2, 0, pageSize_.width, pageSize_.height});
    scrollView_->addSubview(page);
    pages_.push_back(page);
  }
}

void TutoriaView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // The band is shortened by d: 82 by default, 110 on resolution class 3 and 160 on classes 6 and
  // 7. With h 568 on the default it is 486 tall.
  double d = -82;
  switch (UIDeviceResolutions::currentResolution()) {
    case 3:
      d = -110;
      break;
    case 6:
    case 7:
      d = -160;
      break;
    default:
      break;
  }
  themeBGView_->setFrame({0, 0, w, h + d});
  scrollView_->setFrame({0, 0, w, h});
}

void TutoriaView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double w = frame().width();
  // A zero or negative width would make the division below meaningless, so nothing is updated.
  if (w <= 0) return;
  const double x = scrollView.contentOffset().x;
  // Rounds to the nearest page. With w 320, x 500 gives floor(340/320) + 1 = 2, and x 100 gives
  // floor(−0.19) + 1 = 0.
  auto page = static_cast<int64_t>(std::floor((x - w / 2) / w)) + 1;
  // A bounce before the first page is still the first page.
  page = std::clamp<int64_t>(page, 0, std::max<int64_t>(pageNum_ - 1, 0));
  // The page is stored before the delegate hears of it, so the delegate can read curPageNum.
  curPageNum_ = page;
  if (auto d = delegate_.lock()) d->tutoriaViewCanPageExitAtIndex(*this, curPageNum_);
}
