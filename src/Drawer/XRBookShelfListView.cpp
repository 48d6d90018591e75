/*
 * Builds a drop-down panel for picking shelves. Its table shows one row per shelf, read from
 * JWBookShelfManagement each time the table asks, and then a trailing "Add Shelf" row. Under the
 * list sits an edit button, and a dimmed full-size back button hides the panel when tapped. Each
 * XRAddShelfItemCell switches between a label, an inline text field and a transparent button over
 * the name, and sends new or changed names back to the panel through its cell delegate. The panel
 * writes those names to the manager. Selections and deletions go to the panel's own delegate,
 * which acts on them.
 */
#include "Drawer/XRBookShelfListView.h"

#include <algorithm>

#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"

namespace {
// The add row's plus icon is a 19-point square, set 4 points to the left of the name.
constexpr double kIconSize = 19;
constexpr double kIconGap = 4;
constexpr double kListHeight = 160;  // the list's height at the least
constexpr double kUnderList = 50;    // the panel's band under the list, for the edit button
}  // namespace

// ---- One row ----

std::shared_ptr<XRAddShelfItemCell> XRAddShelfItemCell::create(const std::string& reuseIdentifier) {
  // The subviews are built after make_shared, not in the constructor, because setUpSubviews passes
  // shared() to the text field and to the button action, and that needs an owning shared_ptr.
  auto cell = std::make_shared<XRAddShelfItemCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
  cell->setUpSubviews();
  return cell;
}

XRAddShelfItemCell::XRAddShelfItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {}

void XRAddShelfItemCell::setUpSubviews() {
  // Keeps a second call from building a second set of subviews.
  if (nameField_) return;
  nameField_ = std::make_shared<ui::TextField>();
  nameField_->setTextAlignment(gfx::TextAlignment::Center);
  nameField_->setBackgroundColor(gfx::Color::clear());
  nameField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  nameField_->setReturnKeyType(ui::ReturnKeyType::Done);
  nameField_->setFont(gfx::Font::systemFont(18));
  nameField_->layer().setBorderWidth(0.5);
  nameField_->layer().setBorderColor(gfx::Color::gray());
  nameField_->layer().setCornerRadius(2);
  // The cell is its own text field delegate, so a Return key press reaches textFieldShouldReturn.
  nameField_->setDelegate(std::static_pointer_cast<XRAddShelfItemCell>(shared()));
  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setTextAlignment(gfx::TextAlignment::Left);
  nameLabel_->setBackgroundColor(gfx::Color::clear());
  nameLabel_->setFont(gfx::Font::systemFont(18));
  imgView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("add_shelf"));
  imgView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  topBtn_ = ui::Button::create();
  topBtn_->setBackgroundColor(gfx::Color::clear());
  // The action holds the cell weakly, so the closure stored in the cell's own button does not keep
  // the cell alive.
  std::weak_ptr<XRAddShelfItemCell> weak = std::static_pointer_cast<XRAddShelfItemCell>(shared());
  topBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->topBtnClicked();
  });
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{nameField_, nameLabel_, imgView_, topBtn_})
    contentView()->addSubview(v);
  reset();
}

void XRAddShelfItemCell::reset() {
  // The panel calls this before each reuse, so no mode or shelf carries over from the row a
  // recycled cell showed before. bAddMode_ is cleared too, so only the add row sets it again. The
  // icon hidden here is shown again by layoutSubviews in add mode.
  bAddMode_ = bEditMode_ = bInputMode_ = false;
  nameField_->setHidden(true);
  topBtn_->setHidden(true);
  imgView_->setHidden(true);
  nameLabel_->setHidden(false);
  nameLabel_->setEnabled(true);
  shelfItem_.reset();
}

void XRAddShelfItemCell::requestWithShelfItem(const std::shared_ptr<VQBookShelfItem>& item) {
  if (!item) return;
  nameLabel_->setText(item->shelfName());
  nameField_->setText(item->shelfName());
  // A flag of -1 marks the placeholder "Add Shelf" item. The cell shows its name but keeps no
  // shelf, so a rename in edit mode finds nothing to change.
  if (item->shelfFlag() != -1) shelfItem_ = item;
  setNeedsLayout();
}

