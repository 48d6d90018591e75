/*
 * Builds the search page. The view stacks a search bar, a "大家都在找" header with a refresh button and
 * a separator, a keyword table and an optional tag view. The tag view draws words as randomly
 * coloured rounded tags and reports the tapped word. The controller acts as delegate of the bar,
 * the table, the tags and the refresh button. Pressing search starts a spinner and a
 * ZSBookSearchRequest; the answer stops the spinner and either pushes a result list or shows an
 * alert. The keyword parts are shown only when ToolUtility::bVQBookStore is on.
 */
#include "Drawer/Stores/OL/OLBookStoreSearchViewController.h"

#include <random>

#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "Store/StoreLook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/UIViewRKQuartz.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "Utilites/NotificationNames.h"

namespace {
// One static font serves both measuring in tagRects and drawing in draw, so the tag widths match
// the drawn text.
const gfx::Font& keyItemsFont() {
  static const gfx::Font font = gfx::Font::systemFont(18);
  return font;
}
}  // namespace

// ------------------------------------------------------------------------ tags

KeyItemsView::KeyItemsView(double width) : ui::View(gfx::Rect{}), width_(width) {
  setBackgroundColor(gfx::Color::clear());
}

// The view owns its recognizer, and the tap action holds only a weak pointer to the view, so
// neither keeps the other alive.
std::shared_ptr<KeyItemsView> KeyItemsView::create(double width) {
  std::shared_ptr<KeyItemsView> view(new KeyItemsView(width));
  view->tap_ = std::make_shared<ui::TapGestureRecognizer>();
  std::weak_ptr<KeyItemsView> weak = view;
  view->tap_->addAction([weak](ui::GestureRecognizer& r) {
    if (auto v = weak.lock()) v->tapAt(r.locationInView(v.get()));
  });
  view->addGestureRecognizer(view->tap_);
  return view;
}

// Only the words are stored here; their rectangles are worked out again from items_ on every draw.
void KeyItemsView::requestLayoutWithItems(const std::vector<std::string>& items) {
  items_ = items;
  setNeedsDisplay();
}

std::vector<gfx::Rect> KeyItemsView::tagRects() const {
  std::vector<double> widths;
  for (const auto& word : items_) widths.push_back(keyItemsFont().advance(word));
  return layoutTags(widths, width_);
}

// Each tag is the word width plus 16 wide and 30 tall, and tags are 4 apart starting at x 10. For
// width 320 the limit is 300. Three words of width 100 give tags at x 10 and x 130; the third
// would reach 240 + 116 = 356, so it moves to x 10 on the next line, at y kLineHeight. A word
// wider than width - 36 still gets its own line and runs past the edge.
std::vector<gfx::Rect> KeyItemsView::layoutTags(const std::vector<double>& wordWidths, double width) {
  std::vector<gfx::Rect> rects;
  int line = 1;
  double x = 0;
  for (const double w : wordWidths) {
    // Any word that does not fit opens a new line, the first one too.
    if (x + w + 16 > width - 20) {
      ++line;
      x = 0;
    }
    rects.push_back({10 + x, (line - 1) * kLineHeight, w + 16, 30});
    x += w + 16 + 4;
  }
  return rects;
}

// Counts lines from the last tag's top. For example, a last tag at minY kLineHeight gives 2. When
// the first word wrapped, the empty first line is counted too.
int KeyItemsView::linesNeedInView() const {
  auto rects = tagRects();
  if (rects.empty()) return 0;
  return static_cast<int>(rects.back().minY() / kLineHeight) + 1;
}

// Picks one of the eight colours uniformly on each call. Because draw calls it per tag, the
// colours change on every redraw.
gfx::Color KeyItemsView::randomColor() {
  static const char* const kColours[] = {"f5bc7e", "e49baa", "98d4db", "8bb2d2",
                                         "95c5f2", "c1d88f", "c0afd0", "ffa191"};
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 7);
  return storeHex(kColours[pick(generator)]);
}

void KeyItemsView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
  View::draw(canvas, rect);
  // rectList_ is rebuilt on each draw, so taps before the first draw hit nothing.
  rectList_.clear();
  // layoutTags returns one rectangle per measured word, so items_[i] and rects[i] line up.
  for (const auto& [word, tag] : [&] {
         std::vector<std::pair<std::string, gfx::Rect>> out;
         auto rects = tagRects();
         for (size_t i = 0; i < rects.size(); ++i) out.emplace_back(items_[i], rects[i]);
         return out;
       }()) {
    canvas.setStrokeColor(storeHex("f0f0f0"));
    canvas.setFillColor(randomColor());
    // A radius of 15 on a tag 30 tall gives fully rounded ends.
    UIViewRKQuartz::drawRectangle(canvas, tag, 15);
    canvas.setFillColor(gfx::Color::white());
    canvas.drawText(word, gfx::Point{tag.minX() + 8, tag.minY() + 4}, keyItemsFont());
    rectList_.push_back(tag);
  }
}

