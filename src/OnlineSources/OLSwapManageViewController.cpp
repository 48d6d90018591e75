#include "OnlineSources/OLSwapManageViewController.h"

#include "OnlineSources/OLBookSwapManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"

void OLSwapManageViewController::loadView() {
  ui::ViewController::loadView();
  auto tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  auto self = std::static_pointer_cast<OLSwapManageViewController>(sharedController());
  tableView->setDataSource(self);
  tableView->setDelegate(self);
  tableView->setBackgroundColor(UIColorManage::getTableBackColor());
  tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // The bars lie over the top of the table.
  tableView->setContentInset({kPageTopBars, 0, 0, 0});
  setView(tableView);
}

std::shared_ptr<ui::TableView> OLSwapManageViewController::table() {
  return std::dynamic_pointer_cast<ui::TableView>(view());
}

void OLSwapManageViewController::viewDidLoad() {
  auto label = makePageTitleLabel(base::Bundle::localizedString("Swap manage"));
  label->setFrame({0, 0, 200, 34});
  navigationItem().setTitleView(label);
  noSwapLabel_ = std::make_shared<ui::Label>(gfx::Rect(10, 100, view()->bounds().width() - 20, 30));
  noSwapLabel_->setText(base::Bundle::localizedString("No swap book"));
  noSwapLabel_->setTextAlignment(gfx::TextAlignment::Center);
  noSwapLabel_->setTextColor(*UIColorEx::colorWithHexString("d5d5d5"));
  noSwapLabel_->setFont(gfx::Font::systemFont(20));
  view()->addSubview(noSwapLabel_);
  std::weak_ptr<OLSwapManageViewController> weak = std::static_pointer_cast<OLSwapManageViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto self = weak.lock()) self->dismiss();
  });
  setPageNavBarBackground(*this);
  finishedObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      OLBookSwapManager::kFinishedNotification, nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->reloadView();
      });
}

void OLSwapManageViewController::viewWillAppear(bool) {
  setPageNavBarBackground(*this);
  ui::Application::shared().setIdleTimerDisabled(true);
}

void OLSwapManageViewController::viewWillDisappear(bool) { ui::Application::shared().setIdleTimerDisabled(false); }

void OLSwapManageViewController::dismiss() {
  auto nav = navigationController();
  if (!nav) return;
  if (bPush_) nav->popViewControllerAnimated(true);
  else nav->dismissViewController(true);
}

void OLSwapManageViewController::reloadView() {
  if (auto t = table()) t->reloadData();
}

int OLSwapManageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  const auto count = static_cast<int>(OLBookSwapManager::manager().waitingJobs().size());
  if (noSwapLabel_) noSwapLabel_->setHidden(count > 0);
  return count;
}

std::shared_ptr<ui::TableViewCell> OLSwapManageViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(gfx::Color::clear());
  }
  const auto& jobs = OLBookSwapManager::manager().waitingJobs();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(jobs.size())) return cell;
  const auto& job = jobs[static_cast<size_t>(indexPath.row)];
  auto book = JWBookManager::manager().getBookFromBookId(job.bookId);
  cell->textLabel()->setText(book ? book->bookName() : std::string());
  cell->textLabel()->setFont(gfx::Font::systemFont(16));
  if (auto detail = cell->detailTextLabel()) {
    detail->setText("0/" + std::to_string(job.length) + "章  " + base::Bundle::localizedString("Waiting"));
    detail->setFont(gfx::Font::systemFont(12));
    detail->setTextColor(gfx::Color::gray());
  }
  return cell;
}

void OLSwapManageViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                              ui::TableViewCellEditingStyle style,
                                                                              const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  auto& queue = OLBookSwapManager::manager();
  const auto& jobs = queue.waitingJobs();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(jobs.size())) return;
  auto book = JWBookManager::manager().getBookFromBookId(jobs[static_cast<size_t>(indexPath.row)].bookId);
  if (book) queue.removeSwapBook(book, false);
  tableView.reloadData();
}

void OLSwapManageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
}
