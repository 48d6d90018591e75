/*
 * Builds and runs the drop-down menu. create makes the view and then build wires the backdrop
 * button and the table to it; build needs the object's shared pointer, so a view only constructed
 * has neither. showInView and dismiss animate the table between menuHideFrame and menuShowFrame,
 * both recomputed from the current bounds and row count. The view is also the table's data source
 * and delegate: it serves rows from menuArray_ and passes each choice on to its own delegate.
 */
#include "Utilites/Widgets/XRDrawMenuView.h"

#include <algorithm>

std::shared_ptr<XRDrawMenuView> XRDrawMenuView::create(const gfx::Rect& frame) {
  auto menu = std::make_shared<XRDrawMenuView>(frame);
  // build is a separate step after make_shared because it hands the object's shared pointer to the
  // button and the table.
  menu->build();
  return menu;
}

void XRDrawMenuView::build() {
  setBackgroundColor(gfx::Color::clear());
  backBtn_ = ui::Button::create();
  backBtn_->setBackgroundColor(gfx::Color(0, 0, 0, 0.3));
  auto self = std::static_pointer_cast<XRDrawMenuView>(shared());
  backBtn_->addTarget(self, &XRDrawMenuView::backBtnClicked, ui::ControlEventTouchUpInside);
  addSubview(backBtn_);

  // The table starts at its hidden frame, above the top edge, so it stays out of sight until
  // showInView slides it down.
  menuTable_ = std::make_shared<ui::TableView>(menuHideFrame());
  menuTable_->setBackgroundColor(gfx::Color::white());
  menuTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  menuTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  addSubview(menuTable_);
}

void XRDrawMenuView::layoutSubviews() { backBtn_->setFrame(bounds()); }

gfx::Rect XRDrawMenuView::menuShowFrame() const {
  // Height is 44 per row but never below 186: 3 rows give 132, which is raised to 186; 6 rows give
  // 264.
  const double height = std::max(kRowHeight * static_cast<double>(menuArray_.size()), kMinimumHeight);
  // x centres the 180-wide table: in bounds 320 wide, x = (320 - 180) / 2 = 70.
  return {(bounds().width() - kMenuWidth) / 2, 0, kMenuWidth, height};
}

gfx::Rect XRDrawMenuView::menuHideFrame() const {
  gfx::Rect r = menuShowFrame();
  // Setting y to minus the height puts the table's bottom edge exactly on the view's top edge; a
  // table 186 high gets y = -186.
  r.origin.y = -r.height();
  return r;
}

void XRDrawMenuView::setMenuArray(std::vector<std::string> items) {
  menuArray_ = std::move(items);
  // Before build has made the table, the items are only stored.
  if (menuTable_) menuTable_->reloadData();
}

void XRDrawMenuView::showInView(ui::View& view) {
  // The menu covers the whole host view, so the backdrop button catches a tap anywhere outside the
  // table.
  setFrame(view.bounds());
  view.addSubview(shared());
  // The table and backdrop go back to hidden and transparent first, so every show starts from the
  // same place, sized for the new bounds.
  menuTable_->setFrame(menuHideFrame());
  backBtn_->setAlpha(0);
  ui::View::animate(kAnimationDuration, [this] {
    backBtn_->setAlpha(0.3);
    menuTable_->setFrame(menuShowFrame());
  });
}

void XRDrawMenuView::dismiss() {
  // The completion holds only a weak pointer, so it does not keep the menu alive just to remove
  // it.
  std::weak_ptr<View> weak = shared();
  ui::View::animate(
      kAnimationDuration,
      [this] {
        backBtn_->setAlpha(0);
        menuTable_->setFrame(menuHideFrame());
      },
      [weak](bool) {
        if (auto v = weak.lock()) v->removeFromSuperview();
      });
}

void XRDrawMenuView::backBtnClicked(ui::Control&) { dismiss(); }

// There is one section, so the section index is ignored.
int XRDrawMenuView::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(menuArray_.size()); }

std::shared_ptr<ui::TableViewCell> XRDrawMenuView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
  static const std::string kIdentifier = "menuCell";
  auto cell = tableView.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kIdentifier);
  // A row the array no longer has keeps whatever text the cell already had.
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < menuArray_.size()) {
    cell->textLabel()->setText(menuArray_[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

std::optional<double> XRDrawMenuView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

void XRDrawMenuView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row is deselected because the menu stays open after a choice.
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Without a delegate, or once it has been released, the choice is dropped.
  if (auto d = delegate()) d->xrDrawMenuViewMenuClickedAtIndex(*this, indexPath.row);
}