// The first rectangle holding the point wins. The bound on both sizes keeps the index valid if
// items_ changed since the last draw.
void KeyItemsView::tapAt(const gfx::Point& point) {
  for (size_t i = 0; i < rectList_.size() && i < items_.size(); ++i) {
    if (!ToolUtility::pointInRect(point, rectList_[i])) continue;
    if (auto d = delegate_.lock()) d->keyItemsViewItemClickWithItem(*this, items_[i]);
    return;
  }
}

// ------------------------------------------------------------------------ search view

std::shared_ptr<OLBookStoreSearchView> OLBookStoreSearchView::create(const gfx::Rect& frame) {
  std::shared_ptr<OLBookStoreSearchView> view(new OLBookStoreSearchView(frame));
  view->build();
  return view;
}

// The keyword table goes on the view itself, not on the scroll view. The tag view is added to the
// scroll view later, by setItemsView.
void OLBookStoreSearchView::build() {
  bgScrollView_ = std::make_shared<ui::ScrollView>();
  bgScrollView_->setBackgroundColor(gfx::Color::clear());
  addSubview(bgScrollView_);
  searchBar_ = ui::SearchBar::create();
  searchBar_->setAutocorrection(false);
  searchBar_->setAutocapitalization(false);
  searchBar_->setKeyboardType(ui::KeyboardType::Default);
  searchBar_->setTranslucent(true);
  searchBar_->setBarStyle(ui::BarStyle::Default);
  searchBar_->setPlaceholder(storeLocalized("Search"));
  searchBar_->cancelButton()->setTitle(storeLocalized("Cancel"));
  bgScrollView_->addSubview(searchBar_);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setText("大家都在找");
  titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  titleLabel_->setTextColor(storeHex("9b9b9b"));
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  titleLabel_->setFont(gfx::Font::systemFont(16));
  bgScrollView_->addSubview(titleLabel_);
  freshBtn_ = std::make_shared<ui::Button>();
  freshBtn_->setImage(UIImageEx::imageNamed("refresh"));
  freshBtn_->setImage(UIImageEx::imageNamed("refresh"), ui::ControlStateHighlighted);
  freshBtn_->setImageEdgeInsets({3, 11, 3, 11});
  bgScrollView_->addSubview(freshBtn_);
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(storeHex("e7e7e7"));
  bgScrollView_->addSubview(line_);

  itemTbale_ = std::make_shared<ui::TableView>(gfx::Rect{}, ui::TableViewStyle::Plain);
  itemTbale_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  itemTbale_->setBackgroundColor(gfx::Color::clear());
  itemTbale_->setTag(kItemTableTag);
  itemTbale_->setScrollEnabled(false);
  addSubview(itemTbale_);
}

// One object serves as the bar's delegate, the table's delegate and data source, the tag delegate
// and the refresh handler. The weak delegate is kept so a tag view set later can be wired up too.
void OLBookStoreSearchView::setDelegate(const std::shared_ptr<OLBookStoreSearchViewDelegate>& delegate) {
  searchBar_->setDelegate(delegate);
  itemTbale_->setDelegate(delegate);
  itemTbale_->setDataSource(delegate);
  if (itemsView_) itemsView_->setDelegate(delegate);
  freshBtn_->removeTarget(this);
  std::weak_ptr<OLBookStoreSearchViewDelegate> weak = delegate;
  freshBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto d = weak.lock()) d->freshClick();
  });
  delegate_ = delegate;
}

// Any earlier tag view is taken off screen, and the new one gets the stored delegate if it is
// still alive.
void OLBookStoreSearchView::setItemsView(std::shared_ptr<KeyItemsView> view) {
  if (itemsView_) itemsView_->removeFromSuperview();
  itemsView_ = std::move(view);
  if (!itemsView_) return;
  if (auto d = delegate_.lock()) itemsView_->setDelegate(d);
  bgScrollView_->addSubview(itemsView_);
}

void OLBookStoreSearchView::dismissKeyBoard() { searchBar_->endEditing(); }
void OLBookStoreSearchView::reloadKeyTable() { itemTbale_->reloadData(); }

// An empty list is ignored, so the words already shown stay.
void OLBookStoreSearchView::setKeyItems(const std::vector<std::string>& items) {
  if (items.empty()) return;
  if (itemsView_) itemsView_->requestLayoutWithItems(items);
  setNeedsLayout();
}