// Input mode opens the field for a new shelf's name, prefilled with the localized "No Category"
// and focused. It is refused while the cell is in edit mode. Turning input mode off brings back
// the label and the plus icon.
void XRAddShelfItemCell::setInputMode(bool on) {
  if (on) {
    if (bEditMode_) return;
    bInputMode_ = true;
    nameField_->setHidden(false);
    nameLabel_->setHidden(true);
    topBtn_->setHidden(true);
    imgView_->setHidden(true);
    nameField_->setText(base::Bundle::localizedString("No Category"));
    nameField_->becomeFirstResponder();
    return;
  }
  bInputMode_ = false;
  nameField_->setHidden(true);
  topBtn_->setHidden(true);
  imgView_->setHidden(false);
  nameLabel_->setHidden(false);
  nameField_->resignFirstResponder();
}

void XRAddShelfItemCell::setEditMode(bool on) {
  // An add row with its field open is closed first, so the field and keyboard are gone before edit
  // mode shows the label. The rename button shows only while edit mode is on.
  if (bAddMode_ && bInputMode_) setInputMode(false);
  bEditMode_ = on;
  nameLabel_->setHidden(false);
  nameField_->setHidden(true);
  topBtn_->setHidden(!on);
}

// A disabled label shows greyed. The panel uses this for the default shelves in edit mode.
void XRAddShelfItemCell::setDisable(bool disable) { nameLabel_->setEnabled(!disable); }

void XRAddShelfItemCell::topBtnClicked() {
  // If the field already shows, a rename is under way, so a second tap does nothing.
  if (!nameField_->isHidden()) return;
  nameField_->setHidden(false);
  nameField_->becomeFirstResponder();
  nameLabel_->setHidden(true);
  topBtn_->setHidden(true);
}

// The keyboard is dismissed before any check, so even a refused name closes it. Empty text returns
// false in both modes, and so does edit mode on a cell without a shelf.
bool XRAddShelfItemCell::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  const std::string text = field.text();
  auto d = delegate_.lock();
  if (bEditMode_) {
    if (text.empty() || !shelfItem_) return false;
    // The name is set on the cell's shelf item before the delegate hears of it, so
    // shelfItemCellItemModified reads the new name from the item.
    shelfItem_->setShelfName(text);
    if (d) d->shelfItemCellItemModified(*this, *shelfItem_);
    return true;
  }
  if (text.empty()) return false;
  if (d) d->shelfItemCellAddItemWithName(*this, text);
  return true;
}

void XRAddShelfItemCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width(), h = contentView()->bounds().height();
  nameField_->setFrame({30, 5, w - 60, h - 10});
  const double T = nameLabel_->font().sizeOf(nameLabel_->text()).width;
  // For example, with a content width of 320 and a name 80 wide, the add row centres 103 points:
  // the icon at x 108.5 and the name at x 131.5. A plain row centres the name alone at x 120.
  const double contentWidth = bAddMode_ ? T + kIconSize + kIconGap : T;
  double x = (w - contentWidth) / 2;
  if (bAddMode_ && !bInputMode_) {
    imgView_->setFrame({x, (h - kIconSize) / 2, kIconSize, kIconSize});
    imgView_->setHidden(false);
    x += kIconSize + kIconGap;
  }
  // topBtn_ takes the label's frame, so only a tap on the name itself starts a rename.
  nameLabel_->setFrame({x, 0, T, bounds().height()});
  topBtn_->setFrame(nameLabel_->frame());
}

// ---- The panel ----

std::shared_ptr<XRBookShelfListView> XRBookShelfListView::initWithFrame(const gfx::Rect& frame) {
  // build runs after make_shared because it passes shared() to the table as its data source and
  // delegate, and to the button actions.
  auto v = std::make_shared<XRBookShelfListView>(frame);
  v->build();
  return v;
}

XRBookShelfListView::XRBookShelfListView(const gfx::Rect& frame) : ui::View(frame) {}

