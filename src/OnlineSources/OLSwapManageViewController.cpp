/*
 * Shows OLBookSwapManager's caching queue as a table. The controller is the table's own data
 * source and delegate: it reads the row count and each row's job from the queue by index and fills
 * one OLSwapManageCell per row. Each cell is first prepared by setUpSubviews, then filled by
 * requestLayoutWithSwapStatus. Its button asks the queue to pause or start the job, and its
 * observer redraws the count and bar when the queue reports progress for the cell's book. The
 * controller reloads every row when it appears and when a job finishes, and keeps the empty-queue
 * text in step with the count.
 */
#include "OnlineSources/OLSwapManageViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "Utilites/NotificationNames.h"

namespace {

// Builds the row's count text: 12 done of 40 gives "12/40" followed by the fixed suffix.
std::string countText(int64_t done, int64_t total) { return std::to_string(done) + "/" + std::to_string(total) + "章"; }

gfx::Color buttonTitleColor() { return *UIColorEx::colorWithHexString("23272d"); }

}  // namespace

// ------------------------------------------------------------------------------- the row

OLSwapManageCell::OLSwapManageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier), pad_(onPad()) {
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setTextColor(gfx::Color::black());
  titleLabel_->setFont(gfx::Font::systemFont(pad_ ? 28 : 16));
  titleLabel_->setAdjustsFontSizeToFitWidth(true);
  // Sizes follow pad_, read once from onPad() at construction; on a pad the minimum font equals
  // the font size, so the title only shrinks to fit on phones.
  titleLabel_->setMinimumFontSize(pad_ ? 28 : 12);
  titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  titleLabel_->setBackgroundColor(gfx::Color::clear());

  // The progress and status labels share one style, so both are built through pointers to their
  // members.
  for (auto* label : {&progressLabel_, &statusLabel_}) {
    *label = std::make_shared<ui::Label>();
    (*label)->setTextColor(gfx::Color::lightGray());
    (*label)->setFont(gfx::Font::systemFont(pad_ ? 28 : 12));
    (*label)->setTextAlignment(gfx::TextAlignment::Left);
    (*label)->setBackgroundColor(gfx::Color::clear());
  }

  const auto kButtonTitle = buttonTitleColor();
  controlBtn_ = ui::Button::create(ui::ButtonType::Custom);
  // Both background images stretch while keeping a 3-point border unscaled on each side.
  controlBtn_->setBackgroundImage(UIImageEx::imageNamed("commenBtn_gry_n").resizable({3, 3, 3, 3}),
                                  ui::ControlStateNormal);
  controlBtn_->setBackgroundImage(UIImageEx::imageNamed("commenBtn_gry_p").resizable({3, 3, 3, 3}),
                                  ui::ControlStateHighlighted);
  controlBtn_->setTitleColor(kButtonTitle, ui::ControlStateNormal);
  // The title fades to 70% alpha when highlighted and 50% when disabled, which is how a finished
  // job's button looks.
  controlBtn_->setTitleColor(kButtonTitle.withAlpha(0.7), ui::ControlStateHighlighted);
  controlBtn_->setTitleColor(kButtonTitle.withAlpha(0.5), ui::ControlStateDisabled);
  controlBtn_->setTitleFont(gfx::Font::systemFont(pad_ ? 22 : 14));

  progressView_ = std::make_shared<ui::ProgressView>();
  progressView_->setTrackTintColor(kButtonTitle);
  progressView_->setProgressTintColor(UIColorManage::getThemeColor());
  // The half-full bar only lasts until showProgress sets the job's value.
  progressView_->setProgress(0.5);

  setBackgroundColor(gfx::Color::clear());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);

  // The button action and the progress observer both call back into this cell through this
  // pointer.
  OLSwapManageCell* raw = this;
  controlBtn_->addAction(ui::ControlEventTouchUpInside,
                         [raw](ui::Control&, const ui::Event*) { raw->controlBtnClicked(); });
  // Every cell observes every progress notification; updatedProgress drops those meant for other
  // books.
  progressObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kOLBookSwapProgressChanged, nullptr, [raw](const base::Notification& n) { raw->updatedProgress(n); });
}

