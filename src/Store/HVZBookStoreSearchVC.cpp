/*
 * Builds the catalogue search page out of a view, a keyword cell and a controller. The view holds
 * one table whose single row is a cell that lays the hot keywords out as wrapped buttons. The
 * controller owns the search field in the navigation bar and three requests, and starting any
 * request cancels the earlier one of the same kind. Typing sends a suggestion request, and its
 * answer lays a second table over the first. Return, a keyword button (reached through the cell's
 * delegate) and a picked suggestion all end in doSearch, whose books open in a pushed list page.
 * The controller serves both tables and tells them apart by comparing against suggestTable_.
 */
#include "Store/HVZBookStoreSearchVC.h"

#include <random>

#include "OnlineSources/Records/VQOLBook.h"
#include "Store/HVZSearchListVC.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/NavigationController.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace {
// The first keyword line sits just under the 49.5-point heading and its rule. kLineStep is both
// the gap between lines and the bottom margin added in calculateCellHeightWithTitles.
constexpr double kFirstLineY = 65;
constexpr double kLineStep = 42;

// Dismisses the keyboard. Both the tap on the hot table and any scroll of either table use this.
void endEditingInKeyWindow() {
  if (auto window = ui::Window::keyWindow()) ui::TextField::endEditing(*window, true);
}

// The frames of the keyword buttons, in order.
std::vector<gfx::Rect> hotKeyFrames(const std::vector<std::string>& titles) {
  const double W = mainScreenWidth();
  const gfx::Font font = gfx::Font::systemFont(15);
  std::vector<gfx::Rect> frames;
  double x = 0, y = kFirstLineY;
  for (const auto& title : titles) {
    // The 1e6 bound measures the title as one unwrapped line.
    const double w = font.sizeWithinWidth(title, 1e6).width + 28;
    if (x + w < W - 30) {
      x += 15;
    } else {
      x = 15;
      y += kLineStep;
    }
    frames.push_back({x, y, w, 27});
    x += w;
  }
  return frames;
}
}  // namespace

// ------------------------------------------------------------------------ keyword cell

void HVZBookStoreSearchCell::setUpSubviews() {
  // The heading fills the top 49.5 points and the 0.5-point rule sits under it. The empty-state
  // label covers 50–100, which is why an empty keyword list gets a 100-point row.
  const double W = mainScreenWidth();
  auto content = contentView();
  title_ = std::make_shared<ui::Label>(gfx::Rect(15, 0, 200, 49.5));
  title_->setText("热门搜索");
  title_->setFont(gfx::Font::systemFont(15));
  title_->setTextColor(storeHex("707070"));
  content->addSubview(title_);
  line_ = std::make_shared<ui::View>(gfx::Rect(0, 49.5, W, 0.5));
  line_->setBackgroundColor(storeHex("e1e1e1"));
  content->addSubview(line_);
  empty_ = std::make_shared<ui::Label>(gfx::Rect(0, 50, W, 50));
  empty_->setText("暂无热门搜索");
  empty_->setTextAlignment(gfx::TextAlignment::Center);
  empty_->setTextColor(storeHex("959595"));
  content->addSubview(empty_);
}

// A reused cell first drops the buttons of its earlier configuration. With no titles, only the
// empty-state label is shown.
void HVZBookStoreSearchCell::configHotTitle(const std::vector<std::string>& titles) {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  empty_->setHidden(!titles.empty());
  if (titles.empty()) return;
  // One generator, seeded once, serves every cell and call. Each button draws red or blue anew on
  // every configuration, so the colours change on each reload.
  static std::mt19937 random{std::random_device{}()};
  const auto frames = hotKeyFrames(titles);
  // The actions capture the cell weakly because the closures live in buttons the cell owns; a
  // strong capture would keep the cell alive through its own subviews.
  std::weak_ptr<HVZBookStoreSearchCell> weak = std::static_pointer_cast<HVZBookStoreSearchCell>(shared());
  for (size_t i = 0; i < titles.size(); ++i) {
    auto b = std::make_shared<ui::Button>(frames[i]);
    b->setTitle(titles[i]);
    b->setTitleFont(gfx::Font::systemFont(15));
    b->setTitleColor(storeHex("959595"));
    gfx::Image back = UIImageEx::imageNamed(random() % 2 ? "hzv_search_hotBtn_red" : "hzv_search_hotBtn_blue");
    // The image stretches from its centre point, so the same background fits buttons of any width.
    b->setBackgroundImage(back.stretchable(back.size().width / 2, back.size().height / 2));
    // The title is copied into the closure, since the titles vector is only borrowed for this
    // call.
    const std::string title = titles[i];
    b->addAction(ui::ControlEventTouchUpInside, [weak, title](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->searchBtn(title);
    });
    contentView()->addSubview(b);
    buttons_.push_back(b);
  }
}

