/*
 * Builds the contact page as a grouped table of two sections with two rows each, every row pairing
 * a localized caption on the left with a fixed contact value on the right. loadView creates the
 * table, makes the controller its data source and delegate, and keeps it in table_. The cell
 * method picks each row's texts from its position. Only the last row reacts to a tap, by opening
 * the web site address through the application.
 */
#include "Shell/ContactUsViewController.h"

#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

// Reuse identifier handed to dequeuePageRow for every row, since all rows share one layout.
constexpr const char* kContactCellId = "cellIdentifier";

}  // namespace

std::shared_ptr<ui::TableView> ContactUsViewController::tableView() const { return table_; }

void ContactUsViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(UIColorManage::getTableBackColor());
  auto table = std::make_shared<ui::TableView>(pageContentFrame(root->bounds()), ui::TableViewStyle::Grouped);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The controller registers itself as data source and delegate through the shared pointer from
  // sharedController, so the table refers to this same object.
  auto self = std::static_pointer_cast<ContactUsViewController>(sharedController());
  table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  table->setAlwaysBounceVertical(false);
  table->setBackgroundColor(UIColorManage::getTableBackColor());
  table->setBackgroundView(nullptr);
  root->addSubview(table);
  table_ = table;
}

void ContactUsViewController::viewDidLoad() {
  // Weak capture: the closure stored in the back item does not own the page, and does nothing once
  // the page is gone.
  std::weak_ptr<ContactUsViewController> weak = std::static_pointer_cast<ContactUsViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  navigationItem().setTitleView(makePageTitleLabel(base::Bundle::localizedString("Contact us")));
}

void ContactUsViewController::viewWillAppear(bool) { setPageNavBarBackground(*this); }

void ContactUsViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int ContactUsViewController::numberOfSectionsInTableView(ui::TableView&) { return 2; }
int ContactUsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) { return 2; }
std::optional<double> ContactUsViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 44;
}
std::optional<double> ContactUsViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) { return 10; }
std::optional<double> ContactUsViewController::tableViewHeightForFooterInSection(ui::TableView&, int) { return 20; }

std::shared_ptr<ui::TableViewCell> ContactUsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = dequeuePageRow(tableView, kContactCellId, 44);
  auto content = cell->contentView();

  // Falls back to the table's width while a new cell's content view still has zero width. At 320
  // wide on system 7 or later the right label is 320 - 115 - 15 = 190 wide; before system 7 it is
  // 20 narrower.
  const double contentWidth = content->bounds().width() > 0 ? content->bounds().width() : tableView.bounds().width();
  const double below7 = ui::Device::current().systemVersionNumber() < 7.0 ? 20 : 0;
  auto left = makePageRowLabel({15, 5, 100, 34}, gfx::TextAlignment::Left);
  auto right = makePageRowLabel({115, 5, contentWidth - 115 - 15 - below7, 34}, gfx::TextAlignment::Right);
  content->addSubview(left);
  content->addSubview(right);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::None);

  // Maps the index path to 0..3: (0,0) gives 0, (0,1) gives 1, (1,0) gives 2, and (1,1) falls to
  // default, the web site row that a tap opens.
  const int key = indexPath.section * 2 + indexPath.row;
  switch (key) {
    case 0:
      left->setText(base::Bundle::localizedString("Weibo"));
      right->setText(kWeiboAccount);
      break;
    case 1:
      left->setText(base::Bundle::localizedString("Testing QQ"));
      right->setText(kTestingGroup);
      break;
    case 2:
      left->setText(base::Bundle::localizedString("Business Cooperation"));
      right->setText(kBusinessMail);
      break;
    default: {
      left->setText(base::Bundle::localizedString("Website"));
      right->setText(kWebsiteHost);
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
      cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
      // The web site row narrows its right label by 20 more (190 becomes 170 at 320 wide) to leave
      // room for the disclosure indicator.
      gfx::Rect f = right->frame();
      f.size.width = contentWidth - 115 - 35 - below7;
      right->setFrame(f);
      break;
    }
  }
  return cell;
}

void ContactUsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
  // Deselects at once; only section 1 row 1, the row the default case fills with the web site,
  // does anything more.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section == 1 && indexPath.row == 1) ui::Application::shared().openURL(kWebsiteURL);
}