// Reused cells pass through here on every fill; built_ keeps the views from being added twice.
void OLSwapManageCell::setUpSubviews() {
  if (built_) return;
  built_ = true;
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{titleLabel_, progressLabel_, statusLabel_,
                                                                        controlBtn_, progressView_})
    contentView()->addSubview(v);
}

void OLSwapManageCell::showProgress(int64_t done, int64_t total) {
  progressLabel_->setText(countText(done, total));
  // A job without a stored chapter list has no total: the bar stays empty.
  double p = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
  // A done count above the total gives a full bar: 12 done of 10 is 1.2, drawn as 1.0.
  progressView_->setProgress(std::clamp(p, 0.0, 1.0));
}

void OLSwapManageCell::requestLayoutWithSwapStatus(const std::shared_ptr<OLBookSwapStatus>& status) {
  status_ = status;
  // A null job leaves the views showing whatever the previous job drew.
  if (!status) return;
  auto book = JWBookManager::manager().getBookFromBookId(status->bookId);
  // A book missing from the library leaves the title empty.
  titleLabel_->setText(book ? book->bookName() : std::string());
  auto& queue = OLBookSwapManager::manager();
  // Only the job the queue is downloading right now shows the queue's live chapter count; any
  // other job shows the count stored in its record.
  const int64_t done = queue.isBookDownloading(status->bookId) ? queue.curentDownNum() : status->getCurSwapNum();
  showProgress(done, status->getRealTotalLength());
  // The state's text and the button's title, by state (1..5); a finished job's button is off.
  static constexpr const char* kTexts[][2] = {{"Downloading", "Pause"},
                                              {"Pause", "Start"},
                                              {"Waiting", "Pause"},
                                              {"Finished", "Finished"},
                                              {"Failed", "Retry"}};
  // The button's enabled state is set before the range check, so it also applies to a state
  // outside 1..5.
  controlBtn_->setEnabled(status->swapStatus != kSwapFinished);
  if (status->swapStatus < kSwapDownloading || status->swapStatus > kSwapFailed) return;
  // The state minus kSwapDownloading picks the row: Waiting (3) gives index 2, so "Waiting" and
  // "Pause".
  const auto& texts = kTexts[status->swapStatus - kSwapDownloading];
  statusLabel_->setText(textutil::localized(texts[0]));
  controlBtn_->setTitle(textutil::localized(texts[1]));
}

// The labels change at once, before the queue acts, so the row shows the new state even if no
// reload follows.
void OLSwapManageCell::controlBtnClicked() {
  if (!status_) return;
  auto& queue = OLBookSwapManager::manager();
  // The id is copied first because the queue calls below may reload the table and give this cell
  // another job; the check after the switch detects that.
  const std::string bookId = status_->bookId;
  switch (status_->swapStatus) {
    // A running or waiting job is paused, and the button then offers Start.
    case kSwapDownloading:
    case kSwapWaiting:
      statusLabel_->setText(textutil::localized("Pause"));
      controlBtn_->setTitle(textutil::localized("Start"));
      queue.pauseSwapingBook(bookId);
      break;
    case kSwapPaused:
    case kSwapFailed:
      // Whether another book is already downloading is read before the start call. A job started
      // behind another one shows as waiting, and a lone job shows as downloading.
      statusLabel_->setText(textutil::localized(queue.isHaveBookDownloading() ? "Waiting" : "Downloading"));
      controlBtn_->setTitle(textutil::localized("Pause"));
      queue.startSwapingBook(bookId);
      break;
    // A press on a finished job only redraws the row and turns the button off.
    case kSwapFinished:
      statusLabel_->setText(textutil::localized("Finished"));
      controlBtn_->setTitle(textutil::localized("Finished"));
      controlBtn_->setEnabled(false);
      break;
    default:
      break;
  }
  // The next press acts on the stored state. The queue's change may have reloaded the list and
  // given this cell another job meanwhile: that one is kept.
  if (!status_ || status_->bookId != bookId) return;
  // The job is read back from the queue so the next press sees the state the queue just set. If
  // the queue no longer has the job, the old record stays.
  if (auto fresh = OLBookSwapManager::manager().swapStatusWithBookId(bookId)) status_ = fresh;
}