// The layout is the same one configHotTitle uses, so the row fits its buttons. For the three
// widths traced in hotKeyFrames, the last frame's y is 107 and the row is 149 high; the last
// button ends at 134.
double HVZBookStoreSearchCell::calculateCellHeightWithTitles(const std::vector<std::string>& titles) {
  if (titles.empty()) return 100;
  return hotKeyFrames(titles).back().origin.y + kLineStep;
}

void HVZBookStoreSearchCell::searchBtn(const std::string& title) {
  // Empty titles are ignored. The delegate is weak, so once the controller is gone a tap does
  // nothing.
  if (title.empty()) return;
  if (auto d = delegate_.lock()) d->doSearchWithHotKey(title);
}

// ------------------------------------------------------------------------ view

std::shared_ptr<HVZBookStoreSearchView> HVZBookStoreSearchView::create(const gfx::Rect& frame) {
  // The constructor is protected, so create is the only way in. The table sits under the top bars
  // and fills the rest of the screen. It gets no delegate here; the controller wires itself in
  // through setDelegate after loadView.
  std::shared_ptr<HVZBookStoreSearchView> view(new HVZBookStoreSearchView(frame));
  view->setBackgroundColor(gfx::Color::white());
  view->table_ = std::make_shared<ui::TableView>(
      gfx::Rect(0, kPageTopBars, mainScreenWidth(), mainScreenHeight() - kPageTopBars), ui::TableViewStyle::Plain);
  view->table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  view->table_->setTableFooterView(std::make_shared<ui::View>());
  view->table_->registerCellClass<HVZBookStoreSearchCell>(kCellIdentifier);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // Touches are not cancelled, so keyword buttons still get their taps while the same tap
  // dismisses the keyboard.
  tap->setCancelsTouchesInView(false);
  tap->addAction([](ui::GestureRecognizer&) { endEditingInKeyWindow(); });
  view->table_->addGestureRecognizer(tap);
  view->addSubview(view->table_);
  return view;
}

// ------------------------------------------------------------------------ page

HVZBookStoreSearchVC::~HVZBookStoreSearchVC() {
  // Cancels any of the three requests still held. The casts let three different request types
  // share one initializer list.
  for (auto* r : {static_cast<JWRequest*>(hotRequest_.get()), static_cast<JWRequest*>(suggestRequest_.get()),
                  static_cast<JWRequest*>(searchRequest_.get())})
    if (r) r->cancel();
}

// This is the shared pointer handed out as delegate, data source and request target.
std::shared_ptr<HVZBookStoreSearchVC> HVZBookStoreSearchVC::self() {
  return std::static_pointer_cast<HVZBookStoreSearchVC>(sharedController());
}

// Returns null until loadView has installed the search view.
std::shared_ptr<HVZBookStoreSearchView> HVZBookStoreSearchVC::searchView() {
  return std::dynamic_pointer_cast<HVZBookStoreSearchView>(view());
}

// The base loadView runs first so that view() has bounds to size the search view from. The new
// view's table then gets this controller as delegate and data source.
void HVZBookStoreSearchVC::loadView() {
  ui::ViewController::loadView();
  auto v = HVZBookStoreSearchView::create(view()->bounds());
  setView(v);
  v->setDelegate(self());
}

// The search field is built before the hot keywords are asked for.
void HVZBookStoreSearchVC::viewDidLoad() {
  configNavTitleView();
  getHotKeys();
}

