/*
 * Builds the book detail page as a grouped table. Section 0 holds the description cell, which has
 * a header view with the cover, labels, join and cartoon buttons, plus the introduction and a
 * chapter row. Other sections hold the "readers also read" cell with three tappable covers. On
 * viewDidLoad the controller starts the detail and hot-book requests, stores each answer and
 * reloads the table. The cells and views call back into the controller through weak delegates.
 * When the table scrolls, the controller fades the navigation bar in and posts the scroll view in
 * a notification. The header listens for that notification to stretch its background. Joining the
 * shelf may first ask for a store review, then adds the book and sends a follow request.
 */
#include "Store/HZVBookDetailVC.h"

#include <algorithm>
#include <cmath>

#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/NSStringEx.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/UINavigationBarOverlay.h"
#include "base/Bundle.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TapGestureRecognizer.h"
#include "Utilites/NotificationNames.h"

namespace {
// The bar's colour is fixed here. Only its alpha changes, set from the scroll offset.
const gfx::Color kBarColor = gfx::Color::fromRGBA8(61, 182, 249);

// Every label built here has a clear background, so it shows the view behind it.
std::shared_ptr<ui::Label> makeDetailLabel(const gfx::Rect& frame, const gfx::Font& font, const gfx::Color& color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(font);
  label->setTextColor(color);
  label->setBackgroundColor(gfx::Color::clear());
  return label;
}
}  // namespace

// ------------------------------------------------------------------------ header

std::shared_ptr<HZVBookDetailDescribeCellTopView> HZVBookDetailDescribeCellTopView::create(const gfx::Rect& frame) {
  // build runs only after a shared pointer owns the view, because it takes weak pointers to the
  // view through shared() for its button and notification handlers.
  std::shared_ptr<HZVBookDetailDescribeCellTopView> view(new HZVBookDetailDescribeCellTopView(frame));
  view->build();
  return view;
}

// A cover load still running is cancelled with the view.
HZVBookDetailDescribeCellTopView::~HZVBookDetailDescribeCellTopView() {
  if (coverLoader_) coverLoader_->cancel();
}