// Only a userInfo object whose "bookId" text equals this row's book changes the row; every other
// notification is ignored.
void OLSwapManageCell::updatedProgress(const base::Notification& note) {
  if (!status_) return;
  const auto& info = note.userInfo();
  if (!info.is_object()) return;
  auto id = info.find("bookId");
  if (id == info.end() || !id->is_string() || id->get<std::string>() != status_->bookId) return;
  int64_t cur = 0, length = 0;
  JWBaseDataObject::readInt(info, "curSwapIndex", cur);
  JWBaseDataObject::readInt(info, "swapLength", length);
  showProgress(cur, length);
}

void OLSwapManageCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Sizes double on a pad. On a phone, in a 62-point row, the title sits at (16, 12) with height
  // 18. Both small labels sit at y 36, the bar runs along the bottom from y 60, and the 60 by 30
  // button sits at (cw − 76, 16), centred vertically.
  const double m = pad_ ? 32 : 16;
  const double top = pad_ ? 24 : 12;
  const double bw = pad_ ? 90 : 60;
  const double bh = pad_ ? 45 : 30;
  const double W = bounds().width();
  const auto content = contentView()->bounds();
  const double cw = content.width();
  const double ch = content.height();
  // The title's width leaves room for the button plus 2.2 margins, measured on the cell's full
  // width rather than the content view's.
  titleLabel_->setFrame({m, top, W - bw - 2.2 * m, pad_ ? 36.0 : 18.0});
  const double y = titleLabel_->frame().maxY() + top / 2;
  progressLabel_->setFrame({m, y, pad_ ? 180.0 : 90.0, pad_ ? 28.0 : 14.0});
  // The status label starts 10 points to the right of the progress label.
  statusLabel_->setFrame({progressLabel_->frame().maxX() + 10, y, pad_ ? 160.0 : 100.0, pad_ ? 28.0 : 14.0});
  progressView_->setFrame({0, ch - 2, cw, 2});
  controlBtn_->setFrame({cw - m - bw, (ch - bh) / 2, bw, bh});
}

// ---------------------------------------------------------------------------- the screen

void OLSwapManageViewController::loadView() {
  // The base view is replaced by the table, so view() and table() return the same object from here
  // on.
  ui::ViewController::loadView();
  auto tableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  // The controller becomes its own data source and delegate through its shared pointer.
  auto self = std::static_pointer_cast<OLSwapManageViewController>(sharedController());
  tableView->setDataSource(self);
  tableView->setDelegate(self);
  tableView->setBackgroundColor(UIColorManage::getTableBackColor());
  tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // The bars lie over the top of the table.
  tableView->setContentInset({kPageTopBars, 0, 0, 0});
  setView(tableView);
}

// Returns null when the view is not a table view; callers check for that before use.
std::shared_ptr<ui::TableView> OLSwapManageViewController::table() {
  return std::dynamic_pointer_cast<ui::TableView>(view());
}

void OLSwapManageViewController::viewDidLoad() {
  setPageTitle(*this, textutil::localized("Swap manage"), {.width = 200});
  // The empty-queue text sits 100 points down inside the table, inset 10 points on each side.
  noSwapLabel_ = std::make_shared<ui::Label>(gfx::Rect(10, 100, view()->bounds().width() - 20, 30));
  noSwapLabel_->setText(textutil::localized("No swap book"));
  noSwapLabel_->setTextAlignment(gfx::TextAlignment::Center);
  noSwapLabel_->setTextColor(*UIColorEx::colorWithHexString("d5d5d5"));
  noSwapLabel_->setFont(gfx::Font::systemFont(20));
  view()->addSubview(noSwapLabel_);
  // The text is hidden whenever the queue holds at least one job.
  noSwapLabel_->setHidden(OLBookSwapManager::manager().numOfSwappingBook() > 0);
  // The back action and the finished observer hold the controller weakly, so neither keeps the
  // screen alive, and both do nothing once it is gone.
  std::weak_ptr<OLSwapManageViewController> weak =
      std::static_pointer_cast<OLSwapManageViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto self = weak.lock()) self->dismiss();
  });
  setRightButton();
  setPageNavBarBackground(*this);
  // When a job finishes, every row is reloaded, so state texts and buttons are redrawn from the
  // queue.
  finishedObservation_ = base::NotificationCenter::defaultCenter().addObserver(notify::kOLBookSwapFinished, nullptr,
                                                                               [weak](const base::Notification&) {
                                                                                 if (auto self = weak.lock())
                                                                                   self->reloadView();
                                                                               });
}