void HVZBookStoreSearchVC::configNavTitleView() {
  std::weak_ptr<HVZBookStoreSearchVC> weak = self();
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
  // The old title view is cleared first, so a second call replaces the box rather than stacking
  // one.
  navigationItem().setTitleView(nullptr);
  const double W = mainScreenWidth();
  // The box is a translucent white, rounded and clipped strip 45 points narrower than the screen.
  // The field is inset 5 points inside it and is 50 points narrower than the screen.
  auto box = std::make_shared<ui::View>(gfx::Rect(0, 0, W - 45, 31));
  box->setBackgroundColor(gfx::Color(1, 1, 1, 0.3));
  box->layer().setCornerRadius(3);
  box->setClipsToBounds(true);
  field_ = std::make_shared<ui::TextField>(gfx::Rect(5, 0, W - 50, 31));
  field_->setPlaceholder("请输入书名或者作者名");
  field_->setPlaceholderColor(storeHex("b4e1fb"));
  field_->setTextColor(gfx::Color::white());
  field_->setTintColor(gfx::Color::white());
  field_->setFont(gfx::Font::systemFont(15));
  field_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field_->setReturnKeyType(ui::ReturnKeyType::Search);
  // As delegate, the controller receives the return key through textFieldShouldReturn. Separately,
  // the editing-changed action below drives the suggestions.
  field_->setDelegate(self());
  field_->addAction(ui::ControlEventEditingChanged, [weak](ui::Control& c, const ui::Event*) {
    if (auto s = weak.lock()) s->textFieldTextDidChange(static_cast<ui::TextField&>(c));
  });
  box->addSubview(field_);
  navigationItem().setTitleView(box);
}

void HVZBookStoreSearchVC::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void HVZBookStoreSearchVC::getHotKeys() {
  // The loading animation covers the view until hotKeysCompleted or requestFailed stops it.
  if (hotRequest_) hotRequest_->cancel();
  hotRequest_ = VQOLHotKeysRequest::create();
  hotRequest_->start(self(), &HVZBookStoreSearchVC::hotKeysCompleted, &HVZBookStoreSearchVC::requestFailed);
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
}

void HVZBookStoreSearchVC::textFieldTextDidChange(ui::TextField& field) {
  // Marked text means an input method is still composing. The suggestions come on the change that
  // commits it.
  if (field.markedTextRange()) return;
  const std::string text = field.text();
  if (!text.empty())
    showSuggestList(text);
  else
    removeResultTableView();
}

// Return searches whatever text the field holds, with no check here.
bool HVZBookStoreSearchVC::textFieldShouldReturn(ui::TextField& field) {
  doSearch(field.text());
  return true;
}

void HVZBookStoreSearchVC::showSuggestList(const std::string& text) {
  // Each change cancels the previous suggestion request, so only the latest text is answered.
  if (suggestRequest_) suggestRequest_->cancel();
  suggestRequest_ = VQOLSuggestListRequest::create(text, 0);
  suggestRequest_->start(self(), &HVZBookStoreSearchVC::suggestCompleted, &HVZBookStoreSearchVC::requestFailed);
}

void HVZBookStoreSearchVC::showResultTableView() {
  // The suggestion table is made once and reused while it exists. Added last, it lies over the hot
  // table; after removeResultTableView, the next answer makes a fresh one.
  if (suggestTable_) return;
  suggestTable_ = std::make_shared<ui::TableView>(
      gfx::Rect(0, kPageTopBars, mainScreenWidth(), mainScreenHeight() - kPageTopBars), ui::TableViewStyle::Plain);
  suggestTable_->setDelegate(self());
  suggestTable_->setDataSource(self());
  suggestTable_->registerCellClass<ui::TableViewCell>(kResultCellIdentifier);
  auto footer = std::make_shared<ui::View>();
  footer->setBackgroundColor(gfx::Color::clear());
  suggestTable_->setTableFooterView(footer);
  suggestTable_->setSeparatorInsetLeft(0);
  view()->addSubview(suggestTable_);
}

void HVZBookStoreSearchVC::removeResultTableView() {
  // The suggestions asked for the text that is gone must not come back.
  if (suggestRequest_) {
    suggestRequest_->cancel();
    suggestRequest_.reset();
  }
  // Nothing more happens unless the table is on screen. Delegate and data source are cleared
  // before removal so the table stops calling the controller. suggestList_ is reset so the next
  // table starts empty.
  if (!suggestTable_ || !suggestTable_->superview()) return;
  suggestTable_->setDelegate({});
  suggestTable_->setDataSource({});
  suggestTable_->removeFromSuperview();
  suggestTable_.reset();
  suggestList_.reset();
}