void HZVBookDetailDescribeCellTopView::build() {
  const double w = mainScreenWidth();
  const double h = kHeight;
  // Clipping is off so that tableDidScroll can grow the background beyond the view's bounds when
  // the table is pulled down.
  setClipsToBounds(false);
  background_ = std::make_shared<ui::ImageView>(bounds());
  background_->setImage(UIImageEx::imageNamed("hzv_shelf_read_headerBack"));
  background_->setContentMode(ui::ContentMode::ScaleToFill);
  addSubview(background_);

  // The two buttons share the width between x 130 and a 15-point right margin, with 10 points
  // between them. On a 375-wide screen each is 110 wide: join spans 130 to 240 and cartoon spans
  // 250 to 360.
  const double btnWidth = (w - 130 - 25) / 2;
  joinBtn_ = std::make_shared<ui::Button>(gfx::Rect(130, h - 50, btnWidth, 35));
  gfx::Image normal = UIImageEx::imageNamed("hzv_join_shelf_btn");
  gfx::Image selected = UIImageEx::imageNamed("hzv_join_shelf_btn_selete");
  // Cap insets at half the image size make the button image stretch from its centre.
  joinBtn_->setBackgroundImage(normal.stretchable(normal.size().width / 2, normal.size().height / 2));
  joinBtn_->setBackgroundImage(selected.stretchable(selected.size().width / 2, selected.size().height / 2),
                               ui::ControlStateSelected);
  // Once joined, the button is both selected and disabled, so that combined state needs the
  // selected image too.
  joinBtn_->setBackgroundImage(selected.stretchable(selected.size().width / 2, selected.size().height / 2),
                               ui::ControlStateSelected | ui::ControlStateDisabled);
  joinBtn_->setTitle("加入书架");
  joinBtn_->setTitleColor(gfx::Color::white());
  joinBtn_->setTitleColor(gfx::Color::white(), ui::ControlStateDisabled);
  joinBtn_->setTitleFont(gfx::Font::systemFont(13));
  // Join stays disabled until configModel has a record and setJoined turns it on.
  joinBtn_->setEnabled(false);
  std::weak_ptr<HZVBookDetailDescribeCellTopView> weak =
      std::static_pointer_cast<HZVBookDetailDescribeCellTopView>(shared());
  joinBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    auto s = weak.lock();
    if (!s) return;
    // The delegate is weak. A tap after the delegate is gone is ignored.
    if (auto d = s->delegate_.lock()) d->joinBookToShelf();
  });
  addSubview(joinBtn_);

  cartoonBtn_ = std::make_shared<ui::Button>(gfx::Rect(130 + btnWidth + 10, h - 50, btnWidth, 35));
  cartoonBtn_->setBackgroundImage(normal.stretchable(normal.size().width / 2, normal.size().height / 2));
  cartoonBtn_->setTitle("漫画版");
  cartoonBtn_->setTitleColor(gfx::Color::white());
  cartoonBtn_->setTitleFont(gfx::Font::systemFont(13));
  // Hidden until configModel shows it, which happens only while bAppstoreOnline() is true.
  cartoonBtn_->setHidden(true);
  cartoonBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    auto s = weak.lock();
    if (!s) return;
    if (auto d = s->delegate_.lock()) d->gotoCartoon();
  });
  addSubview(cartoonBtn_);

  // The cover runs from h-150 to h-15, so its bottom lines up with the buttons' bottom (h-50+35).
  cover_ = std::make_shared<ui::ImageView>(gfx::Rect(15, h - 150, 100, 135));
  cover_->setImage(UIImageEx::imageNamed("defaultBookcover"));
  cover_->layer().setShadowColor(gfx::Color::black());
  cover_->layer().setShadowOffset({4, 4});
  cover_->layer().setShadowOpacity(0.9);
  cover_->layer().setShadowRadius(4);
  addSubview(cover_);
  coverLoader_ = StoreCoverLoader::create(cover_);

  const double labelWidth = w - 145;
  // Each label 20 points above the next one down, the name 29 above the author.
  const double stateY = h - 50 - 20;
  state_ = makeDetailLabel({130, stateY, labelWidth, 13}, gfx::Font::systemFont(13), storeHex("fbaf5d"));
  update_ = makeDetailLabel({130, stateY - 20, labelWidth, 13}, gfx::Font::systemFont(13), gfx::Color::white());
  author_ = makeDetailLabel({130, stateY - 40, labelWidth, 13}, gfx::Font::systemFont(13), gfx::Color::white());
  name_ = makeDetailLabel({130, stateY - 40 - 29, labelWidth, 15}, gfx::Font::boldSystemFont(15), gfx::Color::white());
  for (auto& label : {state_, update_, author_, name_}) addSubview(label);

  // The notification's object is the table's scroll view, posted by
  // HZVBookDetailVC::scrollViewDidScroll. It arrives as a void pointer and is cast back here.
  scrollObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kBookDetailScroll, nullptr, [weak](const base::Notification& n) {
        auto s = weak.lock();
        auto* table = static_cast<ui::ScrollView*>(const_cast<void*>(n.object));
        if (s && table) s->tableDidScroll(table->contentOffset().y);
      });
}

// Pulling past the top (y < 0) enlarges the background upward and outward. For example, at y = -40
// it moves to x -20, y -40, and grows 40 wider and 40 taller, so it stays centred and fills the
// gap. At y of 0 or more it goes back to the view's bounds.
void HZVBookDetailDescribeCellTopView::tableDidScroll(double y) {
  const gfx::Rect f = frame();
  if (y < 0)
    background_->setFrame({y / 2, y, f.size.width - y, f.size.height - y});
  else
    background_->setFrame(bounds());
}

// Join is enabled only when the book is not on the shelf and a record has arrived. The same title
// is set for every state, so the text stays the same whichever state the button is in.
void HZVBookDetailDescribeCellTopView::setJoined(bool joined) {
  joinBtn_->setSelected(joined);
  joinBtn_->setEnabled(!joined && hasRecord_);
  const std::string title = joined ? "已加入书架" : "加入书架";
  joinBtn_->setTitle(title);
  joinBtn_->setTitle(title, ui::ControlStateSelected);
  joinBtn_->setTitle(title, ui::ControlStateSelected | ui::ControlStateDisabled);
  joinBtn_->setTitle(title, ui::ControlStateDisabled);
}