void XRBookShelfListView::build() {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  backView_ = std::make_shared<ui::View>();
  backView_->setBackgroundColor(UIColorManage::getTableBackColor());
  addSubview(backView_);

  auto self = std::static_pointer_cast<XRBookShelfListView>(shared());
  std::weak_ptr<XRBookShelfListView> weak = self;
  itemTable_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
  itemTable_->setBackgroundColor(gfx::Color::clear());
  itemTable_->setRowHeight(kRowHeight);
  // Each new cell gets the panel as its delegate, held weakly. Added and renamed names come back
  // through shelfItemCellAddItemWithName and shelfItemCellItemModified.
  itemTable_->registerCell(kCellIdentifier, [weak](const std::string& id) -> std::shared_ptr<ui::TableViewCell> {
    auto cell = XRAddShelfItemCell::create(id);
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setDelegate(weak);
    return cell;
  });
  itemTable_->setDataSource(self);
  itemTable_->setDelegate(self);
  addSubview(itemTable_);

  editBtn_ = ui::Button::create();
  // The rounded ends keep their shape: only the middle of the picture stretches.
  const gfx::EdgeInsets caps(6, 6, 6, 6);
  editBtn_->setBackgroundImage(UIImageEx::imageNamed("btn_download_n").resizable(caps), ui::ControlStateNormal);
  editBtn_->setBackgroundImage(UIImageEx::imageNamed("btn_download_p").resizable(caps), ui::ControlStateHighlighted);
  editBtn_->setTitle(base::Bundle::localizedString("Edit"), ui::ControlStateNormal);
  editBtn_->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
  editBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->editBtnClicked();
  });
  addSubview(editBtn_);

  backBtn_ = ui::Button::create();
  backBtn_->setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
  backBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->backBtnClicked();
  });
  addSubview(backBtn_);
  // The dimmed backBtn_ covers the whole panel from behind the list and the edit button, so a tap
  // anywhere else hides the panel.
  sendSubviewToBack(backBtn_.get());
}

void XRBookShelfListView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  backBtn_->setFrame({0, 0, W, H});
  // The list is 160 points high, or as high as its rows where they need more (the three fixed
  // shelves and the add row take 176) and the panel has room: the edit button lies below the
  // last row, not over it.
  const int rows = itemTable_->numberOfRowsInSection(0);
  // Example with H = 600: six rows give min(264, 550) = 264, so the list is 264 high and the edit
  // button starts at y 267. Two rows give 88, which is raised to 160. The 50-point band holds the
  // 44-point button 3 points below the list.
  const double listHeight = std::max(kListHeight, std::min(rows * kRowHeight, H - kUnderList));
  backView_->setFrame({0, 0, W, listHeight + kUnderList});
  itemTable_->setFrame({0, 0, W, listHeight});
  editBtn_->setFrame({60, itemTable_->frame().maxY() + 3, W - 120, 44});
}

void XRBookShelfListView::showInView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  view->addSubview(shared());
  // The panel is added fully transparent and faded in over kFade. The delegate hears of it only
  // when the fade ends. The closures hold the panel weakly, so it can be released mid-fade.
  setAlpha(0);
  std::weak_ptr<XRBookShelfListView> weak = std::static_pointer_cast<XRBookShelfListView>(shared());
  ui::View::animate(
      kFade,
      [weak] {
        if (auto s = weak.lock()) s->setAlpha(1);
      },
      [weak](bool) {
        auto s = weak.lock();
        if (!s) return;
        if (auto d = s->delegate()) d->xrBookShelfListViewDidAppear(*s);
      });
}

void XRBookShelfListView::hide() {
  // Held until the fade has ended and the owner has heard of it.
  auto self = std::static_pointer_cast<XRBookShelfListView>(shared());
  ui::View::animate(
      kFade, [self] { self->setAlpha(0); },
      [self](bool) {
        self->removeFromSuperview();
        if (auto d = self->delegate()) d->xrBookShelfListViewDidDisAppear(*self);
      });
}

void XRBookShelfListView::editBtnClicked() {
  bEditMode_ = !bEditMode_;
  editBtn_->setTitle(base::Bundle::localizedString(bEditMode_ ? "Done" : "Edit"), ui::ControlStateNormal);
  itemTable_->setEditing(bEditMode_, false);
  // The table reloads because the add row comes and goes and each cell's edit state is set in
  // tableViewCellForRowAtIndexPath. The layout is marked stale because the row count sets the
  // list's height.
  itemTable_->reloadData();
  setNeedsLayout();
}