void HVZBookStoreSearchVC::doSearch(const std::string& text) {
  if (searchRequest_) searchRequest_->cancel();
  // A new search cancels the one before and asks for a page size of 100.
  searchRequest_ = VQOLSearchRequest::create(text, 0, true);
  searchRequest_->setPSize(100);
  searchRequest_->start(self(), &HVZBookStoreSearchVC::searchCompleted, &HVZBookStoreSearchVC::requestFailed);
}

void HVZBookStoreSearchVC::hotKeysCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // A null keyword list leaves the earlier keys and the table as they were. Otherwise the reload
  // shows one row, or none if the list is empty.
  auto keys = hotRequest_->keywords();
  if (!keys) return;
  hotKeys_ = std::move(keys);
  if (auto v = searchView()) v->reloadData();
}

void HVZBookStoreSearchVC::suggestCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The table is shown even when the answer holds no suggestions. The reload happens only while
  // the table is on screen.
  showResultTableView();
  auto words = suggestRequest_->suggestions();
  if (!words) return;
  suggestList_ = std::move(words);
  if (suggestTable_ && suggestTable_->superview()) suggestTable_->reloadData();
}

void HVZBookStoreSearchVC::searchCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // A null book list opens nothing. Otherwise the books are moved into a new list page pushed onto
  // this page's navigation controller.
  auto books = searchRequest_->books();
  if (!books) return;
  auto list = std::make_shared<HVZSearchListVC>();
  list->setBookArray(std::move(*books));
  list->setNavTitle(base::Bundle::localizedString("Search result"));
  if (auto nav = navigationController()) nav->pushViewController(list, true);
}

// A failure of any of the three requests only stops the animation; nothing is shown to the user.
void HVZBookStoreSearchVC::requestFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

int HVZBookStoreSearchVC::tableViewNumberOfRowsInSection(ui::TableView& tableView, int) {
  // The hot table has one row when there are keywords and none otherwise.
  if (&tableView == suggestTable_.get()) return suggestList_ ? static_cast<int>(suggestList_->size()) : 0;
  return hotKeys_ && !hotKeys_->empty() ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> HVZBookStoreSearchVC::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (&tableView == suggestTable_.get()) {
    // Suggestion rows are plain cells, restyled on every dequeue. The row is checked against the
    // list size before its text is set.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kResultCellIdentifier, indexPath);
    auto label = cell->textLabel();
    label->setFont(gfx::Font::systemFont(15));
    label->setTextColor(storeHex("959595"));
    if (suggestList_ && static_cast<size_t>(indexPath.row) < suggestList_->size())
      label->setText((*suggestList_)[static_cast<size_t>(indexPath.row)]);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<HVZBookStoreSearchCell>(
      tableView.dequeueReusableCellWithIdentifier(HVZBookStoreSearchView::kCellIdentifier, indexPath));
  // The hot cell is rebuilt from hotKeys_ on each dequeue, and its taps route back here through
  // doSearchWithHotKey.
  cell->setDelegate(self());
  cell->configHotTitle(hotKeys_.value_or(std::vector<std::string>{}));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

std::optional<double> HVZBookStoreSearchVC::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath&) {
  // Suggestion rows are a fixed 44.5 high. The hot row's height comes from the same layout as its
  // buttons.
  if (&tableView == suggestTable_.get()) return 44.5;
  return HVZBookStoreSearchCell::calculateCellHeightWithTitles(hotKeys_.value_or(std::vector<std::string>{}));
}

void HVZBookStoreSearchVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Rows in the hot table only deselect, since the keyword buttons handle those taps. A suggestion
  // row with non-empty text starts a search.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (&tableView != suggestTable_.get() || !suggestList_) return;
  if (static_cast<size_t>(indexPath.row) >= suggestList_->size()) return;
  const std::string text = (*suggestList_)[static_cast<size_t>(indexPath.row)];
  if (!text.empty()) doSearch(text);
}

// Any scroll of either table dismisses the keyboard.
void HVZBookStoreSearchVC::scrollViewDidScroll(ui::ScrollView&) { endEditingInKeyWindow(); }