// A null record changes nothing. hasRecord_ is set before setJoined at the end, so join can become
// enabled.
void HZVBookDetailDescribeCellTopView::configModel(const std::shared_ptr<VQOLBookDetail>& record) {
  if (!record) return;
  hasRecord_ = true;
  cartoonBtn_->setHidden(!ToolUtility::bAppstoreOnline());
  name_->setText(record->title());
  author_->setText(record->author());
  const auto date = record->getCalendarFormatUpdated();
  const std::string count = std::to_string(record->getLastChapterCount());
  // With a date the line reads "更新时间<date> | 共N章". Without one it is only the chapter count.
  if (date && !date->empty())
    update_->setText("更新时间" + *date + " | 共" + count + "章");
  else
    update_->setText("共" + count + "章");
  state_->setText(record->publishStatus());
  const std::string url = record->getBookCoverURL();
  // An address ending in "url=" gets the default cover and no load. Otherwise the default shows
  // only when the image cache has nothing under that address's name, and the loader is started
  // either way.
  if (NSStringEx::isEndWithString(url, "url=")) {
    cover_->setImage(UIImageEx::imageNamed("defaultBookcover"));
  } else {
    gfx::Image cached = JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(url));
    if (cached.isEmpty()) cover_->setImage(UIImageEx::imageNamed("defaultBookcover"));
    coverLoader_->load(url);
  }
  setJoined(JWBookManager::manager().isOnlineBookExist(record.get()));
}

// ------------------------------------------------------------------------ description cell

void HZVBookDetailDescribeCell::setUpSubviews() {
  const double w = mainScreenWidth();
  // Cell heights come from the screen size. On a 667-high, 375-wide screen the suggestion cover
  // height is 135, so the introduction is 667 - 356 - 135 = 176 high. The height never goes below
  // 0.
  const double h = mainScreenHeight();
  const double c = HZVBookDetailVC::suggestionCoverHeight();
  auto content = contentView();
  topView_ = HZVBookDetailDescribeCellTopView::create({0, 0, w, HZVBookDetailDescribeCellTopView::kHeight});
  content->addSubview(topView_);
  const double introTop = HZVBookDetailDescribeCellTopView::kHeight + 5;
  const double introHeight = std::max(0.0, h - 356 - c);
  intro_ = std::make_shared<ui::TextView>(gfx::Rect(15, introTop, w - 30, introHeight));
  intro_->setEditable(false);
  intro_->setBackgroundColor(gfx::Color::clear());
  content->addSubview(intro_);
  line_ = std::make_shared<ui::View>(gfx::Rect(0, introTop + introHeight, w, 0.5));
  line_->setBackgroundColor(storeHex("e1e1e1"));
  content->addSubview(line_);
  const double rowY = introTop + introHeight + 0.5;
  chapters_ = makeDetailLabel({15, rowY, 100, 38.5}, gfx::Font::systemFont(13), storeHex("959595"));
  updateDate_ = makeDetailLabel({115, rowY, w - 15 - 115, 38.5}, gfx::Font::systemFont(13), storeHex("959595"));
  updateDate_->setTextAlignment(gfx::TextAlignment::Right);
  content->addSubview(chapters_);
  content->addSubview(updateDate_);
}

// A null record leaves the cell as it is. The introduction is replaced only when the record has a
// non-empty long introduction, shown with 10 points between lines.
void HZVBookDetailDescribeCell::configModel(const std::shared_ptr<VQOLBookDetail>& record) {
  if (!record) return;
  topView_->configModel(record);
  if (!record->longIntro().empty()) {
    ui::AttributedText text;
    text.text = record->longIntro();
    text.font = gfx::Font::systemFont(13);
    text.color = storeHex("959595");
    text.lineSpacing = 10;
    intro_->setAttributedText(text);
  }
  const double w = mainScreenWidth();
  const std::string chapters = "连载至第" + std::to_string(record->getLastChapterCount()) + "章";
  chapters_->setText(chapters);
  // The chapter label is fitted to its text plus 15. The date label then takes the rest up to the
  // right margin. For example, text 100 wide gives a 115-wide chapter label, and the date starts
  // at x 130 with width 230 on a 375-wide screen.
  const double width = gfx::Font::systemFont(13).sizeWithinWidth(chapters, w).width + 15;
  gfx::Rect f = chapters_->frame();
  chapters_->setFrame({f.origin.x, f.origin.y, width, f.size.height});
  updateDate_->setFrame({15 + width, f.origin.y, std::max(0.0, w - 15 - (15 + width)), f.size.height});
  const auto date = record->getCalendarFormatUpdated();
  if (date && !date->empty()) updateDate_->setText("更新时间" + *date);
}

