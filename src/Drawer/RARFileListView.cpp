/*
 * Builds the archive entry picker. build lays a full-size back button under a title label and a
 * table, and the view itself serves the table as data source and delegate over fileArray_.
 * showToView and hide fade it in and out over kFade seconds. When a row is chosen, the delegate
 * hears of it before hide starts; hide's completion then removes the view and tells the delegate
 * it is gone.
 */
#include "Drawer/RARFileListView.h"

#include "Utilites/UIColorEx.h"
#include "gfx/Font.h"
#include "ui/TableViewCell.h"

std::shared_ptr<RARFileListView> RARFileListView::initWithFrame(const gfx::Rect& frame) {
  auto view = std::make_shared<RARFileListView>(frame);
  // build runs only after make_shared, since it takes shared() for the weak pointers its callbacks
  // hold.
  view->build();
  return view;
}

RARFileListView::RARFileListView(const gfx::Rect& frame) : ui::View(frame) {}

void RARFileListView::build() {
  setBackgroundColor(gfx::Color::black().withAlpha(0.7));
  // Held weakly so that neither the back button's action nor the table keeps the picker alive.
  std::weak_ptr<RARFileListView> weak = std::static_pointer_cast<RARFileListView>(shared());

  backButton_ = ui::Button::create();
  backButton_->setBackgroundColor(gfx::Color::clear());
  backButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->backButtonClicked();
  });
  addSubview(backButton_);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setBackgroundColor(gfx::Color::white());
  titleLabel_->setFont(gfx::Font::boldSystemFont(18));
  titleLabel_->setTextColor(gfx::Color::black());
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  addSubview(titleLabel_);

  fileListTable_ = std::make_shared<ui::TableView>(gfx::Rect{}, ui::TableViewStyle::Plain);
  fileListTable_->setBackgroundColor(UIColorManage::getTableBackColor());
  fileListTable_->setDataSource(weak);
  fileListTable_->setDelegate(weak);
  addSubview(fileListTable_);
}

void RARFileListView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  // The back button fills the bounds and was added first, so it lies under the title and table and
  // catches only taps beside them. For 320×480 bounds the title is {20, 60, 280, 34} and the table
  // {20, 94, 280, 340}, starting right under the title.
  backButton_->setFrame(bounds());
  titleLabel_->setFrame({20, 60, W - 40, 34});
  fileListTable_->setFrame({20, 94, W - 40, H - 140});
}

std::string RARFileListView::displayName(const std::string& entry) {
  std::string name = entry;
  // The extension goes first, then the folders: "books/a.txt" becomes "books/a" and then "a".
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

void RARFileListView::setFileArray(std::vector<std::string> files) {
  fileArray_ = std::move(files);
  fileListTable_->reloadData();
}

void RARFileListView::showToView(const std::shared_ptr<ui::View>& view, const std::string& title) {
  if (!view) return;
  titleLabel_->setText(title);
  // Added at alpha 0 and faded to 1 over kFade seconds; the weak capture lets the view go if it is
  // released during the fade.
  setAlpha(0);
  view->addSubview(shared());
  std::weak_ptr<RARFileListView> weak = std::static_pointer_cast<RARFileListView>(shared());
  ui::View::animate(kFade, [weak] {
    if (auto s = weak.lock()) s->setAlpha(1);
  });
}

void RARFileListView::hide() {
  // hiding_ turns repeated calls, such as a back tap during the fade, into no-ops, so the delegate
  // hears of the hide once.
  if (hiding_) return;
  hiding_ = true;
  // Held until the fade has ended and the owner has heard of it.
  auto self = std::static_pointer_cast<RARFileListView>(shared());
  ui::View::animate(
      kFade, [self] { self->setAlpha(0); },
      [self](bool) {
        self->removeFromSuperview();
        if (auto d = self->delegate()) d->fileListViewDidHide();
      });
}

int RARFileListView::tableViewNumberOfRowsInSection(ui::TableView&, int) { return int(fileArray_.size()); }

std::shared_ptr<ui::TableViewCell> RARFileListView::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
  auto label = cell->textLabel();
  const auto row = size_t(indexPath.row);
  // A row beyond fileArray_ gets empty text rather than an out-of-range read.
  label->setText(row < fileArray_.size() ? displayName(fileArray_[row]) : std::string());
  label->setTextAlignment(gfx::TextAlignment::Left);
  label->setAdjustsFontSizeToFitWidth(true);
  return cell;
}

void RARFileListView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // During the fade a tap is deselected but not reported.
  if (hiding_) return;
  if (auto d = delegate()) d->fileClickedAtIndex(indexPath.row);
  hide();
}