// When keywords are off, the header, the refresh button, the separator and the table are hidden
// and zero-sized, leaving only the bar. When they are on, the table and the tag view both start at
// y 117, and the tag view's height comes from its content.
void OLBookStoreSearchView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  bgScrollView_->setFrame(bounds());
  searchBar_->setFrame({0, 0, w, 50});
  const bool keywords = ToolUtility::bVQBookStore();
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>{titleLabel_, freshBtn_, line_, itemTbale_})
    v->setHidden(!keywords);
  if (!keywords) {
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{titleLabel_, freshBtn_, line_, itemTbale_})
      v->setFrame({});
    return;
  }
  titleLabel_->setFrame({10, 66, 180, 20});
  freshBtn_->setFrame({w - 50, 66, 40, 20});
  line_->setFrame({10, 96, w - 20, 1});
  // max keeps the height at zero rather than negative when the view is shorter than 117.
  itemTbale_->setFrame({0, 117, w, std::max(0.0, h - 117)});
  if (itemsView_) itemsView_->setFrame({0, 117, w, itemsView_->caculateViewHeight()});
}

// ------------------------------------------------------------------------ page

OLBookStoreSearchViewController::~OLBookStoreSearchViewController() {
  if (searchRequest_) searchRequest_->cancel();
}

// A navigation controller given through nav_ comes first; otherwise the one this controller sits
// in is used.
std::shared_ptr<ui::NavigationController> OLBookStoreSearchViewController::navController() const {
  if (auto nav = nav_.lock()) return nav;
  return const_cast<OLBookStoreSearchViewController*>(this)->navigationController();
}

std::shared_ptr<OLBookStoreSearchView> OLBookStoreSearchViewController::searchView() const { return searchView_; }

void OLBookStoreSearchViewController::loadView() {
  ui::ViewController::loadView();
  // Below the status and navigation bars, which lie over the page.
  auto v = OLBookStoreSearchView::create(pageContentFrame(view()->bounds()));
  v->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view()->addSubview(v);
  searchView_ = v;
  v->setDelegate(std::static_pointer_cast<OLBookStoreSearchViewController>(sharedController()));
}

void OLBookStoreSearchViewController::viewDidLoad() {
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  std::weak_ptr<OLBookStoreSearchViewController> weak =
      std::static_pointer_cast<OLBookStoreSearchViewController>(sharedController());
  // The observation is held in dismissObservation_, and its closure keeps only a weak pointer to
  // the controller.
  dismissObservation_ = base::NotificationCenter::defaultCenter().addObserver(notify::kBookStoreDismiss, nullptr,
                                                                              [weak](const base::Notification&) {
                                                                                if (auto self = weak.lock())
                                                                                  self->bookStoreDismiss();
                                                                              });
}

void OLBookStoreSearchViewController::bookStoreDismiss() {
  if (auto v = searchView()) v->dismissKeyBoard();
}

void OLBookStoreSearchViewController::searchBarTextDidBeginEditing(ui::SearchBar& bar) {
  bar.setShowsCancelButton(true, true);
}

void OLBookStoreSearchViewController::searchBarTextDidEndEditing(ui::SearchBar& bar) {
  bar.setShowsCancelButton(false, true);
}

void OLBookStoreSearchViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) { bar.endEditing(); }

// Any running spinner is stopped before a new one starts over the navigation view, or over this
// view when there is none.
void OLBookStoreSearchViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  auto nav = navController();
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), true, false, 0);
  doSearch(bar.text());
  bar.endEditing();
}

// Results from the previous search are dropped and its request is cancelled, so only the newest
// answer fills bookArray_. A request that cannot be created stops the spinner started by the
// caller.
void OLBookStoreSearchViewController::doSearch(const std::string& text) {
  bookArray_.clear();
  if (searchRequest_) searchRequest_->cancel();
  searchRequest_ = ZSBookSearchRequest::create(text);
  if (!searchRequest_) {
    JWAnimationView::stopAnimation();
    return;
  }
  searchRequest_->start(std::static_pointer_cast<OLBookStoreSearchViewController>(sharedController()),
                        &OLBookStoreSearchViewController::requestCompleted,
                        &OLBookStoreSearchViewController::requestFailed);
}

// An answer that cannot be read stops the spinner and shows neither the list nor the alert.
void OLBookStoreSearchViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto books = searchRequest_->books();
  if (!books) return;
  for (auto& book : *books) bookArray_.push_back(std::move(book));
  showSearchResult();
}

void OLBookStoreSearchViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
}

// An empty result gets an alert; otherwise a list of the found books is pushed on navController().
void OLBookStoreSearchViewController::showSearchResult() {
  if (bookArray_.empty()) {
    std::make_shared<ui::AlertView>("Pelmaro", storeLocalized("No Resoult"), storeLocalized("OK"),
                                    std::vector<std::string>{})
        ->show();
    return;
  }
  auto list = std::make_shared<OLBookStoreBookListViewController>();
  list->setBookArray(bookArray_);
  list->setNavTitle(storeLocalized("Search result"));
  if (auto nav = navController()) nav->pushViewController(list, true);
}