// ------------------------------------------------------------------------ readers also read

std::shared_ptr<HZVBookDetailRecommendCellBottomView> HZVBookDetailRecommendCellBottomView::create(
    const gfx::Rect& frame) {
  // This is the same two-step creation as the header: build runs after a shared pointer owns the
  // view.
  std::shared_ptr<HZVBookDetailRecommendCellBottomView> view(new HZVBookDetailRecommendCellBottomView(frame));
  view->build();
  return view;
}

void HZVBookDetailRecommendCellBottomView::build() {
  const double W = mainScreenWidth();
  // Covers scale from 100 points on a 375-wide screen. At that width the x positions are 15, 137.5
  // and 260, leaving equal 22.5-point gaps.
  const double w = std::ceil(W * 100 / 375);
  const double c = HZVBookDetailVC::suggestionCoverHeight();
  const double xs[3] = {15, 15 + w + (W - 30 - 3 * w) / 2, W - 15 - w};
  std::weak_ptr<HZVBookDetailRecommendCellBottomView> weak =
      std::static_pointer_cast<HZVBookDetailRecommendCellBottomView>(shared());
  for (int i = 0; i < 3; ++i) {
    auto cover = std::make_shared<ui::ImageView>(gfx::Rect(xs[i], 15, w, c));
    cover->setImage(UIImageEx::imageNamed("defaultBookcover"));
    cover->setUserInteractionEnabled(true);
    // The tag is 10000 plus the slot. The tap handler subtracts 10000 again, so slot i reports
    // index i to the delegate.
    cover->setTag(10000 + i);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([weak, i](ui::GestureRecognizer&) {
      auto s = weak.lock();
      if (!s) return;
      if (auto d = s->delegate_.lock()) d->clickBookAtIndex(s->covers_[static_cast<size_t>(i)]->tag() - 10000);
    });
    cover->addGestureRecognizer(tap);
    addSubview(cover);
    auto title = makeDetailLabel({xs[i], 15 + c, w, 34}, gfx::Font::systemFont(15), storeHex("707070"));
    addSubview(title);
    covers_.push_back(cover);
    titles_.push_back(title);
    loaders_.push_back(StoreCoverLoader::create(cover));
  }
}

void HZVBookDetailRecommendCellBottomView::configViewWithModelArr(const std::vector<std::shared_ptr<VQOLBook>>& books) {
  // At most three books are shown. A null entry, or a slot with no book, keeps whatever it showed
  // before.
  for (size_t i = 0; i < books.size() && i < 3; ++i) {
    if (!books[i]) continue;
    titles_[i]->setText(books[i]->title());
    setCoverURL(books[i]->getBookCoverURL(), static_cast<int>(i));
  }
}

void HZVBookDetailRecommendCellBottomView::setCoverURL(const std::string& url, int index) {
  // Only slots 0 to 2 exist, matching the three loaders build creates.
  if (index < 0 || index > 2) return;
  loaders_[static_cast<size_t>(index)]->load(url);
}

// The cell stacks a 43.5-high title row, a half-point line and the cover strip from y 44, which is
// c + 49 high. That totals c + 93, the height the controller gives this row: 228 when c is 135.
void HZVBookDetailRecommendCell::setUpSubviews() {
  const double w = mainScreenWidth();
  auto content = contentView();
  title_ = makeDetailLabel({15, 0, w - 100, 43.5}, gfx::Font::systemFont(15), storeHex("707070"));
  title_->setText("书友还看过");
  content->addSubview(title_);
  changeBtn_ = std::make_shared<ui::Button>(gfx::Rect(w - 82, 0, 70, 43.5));
  changeBtn_->setTitle("换一换");
  changeBtn_->setTitleColor(storeHex("f7941d"));
  changeBtn_->setTitleFont(gfx::Font::systemFont(13));
  changeBtn_->setImage(UIImageEx::imageNamed("hzv_detail_changeIcon"));
  std::weak_ptr<HZVBookDetailRecommendCell> weak = std::static_pointer_cast<HZVBookDetailRecommendCell>(shared());
  changeBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    auto s = weak.lock();
    if (!s) return;
    if (auto d = s->delegate_.lock()) d->changeBtnClick();
  });
  content->addSubview(changeBtn_);
  line_ = std::make_shared<ui::View>(gfx::Rect(0, 43.5, w, 0.5));
  line_->setBackgroundColor(storeHex("e1e1e1"));
  content->addSubview(line_);
  bottom_ = HZVBookDetailRecommendCellBottomView::create({0, 44, w, HZVBookDetailVC::suggestionCoverHeight() + 49});
  content->addSubview(bottom_);
}