int XRBookShelfListView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  const int n = static_cast<int>(JWBookShelfManagement::shareManager().getAllBookShelfItems().size());
  // For example, four shelves give five rows normally and four in edit mode, where the add row is
  // dropped.
  return bEditMode_ ? n : n + 1;
}

std::shared_ptr<ui::TableViewCell> XRBookShelfListView::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<XRAddShelfItemCell>(
      table.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  if (!cell) return std::make_shared<ui::TableViewCell>();
  // Clears whatever state the recycled cell kept before this row fills it.
  cell->reset();
  auto& shelves = JWBookShelfManagement::shareManager();
  const int n = static_cast<int>(shelves.getAllBookShelfItems().size());
  const int row = indexPath.row;
  if (row >= n) {
    cell->setBAddMode(true);
    cell->requestWithShelfItem(std::make_shared<VQBookShelfItem>(base::Bundle::localizedString("Add Shelf"), -1));
    return cell;
  }
  cell->requestWithShelfItem(shelves.getShelfItemAtIndex(row));
  // Rows below the manager's default shelf count are fixed. Outside edit mode every row looks
  // alike. In edit mode fixed rows get a greyed label and no rename button, and all other shelves
  // get a rename button.
  const bool fixed = row < shelves.getDefaultShelfNum();
  if (!bEditMode_) {
    cell->setEditMode(false);
    cell->setDisable(false);
  } else {
    cell->setEditMode(!fixed);
    cell->setDisable(fixed);
  }
  return cell;
}

bool XRBookShelfListView::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto& shelves = JWBookShelfManagement::shareManager();
  const int n = static_cast<int>(shelves.getAllBookShelfItems().size());
  // For example, with 3 default shelves and 5 in all, only rows 3 and 4 can be deleted. The add
  // row never can.
  return indexPath.row >= shelves.getDefaultShelfNum() && indexPath.row < n;
}

void XRBookShelfListView::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                       ui::TableViewCellEditingStyle style,
                                                                       const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  // The deletion is checked again here. The panel only reports it: nothing is removed from the
  // manager and the table is not reloaded.
  if (!tableViewCanEditRowAtIndexPath(table, indexPath)) return;
  auto shelf = JWBookShelfManagement::shareManager().getShelfItemAtIndex(indexPath.row);
  if (!shelf) return;
  if (auto d = delegate()) d->xrBookShelfListViewShelfRemoved(*this, *shelf);
}

std::optional<double> XRBookShelfListView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

ui::TableViewCellEditingStyle XRBookShelfListView::tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                          const ui::IndexPath&) {
  // Every row offers Delete; tableViewCanEditRowAtIndexPath decides which rows may actually use
  // it.
  return ui::TableViewCellEditingStyle::Delete;
}

void XRBookShelfListView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // In edit mode a tap only clears the selection.
  if (bEditMode_) return;
  auto& shelves = JWBookShelfManagement::shareManager();
  const int n = static_cast<int>(shelves.getAllBookShelfItems().size());
  if (indexPath.row >= n) {
    // cellForRowAtIndexPath may return no cell for a row off screen, and then the tap does
    // nothing.
    if (auto cell = std::dynamic_pointer_cast<XRAddShelfItemCell>(table.cellForRowAtIndexPath(indexPath)))
      cell->setInputMode(true);
    return;
  }
  auto shelf = shelves.getShelfItemAtIndex(indexPath.row);
  if (shelf)
    if (auto d = delegate()) d->xrBookShelfListViewShelfSelected(*this, *shelf);
}

void XRBookShelfListView::shelfItemCellAddItemWithName(XRAddShelfItemCell&, const std::string& name) {
  auto& shelves = JWBookShelfManagement::shareManager();
  // A new shelf takes the flag the manager hands out. The reload and relayout show its row, and
  // the list may grow.
  shelves.addBookShelf(VQBookShelfItem(name, shelves.getAvailableaShelfFlag()));
  itemTable_->reloadData();
  setNeedsLayout();
}

void XRBookShelfListView::shelfItemCellItemModified(XRAddShelfItemCell&, VQBookShelfItem& item) {
  // The rename reaches the manager by the shelf's flag, with the name the cell has already set on
  // the item.
  JWBookShelfManagement::shareManager().editBookShelfToName(item.shelfFlag(), item.shelfName());
}
