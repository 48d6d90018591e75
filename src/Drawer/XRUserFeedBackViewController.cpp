/*
 * Builds the feedback menu as a grouped table filling the page's content area, with the controller
 * as both data source and delegate. Each of its two rows pushes a fresh page onto the navigation
 * stack, and the back button pops this one.
 */
#include "Drawer/XRUserFeedBackViewController.h"

#include "Drawer/DrawerLook.h"
#include "Drawer/XRFeedBackViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"

void XRUserFeedBackViewController::viewDidLoad() {
  DrawDismissBaseViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(UIColorManage::getTableBackColor());
  setPageNavBarBackground(*this, kDrawerNavBar);
  tableView_ = std::make_shared<ui::TableView>(pageContentFrame(root->bounds()), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(gfx::Color::clear());
  tableView_->setBounces(false);
  // The page registers itself with the table through its shared pointer, while the back button's
  // closure holds only a weak one, so that closure does not keep the page alive.
  auto self = std::static_pointer_cast<XRUserFeedBackViewController>(sharedController());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  root->addSubview(tableView_);
  setPageTitle(*this, base::Bundle::localizedString("User Feedback"), {.width = 280});
  std::weak_ptr<XRUserFeedBackViewController> weak = self;
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
}

// Without a navigation controller, the back button does nothing.
void XRUserFeedBackViewController::dismiss() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int XRUserFeedBackViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return 2; }

std::shared_ptr<ui::TableViewCell> XRUserFeedBackViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Cells are reused under one identifier. The disclosure arrow is set only when a cell is made,
  // and reused cells keep it. The text is set on every call: row 0 reads Feedback and any other
  // row reads Wish Book.
  auto cell = tableView.dequeueReusableCellWithIdentifier("feedbackCell");
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "feedbackCell");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  }
  cell->textLabel()->setText(base::Bundle::localizedString(indexPath.row == 0 ? "Feedback" : "Wish Book"));
  return cell;
}

void XRUserFeedBackViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  // The row's highlight is cleared with animation first. Rows other than 0 and 1 push nothing, and
  // without a navigation controller the new page is dropped.
  tableView.deselectRowAtIndexPath(indexPath, true);
  std::shared_ptr<ui::ViewController> page;
  if (indexPath.row == 0) page = std::make_shared<XRFeedBackViewController>();
  if (indexPath.row == 1) page = std::make_shared<XRWishBookViewController>();
  if (page && navigationController()) navigationController()->pushViewController(page, true);
}