// The delegate is passed down to the cover strip, so cover taps reach the same object as the
// change button.
void HZVBookDetailRecommendCell::setDelegate(std::weak_ptr<HZVBookDetailRecommendCellDelegate> d) {
  delegate_ = d;
  bottom_->setDelegate(std::move(d));
}

void HZVBookDetailRecommendCell::configCellWithModelArr(const std::vector<std::shared_ptr<VQOLBook>>& books) {
  // An empty list leaves the covers as they were.
  if (!books.empty()) bottom_->configViewWithModelArr(books);
}

// ------------------------------------------------------------------------ view

std::shared_ptr<HZVBookDetailView> HZVBookDetailView::create(const gfx::Rect& frame) {
  std::shared_ptr<HZVBookDetailView> view(new HZVBookDetailView(frame));
  // The table is registered with the controller's two cell identifiers, the ones
  // tableViewCellForRowAtIndexPath dequeues.
  view->table_ = std::make_shared<ui::TableView>(view->bounds(), ui::TableViewStyle::Grouped);
  view->table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  view->table_->setShowsVerticalScrollIndicator(false);
  view->table_->registerCellClass<HZVBookDetailDescribeCell>(HZVBookDetailVC::kDescribeCellIdentifier);
  view->table_->registerCellClass<HZVBookDetailRecommendCell>(HZVBookDetailVC::kRecommendCellIdentifier);
  view->addSubview(view->table_);
  return view;
}

void HZVBookDetailView::layoutSubviews() {
  View::layoutSubviews();
  // Keeps the table filling the view whenever the view is laid out.
  table_->setFrame(bounds());
}

// ------------------------------------------------------------------------ controller

double HZVBookDetailVC::suggestionCoverHeight() { return std::ceil(mainScreenWidth() * 135 / 375); }

// Pending detail and hot-book requests are cancelled with the page.
HZVBookDetailVC::~HZVBookDetailVC() {
  if (detailRequest_) detailRequest_->cancel();
  if (hotRequest_) hotRequest_->cancel();
}

std::shared_ptr<HZVBookDetailVC> HZVBookDetailVC::self() {
  return std::static_pointer_cast<HZVBookDetailVC>(sharedController());
}

std::shared_ptr<HZVBookDetailView> HZVBookDetailVC::detailView() {
  return std::dynamic_pointer_cast<HZVBookDetailView>(view());
}

// The detail view replaces the default view. The controller becomes its delegate only after
// setView.
void HZVBookDetailVC::loadView() {
  ui::ViewController::loadView();
  auto v = HZVBookDetailView::create(view()->bounds());
  v->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(v);
  v->setDelegate(self());
}

void HZVBookDetailVC::viewDidLoad() {
  configNavition();
  hotBooks_.clear();
  beginGetBookDetail();
  // The event name depends on bRecommend_, which clickBookAtIndex sets for pages opened from a
  // recommendation.
  svc::Analytics::event(bRecommend_ ? "viewDetail" : "enterDetail");
}

// Makes the bar overlay fully transparent and removes its shadow. It then replays the current
// scroll offset so the bar's alpha matches where the table stands, for example when coming back
// from a pushed page.
void HZVBookDetailVC::viewWillAppear(bool) {
  auto nav = navigationController();
  if (!nav) return;
  auto& bar = *nav->navigationBar();
  UINavigationBarOverlay::setOverlayBackgroundColor(bar, kBarColor.withAlpha(0));
  bar.setShadowImage(gfx::Image());
  if (auto v = detailView()) scrollViewDidScroll(*v->tableView());
}

void HZVBookDetailVC::viewWillDisappear(bool) {
  // The overlay is reset so the next page gets the plain bar.
  if (auto nav = navigationController()) UINavigationBarOverlay::resetOverlay(*nav->navigationBar());
}

void HZVBookDetailVC::configNavition() {
  setAutomaticallyAdjustsScrollViewInsets(false);
  std::weak_ptr<HZVBookDetailVC> weak = self();
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
  auto shelf = std::make_shared<ui::Button>(gfx::Rect(0, 0, 32, 17));
  shelf->setTitle("书架");
  shelf->setTitleColor(gfx::Color::white());
  shelf->setTitleFont(gfx::Font::systemFont(15));
  shelf->setBackgroundColor(gfx::Color::clear());
  shelf->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    // The shelf button pops to the root without animation, then posts kGotoBookShelf.
    if (auto s = weak.lock()) s->downLoad();
  });
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(shelf));
}