void OLSwapManageViewController::setRightButton() {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setBackgroundColor(gfx::Color::clear());
  button->setBounds(gfx::Rect(0, 0, 60, 30));
  button->setTitle(textutil::localized("Edit"), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateHighlighted);
  std::weak_ptr<OLSwapManageViewController> weak =
      std::static_pointer_cast<OLSwapManageViewController>(sharedController());
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto page = weak.lock()) page->editClicked();
  });
  editButton_ = button;
  auto item = ui::BarButtonItem::withCustomView(button);
  // On system 7.0 and later, a fixed space of −10 precedes the button and pulls it toward the
  // bar's edge.
  if (ui::Device::current().systemVersionNumber() >= 7.0) {
    navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-10), item});
  } else {
    navigationItem().setRightBarButtonItem(item);
  }
}

void OLSwapManageViewController::editClicked() {
  auto t = table();
  if (!t) return;
  // Editing toggles with animation, and the title then names the next action: Done while editing,
  // Edit otherwise.
  t->setEditing(!t->isEditing(), true);
  if (editButton_) editButton_->setTitle(textutil::localized(t->isEditing() ? "Done" : "Edit"), ui::ControlStateNormal);
}

void OLSwapManageViewController::viewWillAppear(bool) {
  setPageNavBarBackground(*this);
  reloadView();  // jobs may have been added elsewhere meanwhile
  // The display stays awake while the screen is shown; viewWillDisappear turns the idle timer back
  // on.
  ui::Application::shared().setIdleTimerDisabled(true);
}

void OLSwapManageViewController::viewWillDisappear(bool) { ui::Application::shared().setIdleTimerDisabled(false); }

void OLSwapManageViewController::dismiss() {
  auto nav = navigationController();
  if (!nav) return;
  // bPush_ must match how the screen was shown: a pushed screen pops, a presented one is
  // dismissed. Without a navigation controller nothing happens.
  if (bPush_)
    nav->popViewControllerAnimated(true);
  else
    nav->dismissViewController(true);
}

void OLSwapManageViewController::reloadView() {
  if (auto t = table()) t->reloadData();
}

std::optional<double> OLSwapManageViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&) {
  // This matches layoutSubviews: on a phone, 62 points leaves 16 above and 16 below the 30-point
  // button.
  return onPad() ? 122 : 62;
}

int OLSwapManageViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  const auto count = static_cast<int>(OLBookSwapManager::manager().numOfSwappingBook());
  // The table asks for this count on every reload, so the empty-queue text follows each reload
  // here.
  if (noSwapLabel_) noSwapLabel_->setHidden(count > 0);
  return count;
}

std::shared_ptr<ui::TableViewCell> OLSwapManageViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<OLSwapManageCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // A new cell is made when none is free for reuse; it is already held by its shared_ptr before
  // setUpSubviews, as that method requires.
  if (!cell) cell = std::make_shared<OLSwapManageCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
  cell->setUpSubviews();
  // Row i shows the queue's job i, so rows follow the queue's order.
  cell->requestLayoutWithSwapStatus(OLBookSwapManager::manager().swapStatusAtIndex(indexPath.row));
  return cell;
}

void OLSwapManageViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                              ui::TableViewCellEditingStyle style,
                                                                              const ui::IndexPath& indexPath) {
  // Only deletion is handled; any other editing style is ignored.
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  auto& queue = OLBookSwapManager::manager();
  // A row outside the queue's range leaves both the queue and the table untouched.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(queue.numOfSwappingBook())) return;
  // The job leaves the queue before its row is removed, so the count the table asks for next no
  // longer includes it.
  queue.removeSwapBookAtIndex(indexPath.row);
  tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
  // The empty-queue text shows again once the last job is deleted.
  if (noSwapLabel_) noSwapLabel_->setHidden(queue.numOfSwappingBook() > 0);
}

void OLSwapManageViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  // Rows do nothing on tap; the highlight is cleared at once with animation.
  tableView.deselectRowAtIndexPath(indexPath, true);
}
