// The reading screen's side of the contents and bookmark side panel (its table, its header
// and its create-contents button), the progress slider of a plain-text book, and the chapter
// clock that follows every jump chosen there.
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/JWBookMarkTitleCell.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/XRReadingViewController.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Label.h"

namespace {

constexpr int kContentsSections = 3;
constexpr int kNameSection = 0;
constexpr int kChapterSection = 1;

bool networkDown() { return !JWNetworkStatusManagement::shareManager().isNetworkConnect(); }

}  // namespace

// ---- Chapter clock.

void XRReadingViewController::recordChapterChange(int64_t chapter) { session_->recordChapterChange(chapter); }

int64_t XRReadingViewController::currentChapterRow() const { return session_->currentChapterRow(); }

double XRReadingViewController::curReadPercent() { return session_->reader() ? session_->reader()->getPercent() : 0; }

std::shared_ptr<JWBookMark> XRReadingViewController::markAtRow(int64_t row) {
  auto marks = ReadBehaveManager::shareManager().getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  if (!marks || row < 0 || static_cast<size_t>(row) >= marks->size()) return nullptr;
  return (*marks)[static_cast<size_t>(row)];
}

// ---- Table.

int XRReadingViewController::numberOfSectionsInTableView(ui::TableView&) {
  return curTableType_ == 1 ? kContentsSections : 1;
}

int XRReadingViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  if (curTableType_ == 1) return section == kChapterSection ? static_cast<int>(session_->titles().size()) : 1;
  auto marks = ReadBehaveManager::shareManager().getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  return marks ? static_cast<int>(marks->size()) : 0;
}

std::optional<double> XRReadingViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                const ui::IndexPath& indexPath) {
  const bool pad = readerpanel::isPad();
  if (curTableType_ != 1) return pad ? 140 : 100;
  if (indexPath.section == kNameSection) return 100;
  if (indexPath.section == kChapterSection) return pad ? 80 : 48;
  return 80;
}

std::shared_ptr<ui::TableViewCell> XRReadingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  if (curTableType_ != 1) {
    auto cell = std::dynamic_pointer_cast<JWBookMarkManageCell>(table.dequeueReusableCellWithIdentifier("markCell"));
    if (!cell) cell = std::make_shared<JWBookMarkManageCell>(ui::TableViewCellStyle::Default, "markCell");
    if (auto mark = markAtRow(indexPath.row)) cell->requestWithTitle(mark->section(), mark->name());
    cell->setHeighLight(false);
    return cell;
  }
  if (indexPath.section == kNameSection) {
    auto cell = table.dequeueReusableCellWithIdentifier("LogoCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "LogoCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    for (const auto& sub : cell->contentView()->subviews()) sub->removeFromSuperview();
    auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, cell->bounds().width(), 100));
    label->setText(session_->book()->bookName());
    label->setFont(readerpanel::readerFont(30));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(readerpanel::isNight() ? readerpanel::hexColor("a99f9f") : gfx::Color::black());
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    cell->contentView()->addSubview(label);
    cell->setBackgroundColor(gfx::Color::clear());
    return cell;
  }
  if (indexPath.section != kChapterSection) {
    auto cell = table.dequeueReusableCellWithIdentifier("footerCell");
    if (!cell) cell = std::make_shared<JWBookMarkFooterCell>(ui::TableViewCellStyle::Default, "footerCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table.dequeueReusableCellWithIdentifier("titleCell"));
  if (!cell) cell = std::make_shared<JWBookMarkTitleCell>(ui::TableViewCellStyle::Default, "titleCell");
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < session_->titles().size()) cell->setTitle(session_->titles()[row]->name());
  // While a jump is laid out the reader is not asked for its percent.
  if (!session_->isBreakLining()) cell->setHeighLight(indexPath.row == currentChapterRow());
  if (session_->book()->isOnlineBook()) {
    const bool cached =
        session_->reader() && session_->reader()->isChapterSwapAtIndex(indexPath.row, session_->book()->bookId());
    if (cached) {
      cell->setMode(JWBookMarkTitleCell::kModeSwaped);
      cell->setBGrayMode(false);
    } else {
      cell->setMode(JWBookMarkTitleCell::kModeNone);
      cell->setBGrayMode(networkDown());
    }
  }
  return cell;
}

bool XRReadingViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return curTableType_ == 2;
}

ui::TableViewCellEditingStyle XRReadingViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                              const ui::IndexPath&) {
  return curTableType_ == 2 ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None;
}

void XRReadingViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                           ui::TableViewCellEditingStyle style,
                                                                           const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete || curTableType_ != 2) return;
  auto mark = markAtRow(indexPath.row);
  if (!mark) return;
  // The rows are the stored list in its order: the row's place names its own bookmark, also
  // when another one carries the same words.
  auto& records = ReadBehaveManager::shareManager();
  records.deleteMarkMarkIndexIsOnline(session_->filePath(), indexPath.row, session_->book()->isOnlineBook());
  table.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Left);
  auto left = records.getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  if ((!left || left->empty()) && markView_) markView_->showNoBookmark();
}

void XRReadingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  if (curTableType_ == 1) {
    if (indexPath.section != kChapterSection) {
      table.deselectRowAtIndexPath(indexPath, false);
      return;
    }
    if (auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table.cellForRowAtIndexPath(indexPath)))
      cell->setHeighLight(true);
    leavePanelForJump(table, indexPath);
    const int64_t row = indexPath.row;
    if (session_->book()->isOnlineBook() && networkDown() && !session_->isOnlineChapterCached(row)) {
      showToast(kChapterNotCachedToast, 2.0);
      return;
    }
    if (static_cast<size_t>(row) >= session_->titles().size()) return;
    updateWithTitile(session_->titles()[static_cast<size_t>(row)]);
    recordChapterChange(row);
    return;
  }
  auto mark = markAtRow(indexPath.row);
  if (!mark) return;
  if (session_->book()->isOnlineBook() && mark->pos() >= static_cast<uint64_t>(session_->titles().size())) {
    auto alert = std::make_shared<ui::AlertView>("Pelmaro", kMarkChapterMissingMessage,
                                                 base::Bundle::localizedString("OK"), std::vector<std::string>{});
    alert->show();
    return;
  }
  leavePanelForJump(table, indexPath);
  updateWithMark(mark);
  recordChapterChange(session_->reader() ? session_->reader()->getSectionNum(mark->percent()) : 0);
}

// ---- Side panel.

void XRReadingViewController::bookMarkViewWillToFull() {
  auto v = view();
  auto arrow = rightArrowButton_;
  ui::View::animate(kMenuSeconds, [arrow] {
    if (arrow) arrow->setFrame(gfx::Rect());
  });
  v->setUserInteractionEnabled(false);
}

void XRReadingViewController::bookMarkViewToFull() {
  view()->setUserInteractionEnabled(true);
  view()->removeGestureRecognizer(tap_.get());
  if (markView_) {
    if (curTableType_ == 2)
      markView_->reloadData();
    else if (!session_->titles().empty())
      markView_->scrollToIndex(currentChapterRow());
  }
  svc::Analytics::event("title");
  haveMove_ = false;
}

void XRReadingViewController::bookMarkViewWillToShrink() {
  auto arrow = rightArrowButton_;
  ui::View::animate(kMenuSeconds, [arrow] {
    if (arrow) arrow->setFrame(gfx::Rect());
  });
}

void XRReadingViewController::bookMarkViewToShrink() {
  view()->addGestureRecognizer(tap_);
  if (curTableType_ == 2) updateViewMarkLogo();
}

void XRReadingViewController::titleTapViewTypeButtonClicked(TitleTapView&, int64_t type) {
  if (!markView_) return;
  if (type == 1 || type == 2) {
    curTableType_ = type;
    markView_->showSlider(type == 1);
  }
  markView_->setNeedsLayout();
  markView_->reloadData();
  if (type == 1 && !session_->titles().empty()) {
    markView_->scrollToIndex(currentChapterRow());
    return;
  }
  markView_->showNoTitleButton(type == 1);
}

void XRReadingViewController::createTxtTitles() {
  if (!session_->reader() || session_->isWorking()) return;
  JWAnimationView::animationWithMessage(std::string(kContentsBusyText), *view(), true, false, 0);
  auto me = self();
  auto built = std::make_shared<ReadBehaveManager::TitleArray>();
  auto session = session_;
  session_->runOnWorker(
      [session, built] {
        // The worker builds a list of its own; the one the table reads is replaced on the main
        // thread, between two of its reads.
        const bool online = session->book()->isOnlineBook();
        auto& records = ReadBehaveManager::shareManager();
        auto titles = records.getTitleArray(session->filePath(), online);
        if (!titles) {
          session->reader()->makeTitles();
          titles = records.getTitleArray(session->filePath(), online);
        }
        if (titles) *built = std::move(*titles);
      },
      [me, built] {
        me->session_->setTitles(std::move(*built));
        JWAnimationView::stopAnimation();
        if (me->session_->titles().empty()) {
          me->showToast(kContentsFailedToast, 2.0);
        } else if (me->markView_) {
          me->markView_->reloadData();
          me->markView_->showNoTitleButton(false);
        }
      });
}

// ---- Progress slider.

void XRReadingViewController::percentViewGotoPercent(JWPercentView&, double percent) { updateWithPercent(percent); }

// A row chosen for a jump: the menu and the panel go, the screen takes its taps again.
void XRReadingViewController::leavePanelForJump(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  menuTap();
  view()->addGestureRecognizer(tap_);
  showBookMarkLogoView(false);
  interactionLock_ = false;
  haveMove_ = false;
}
