/*
 * Builds and runs the chapter list. The view owns a navigation bar, a table and a close button,
 * acts as the table's data source and delegate, and keeps the last titles it was given. Each row's
 * cell is reset, given its title, then told whether it is the current row, whether its chapter is
 * cached (asked of the delegate row by row) and whether it is the centre row. Its subviews come
 * from build, which runs only inside create.
 */
#include "Reader/OldReadingContentView.h"

#include "ReadCore/Library/JWBookTitle.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/NavigationItem.h"

// ---- Row.

OldReadingContentCell::OldReadingContentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  highlightView_ = std::make_shared<ui::View>(gfx::Rect());
  highlightView_->setBackgroundColor(gfx::Color::lightGray());
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  titleLabel_->setTextColor(gfx::Color::black());
  titleLabel_->setFont(gfx::Font::systemFont(18));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  contentView()->addSubview(highlightView_);
  contentView()->addSubview(titleLabel_);
}

void OldReadingContentCell::requestLayoutWithTitle(const std::shared_ptr<JWBookTitle>& title) {
  // A null title clears the text, so a reused cell shows no stale name.
  titleLabel_->setText(title ? title->name() : std::string());
}

// Called for every row, since a dequeued cell keeps the colour and flag of the row it last showed.
void OldReadingContentCell::reset() {
  bHighLight_ = false;
  titleLabel_->setTextColor(gfx::Color::black());
}

void OldReadingContentCell::setHeighLight(bool on) {
  // Changes only the text colour; the highlight flag is left as it was.
  titleLabel_->setTextColor(on ? UIColorManage::getThemeColor() : gfx::Color::black());
}

void OldReadingContentCell::setBSwaped(bool on) {
  bSwaped_ = on;
  // The dot's colour is picked in layoutSubviews, so a change has to schedule a layout before it
  // shows.
  setNeedsLayout();
}

void OldReadingContentCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double h = bounds().height();
  const gfx::Rect content = contentView()->bounds();
  // The dot is 8 points square, 10 points in and vertically centred, so in a 44-point row it sits
  // at y 18. The radius of 4 makes it round.
  highlightView_->setFrame(gfx::Rect(10, (h - 8) / 2, 8, 8));
  highlightView_->layer().setCornerRadius(4);
  highlightView_->setBackgroundColor(bSwaped_ ? UIColorManage::getThemeColor() : gfx::Color::lightGray());
  // The label starts 28 points in, clear of the dot, and stops 10 points short of the right edge.
  // It is 22 high and centred, so a 44-high content view places it at y 11.
  titleLabel_->setFrame(gfx::Rect(28, (content.height() - 22) / 2, content.width() - 38, 22));
}

// ---- List.

std::shared_ptr<OldReadingContentView> OldReadingContentView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<OldReadingContentView>(frame);
  // The table is given a shared pointer to this view, so build runs only here, after the view is
  // already held by one.
  view->build();
  return view;
}

OldReadingContentView::OldReadingContentView(const gfx::Rect& frame) : ui::View(frame) {}

void OldReadingContentView::build() {
  navBar_ = std::make_shared<ui::NavigationBar>(gfx::Rect());
  navBar_->setBarTintColor(gfx::Color::black());
  navBar_->setTranslucent(true);
  // The black bar style: a white title.
  navBar_->setTitleTextAttributes({std::nullopt, gfx::Color::white()});
  navBar_->setBackgroundImage(UIImageEx::imageNamed("hzv_nav_back").stretchable(1, 1));
  addSubview(navBar_);
  table_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
  auto me = std::static_pointer_cast<OldReadingContentView>(shared());
  table_->setDataSource(me);
  table_->setDelegate(me);
  table_->setRowHeight(44);
  table_->registerCellClass<OldReadingContentCell>(kCellIdentifier);
  addSubview(table_);
  closeBtn_ = ui::Button::create(ui::ButtonType::Custom);
  closeBtn_->setBackgroundColor(UIColorManage::getThemeColor());
  closeBtn_->setTitle("关闭");
  closeBtn_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  closeBtn_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&, const ui::Event*) { doClose(); });
  addSubview(closeBtn_);
}

void OldReadingContentView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // The bar takes 64 points at the top, the button 44 at the bottom, and the table fills the rest.
  // On a 568-point view the table runs from y 64 for 460 points.
  navBar_->setFrame(gfx::Rect(0, 0, w, 64));
  closeBtn_->setFrame(gfx::Rect(0, h - 44, w, 44));
  table_->setFrame(gfx::Rect(0, 64, w, h - 44 - 64));
}

void OldReadingContentView::requestLayoutWithContent(const std::vector<std::shared_ptr<JWBookTitle>>& content,
                                                     const std::string& bookId, const std::string& bookName) {
  (void)bookId;
  // An empty list returns before anything changes: the old rows stay and no title is pushed.
  if (content.empty()) return;
  content_ = content;
  // Every non-empty call pushes another navigation item onto the bar.
  navBar_->pushNavigationItem(std::make_shared<ui::NavigationItem>(bookName), false);
  table_->reloadData();
  if (curIndex_ >= 0 && curIndex_ < static_cast<int64_t>(content_.size())) {
    // Layout is forced first so the table has its frame before it scrolls to the current row.
    layoutIfNeeded();
    table_->scrollToRowAtIndexPath({0, static_cast<int>(curIndex_)}, ui::TableViewScrollPosition::Bottom, true);
  }
}

void OldReadingContentView::setCenterIndex(int64_t index) {
  // The scroll happens only for a row of the present list, but the index is kept either way. An
  // index set before the list arrives is therefore still drawn in the theme colour on the next
  // reload.
  if (index >= 0 && index < static_cast<int64_t>(content_.size())) {
    table_->scrollToRowAtIndexPath({0, static_cast<int>(index)}, ui::TableViewScrollPosition::Middle, true);
  }
  centerIndex_ = index;
}

void OldReadingContentView::doClose() {
  if (auto d = delegate_.lock()) d->oldReadingContentViewDissmissClicked(*this);
}

int OldReadingContentView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(content_.size());
}

std::shared_ptr<ui::TableViewCell> OldReadingContentView::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<OldReadingContentCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  const int64_t row = indexPath.row;
  // Reset comes first, so the calls below fully decide how a reused cell looks.
  cell->reset();
  if (row < static_cast<int64_t>(content_.size())) cell->requestLayoutWithTitle(content_[static_cast<size_t>(row)]);
  cell->setBHighLight(row == curIndex_);
  auto d = delegate_.lock();
  // Without a delegate a row shows as not cached.
  cell->setBSwaped(d ? d->oldReadingContentViewIsChapterSwapedAtIndex(*this, row) : false);
  if (row == centerIndex_) cell->setHeighLight(true);
  return cell;
}

void OldReadingContentView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (content_.empty()) return;
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(content_.size())) return;
  // The title is copied and the view held by keep before the delegate runs, so both stay valid if
  // the delegate removes the view. The report comes first, then the close request.
  auto title = content_[static_cast<size_t>(indexPath.row)];
  auto keep = shared();
  if (auto d = delegate_.lock()) d->oldReadingContentViewTitleClicked(*this, title, indexPath.row);
  doClose();
}