void HZVBookDetailVC::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void HZVBookDetailVC::downLoad() {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
  base::NotificationCenter::defaultCenter().post(notify::kGotoBookShelf);
}

void HZVBookDetailVC::beginGetBookDetail() {
  if (auto nav = navigationController())
    JWAnimationView::animationWithMessage(std::nullopt, *nav->view(), true, false, 0);
  // Any earlier request is cancelled so only the newest answer is stored. The hot-book request is
  // restarted along with the detail.
  if (detailRequest_) detailRequest_->cancel();
  detailRequest_ = VQOLBookDetailRequest::create(bookId_);
  detailRequest_->start(self(), &HZVBookDetailVC::detailCompleted, &HZVBookDetailVC::requestFailed);
  refreshHotBookRecommend();
}

void HZVBookDetailVC::refreshHotBookRecommend() {
  if (hotRequest_) hotRequest_->cancel();
  hotRequest_ = HZVBookDetailHotBookRequest::create(bookId_);
  hotRequest_->start(self(), &HZVBookDetailVC::hotBooksCompleted, &HZVBookDetailVC::requestFailed);
}

void HZVBookDetailVC::detailCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // Only a present detail replaces bookDetail_ and reloads. Otherwise the indicator still stops
  // and the old data stays.
  if (auto detail = detailRequest_->detail()) {
    bookDetail_ = std::move(detail);
    if (auto v = detailView()) v->reloadData();
  }
}

void HZVBookDetailVC::hotBooksCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto books = hotRequest_->hotBooks();
  // An answer without books keeps the previous recommendations.
  if (!books) return;
  hotBooks_ = std::move(*books);
  if (auto v = detailView()) v->reloadData();
}

void HZVBookDetailVC::requestFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

void HZVBookDetailVC::updateJoinedLook() {
  // topView_ is a weak reference to the header inside the describe cell, remembered when that cell
  // was last configured. Before that, nothing changes.
  if (auto top = topView_.lock())
    top->setJoined(bookDetail_ && JWBookManager::manager().isOnlineBookExist(bookDetail_.get()));
}

void HZVBookDetailVC::joinBookToShelf() {
  // Nothing to add before the book's record has arrived.
  if (!bookDetail_) return;
  // The review prompt replaces adding when it has not been answered yet, the library already has
  // more than 4 books, and bAppstoreOnline() is true. For example, with 5 books and the key unset,
  // the alert shows and nothing is added yet.
  if (!base::UserDefaults::standard().boolForKey(kEvaluateCheckedKey) && JWBookManager::manager().bookCount() > 4 &&
      ToolUtility::bAppstoreOnline()) {
    doReview();
    return;
  }
  doAddBook();
}

std::string HZVBookDetailVC::reviewURL() {
  // The address depends on the system version, and each form takes its app id from settings with a
  // fallback.
  if (ui::Device::current().systemVersionNumber() >= 7.0)
    return "https://apps.example.org/app/id" + base::Settings::string("store_app_id", "1000000001");
  return "https://apps.example.org/reviews?id=" + base::Settings::string("store_review_app_id", "1000000002");
}

void HZVBookDetailVC::doReview() {
  std::string message = base::Bundle::localizedString("Evaluate Message");
  const auto at = message.find("%@");
  // Only the first "%@" in the localized message is replaced.
  if (at != std::string::npos) message.replace(at, 2, "Pelmaro");
  auto alert = std::make_shared<ui::AlertView>("Pelmaro", message, base::Bundle::localizedString("Cancel"),
                                               std::vector<std::string>{base::Bundle::localizedString("OK")});
  std::weak_ptr<HZVBookDetailVC> weak = self();
  // OK opens the review page and marks the prompt as answered, so it does not return, then
  // refreshes the join button without adding the book. Cancel adds the book.
  alert->otherAction = [weak](int) {
    ui::Application::shared().openURL(reviewURL());
    base::UserDefaults::standard().setBool(kEvaluateCheckedKey, true);
    if (auto s = weak.lock()) s->updateJoinedLook();
  };
  alert->cancelAction = [weak] {
    if (auto s = weak.lock()) s->doAddBook();
  };
  alert->show();
}

