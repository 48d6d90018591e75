// The reading screen's side of the contents and bookmark side panel (how it opens and closes,
// the jump a row asks for, its create-contents button), the progress slider of a plain-text
// book, and the chapter clock that follows every jump chosen there. The panel's rows are
// ReadingSidePanel's.
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Dispatch.h"
#include "svc/Analytics.h"

// ---- Chapter clock.

void XRReadingViewController::recordChapterChange(int64_t chapter) { session_->recordChapterChange(chapter); }

int64_t XRReadingViewController::currentChapterRow() const { return session_->currentChapterRow(); }

// ---- The panel's table and header: its data and rows are the side panel's.

int XRReadingViewController::numberOfSectionsInTableView(ui::TableView& table) {
  return sidePanel_->numberOfSectionsInTableView(table);
}

int XRReadingViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
  return sidePanel_->tableViewNumberOfRowsInSection(table, section);
}

std::optional<double> XRReadingViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath) {
  return sidePanel_->tableViewHeightForRowAtIndexPath(table, indexPath);
}

std::shared_ptr<ui::TableViewCell> XRReadingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  return sidePanel_->tableViewCellForRowAtIndexPath(table, indexPath);
}

bool XRReadingViewController::tableViewCanEditRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  return sidePanel_->tableViewCanEditRowAtIndexPath(table, indexPath);
}

ui::TableViewCellEditingStyle XRReadingViewController::tableViewEditingStyleForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  return sidePanel_->tableViewEditingStyleForRowAtIndexPath(table, indexPath);
}

void XRReadingViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                           ui::TableViewCellEditingStyle style,
                                                                           const ui::IndexPath& indexPath) {
  sidePanel_->tableViewCommitEditingStyleForRowAtIndexPath(table, style, indexPath);
}

void XRReadingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  sidePanel_->tableViewDidSelectRowAtIndexPath(table, indexPath);
}

void XRReadingViewController::titleTapViewTypeButtonClicked(TitleTapView& view, int64_t type) {
  sidePanel_->titleTapViewTypeButtonClicked(view, type);
}

double XRReadingViewController::curReadPercent() { return sidePanel_->curReadPercent(); }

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
    if (sidePanel_->curTableType() == 2)
      markView_->reloadData();
    else if (!session_->titles().empty())
      markView_->scrollToIndex(currentChapterRow());
  }
  svc::Analytics::event("title");
  turn_->releaseTouch(false);
}

void XRReadingViewController::bookMarkViewWillToShrink() {
  auto arrow = rightArrowButton_;
  ui::View::animate(kMenuSeconds, [arrow] {
    if (arrow) arrow->setFrame(gfx::Rect());
  });
}

void XRReadingViewController::bookMarkViewToShrink() {
  view()->addGestureRecognizer(tap_);
  if (sidePanel_->curTableType() == 2) updateViewMarkLogo();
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
  turn_->releaseTouch(true);
}