void HZVBookDetailVC::doAddBook() {
  if (!bookDetail_) return;
  auto& library = JWBookManager::manager();
  library.addBook(bookDetail_);
  // The library is checked again after addBook. The follow request and the event go out only when
  // the book is really on the shelf.
  const bool added = library.isOnlineBookExist(bookDetail_.get());
  updateJoinedLook();
  if (!added) return;
  doFollowWithBookId(bookDetail_->bookId());
  svc::Analytics::event("addShelf");
}

void HZVBookDetailVC::doFollowWithBookId(const std::string& bookId) {
  // The request is started without being kept by the controller.
  VQOLAnalysisBookFollowRequest::create(bookId)->start();
}

void HZVBookDetailVC::gotoCartoon() {
  auto& params = XROnlineParmManager::shareManager();
  auto url = params.getAdURL();
  // Nothing happens without an ad address. An app-store target with an app id goes through the
  // jump manager; anything else is opened as a URL. A statistics request follows when an ad id
  // exists.
  if (!url) return;
  auto target = params.getURLType();
  if (target && target->bAppstore() && !target->appID().empty())
    XRAdvertiseJumpManager::shareManager().jumpWithURL(*url, target->appID(), navigationController());
  else
    ui::Application::shared().openURL(*url);
  if (auto id = params.getAdId()) VQAdvertiseStatisticsRequest::create(*id)->start();
}

void HZVBookDetailVC::changeBtnClick() {
  // A new hot-book request replaces the strip's books when hotBooksCompleted answers.
  refreshHotBookRecommend();
  svc::Analytics::event("changeButton");
}

void HZVBookDetailVC::clickBookAtIndex(int64_t index) {
  // Indexes outside hotBooks_ are ignored. For example, index 2 needs at least three books.
  if (index < 0 || hotBooks_.size() < static_cast<size_t>(index) + 1) return;
  const auto& book = hotBooks_[static_cast<size_t>(index)];
  auto page = std::make_shared<HZVBookDetailVC>();
  page->setTitle(book->title());
  page->setBookName(book->title());
  page->setBookId(book->bookId());
  page->setBRecommend(true);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

std::shared_ptr<ui::TableViewCell> HZVBookDetailVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
  // Section 0 is the description cell. It also remembers its header so updateJoinedLook can reach
  // it. Every other section gets the recommendation cell.
  if (indexPath.section == 0) {
    auto cell = std::dynamic_pointer_cast<HZVBookDetailDescribeCell>(
        tableView.dequeueReusableCellWithIdentifier(kDescribeCellIdentifier, indexPath));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setDelegate(self());
    cell->configModel(bookDetail_);
    topView_ = cell->topView();
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<HZVBookDetailRecommendCell>(
      tableView.dequeueReusableCellWithIdentifier(kRecommendCellIdentifier, indexPath));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setDelegate(self());
  cell->configCellWithModelArr(hotBooks_);
  return cell;
}

std::optional<double> HZVBookDetailVC::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath& indexPath) {
  const double c = suggestionCoverHeight();
  // On a 667-high, 375-wide screen the description row is 667 - 103 - 135 = 429 high, and the
  // recommendation row is 228.
  if (indexPath.section == 0) return mainScreenHeight() - 103 - c;
  return c + 93;
}

std::optional<double> HZVBookDetailVC::tableViewHeightForHeaderInSection(ui::TableView&, int section) {
  // Section 0 gets an almost zero header gap. Every other section has 5 points above it and every
  // section 5 below.
  return section == 0 ? 0.01 : 5;
}

std::optional<double> HZVBookDetailVC::tableViewHeightForFooterInSection(ui::TableView&, int) { return 5; }

void HZVBookDetailVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  // The bar stays clear up to y 50, then fades in as (y - 50) / 64, capped at 1. For example, y 82
  // gives 0.5 and y 114 or more gives 1.
  const double alpha = y > 50 ? std::min(1.0, 1 - (114 - y) / 64) : 0;
  if (auto nav = navigationController())
    UINavigationBarOverlay::setOverlayBackgroundColor(*nav->navigationBar(), kBarColor.withAlpha(alpha));
  // The header view receives this notification and stretches its background for negative offsets.
  base::NotificationCenter::defaultCenter().post(notify::kBookDetailScroll, &scrollView);
}
