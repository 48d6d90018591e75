/*
 * Answers the side panel's table and header for the reading screen, switching on curTableType_: 1
 * shows the contents in three sections (book name, one row per chapter, footer), 2 shows the
 * stored bookmarks in one section. Rows are read from the session's titles or from the bookmark
 * list, which is fetched again from ReadBehaveManager on every call, so a deletion shows on the
 * next read. A chosen row first closes the panel through leavePanelForJump, then asks the host to
 * jump and tells the session's chapter clock. The panel's open and close callbacks take the
 * screen's taps and touches away and give them back, and createTxtTitles builds the contents on
 * the session's worker.
 */
#include "Reader/ReadingSidePanel.h"

#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/JWBookMarkTitleCell.h"
#include "Reader/ReaderPanelLook.h"
#include "Reader/ReadingSession.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Label.h"

namespace {

// Sections 0 and 1 are named below; any other section index in contents mode gets the footer cell.
constexpr int kContentsSections = 3;
constexpr int kNameSection = 0;
constexpr int kChapterSection = 1;

bool networkDown() { return !JWNetworkStatusManagement::shareManager().isNetworkConnect(); }

}  // namespace

ReadingSidePanel::ReadingSidePanel(std::shared_ptr<ReadingSession> session, std::weak_ptr<Host> host)
    : session_(std::move(session)), host_(std::move(host)) {}

// A missing list, a negative row or a row past the end gives null, and every caller then does
// nothing with the row.
std::shared_ptr<JWBookMark> ReadingSidePanel::markAtRow(int64_t row) const {
  auto marks = ReadBehaveManager::shareManager().getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  if (!marks || row < 0 || static_cast<size_t>(row) >= marks->size()) return nullptr;
  return (*marks)[static_cast<size_t>(row)];
}

// ---- Table.

int ReadingSidePanel::numberOfSectionsInTableView(ui::TableView&) { return curTableType_ == 1 ? kContentsSections : 1; }

// In contents mode the name and footer sections have one row each, and the chapter section has one
// row per title. In bookmark mode this is the stored mark count, or 0 when there is no list.
int ReadingSidePanel::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  if (curTableType_ == 1) return section == kChapterSection ? static_cast<int>(session_->titles().size()) : 1;
  auto marks = ReadBehaveManager::shareManager().getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  return marks ? static_cast<int>(marks->size()) : 0;
}

// For example, a bookmark row is 140 on a pad and 100 on a phone. A chapter row is 80 or 48, the
// name row is 100, and the footer falls through to 80.
std::optional<double> ReadingSidePanel::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
  const bool pad = readerpanel::isPad();
  if (curTableType_ != 1) return pad ? 140 : 100;
  if (indexPath.section == kNameSection) return 100;
  if (indexPath.section == kChapterSection) return pad ? 80 : 48;
  return 80;
}

std::shared_ptr<ui::TableViewCell> ReadingSidePanel::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath) {
  if (curTableType_ != 1) {
    auto cell = std::dynamic_pointer_cast<JWBookMarkManageCell>(table.dequeueReusableCellWithIdentifier("markCell"));
    if (!cell) cell = std::make_shared<JWBookMarkManageCell>(ui::TableViewCellStyle::Default, "markCell");
    if (auto mark = markAtRow(indexPath.row)) cell->requestWithTitle(mark->section(), mark->name());
    // Bookmark rows are never highlighted, even when a reused cell was highlighted before.
    cell->setHeighLight(false);
    return cell;
  }
  if (indexPath.section == kNameSection) {
    auto cell = table.dequeueReusableCellWithIdentifier("LogoCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "LogoCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A reused name cell still holds the label from its last use, so it is emptied first;
    // otherwise labels would pile up on every reuse.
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
  // A row past the titles keeps whatever title the reused cell last showed.
  if (row < session_->titles().size()) cell->setTitle(session_->titles()[row]->name());
  // While a jump is laid out the reader is not asked for its percent.
  if (!session_->isBreakLining()) cell->setHeighLight(indexPath.row == session_->currentChapterRow());
  // Only online books show cache state. A cached chapter is marked as swapped, and an uncached one
  // is greyed only while the network is down.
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

bool ReadingSidePanel::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return curTableType_ == 2;
}

ui::TableViewCellEditingStyle ReadingSidePanel::tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                                       const ui::IndexPath&) {
  return curTableType_ == 2 ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None;
}

void ReadingSidePanel::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                    ui::TableViewCellEditingStyle style,
                                                                    const ui::IndexPath& indexPath) {
  // Only the bookmark tab deletes, and only on a Delete commit.
  if (style != ui::TableViewCellEditingStyle::Delete || curTableType_ != 2) return;
  auto host = host_.lock();
  // The host may be gone; then the mark is still deleted and only the panel's empty state is
  // skipped.
  auto mark = markAtRow(indexPath.row);
  if (!mark) return;
  // The rows are the stored list in its order: the row's place names its own bookmark, also
  // when another one carries the same words.
  auto& records = ReadBehaveManager::shareManager();
  // The store is changed before the table deletes the row, because the table then asks for its row
  // count, which tableViewNumberOfRowsInSection reads from the store; that count must already be
  // one fewer.
  records.deleteMarkMarkIndexIsOnline(session_->filePath(), indexPath.row, session_->book()->isOnlineBook());
  table.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Left);
  auto left = records.getMarkArray(session_->filePath(), session_->book()->isOnlineBook());
  // When the last bookmark is gone, the panel shows its no-bookmark state.
  if (auto panel = host ? host->panelView() : nullptr; (!left || left->empty()) && panel) panel->showNoBookmark();
}

void ReadingSidePanel::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto host = host_.lock();
  if (!host) return;
  if (curTableType_ == 1) {
    // The name and footer rows are not jumps; they are only deselected.
    if (indexPath.section != kChapterSection) {
      table.deselectRowAtIndexPath(indexPath, false);
      return;
    }
    // The chosen chapter is highlighted before the panel leaves.
    if (auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table.cellForRowAtIndexPath(indexPath)))
      cell->setHeighLight(true);
    leavePanelForJump(table, indexPath);
    const int64_t row = indexPath.row;
    // The panel has already been left here, so an online chapter that is not cached while offline
    // ends with a toast and no jump.
    if (session_->book()->isOnlineBook() && networkDown() && !session_->isOnlineChapterCached(row)) {
      host->toast(kChapterNotCachedToast, 2.0);
      return;
    }
    if (static_cast<size_t>(row) >= session_->titles().size()) return;
    host->jumpToTitle(session_->titles()[static_cast<size_t>(row)]);
    // The clock counts the chosen row as the chapter index.
    session_->recordChapterChange(row);
    return;
  }
  auto mark = markAtRow(indexPath.row);
  if (!mark) return;
  // A bookmark's pos is compared with the title count. For example, with 50 titles a mark at pos
  // 50 shows the alert, and the panel stays open.
  if (session_->book()->isOnlineBook() && mark->pos() >= static_cast<uint64_t>(session_->titles().size())) {
    auto alert = std::make_shared<ui::AlertView>("Pelmaro", kMarkChapterMissingMessage,
                                                 base::Bundle::localizedString("OK"), std::vector<std::string>{});
    alert->show();
    return;
  }
  leavePanelForJump(table, indexPath);
  host->jumpToMark(mark);
  // The chapter comes from the reader's section at the mark's percent, or 0 when there is no
  // reader.
  session_->recordChapterChange(session_->reader() ? session_->reader()->getSectionNum(mark->percent()) : 0);
}

// ---- The header's tabs.

void ReadingSidePanel::titleTapViewTypeButtonClicked(TitleTapView&, int64_t type) {
  auto host = host_.lock();
  auto panel = host ? host->panelView() : nullptr;
  if (!panel) return;
  // Only types 1 and 2 switch the tab; any other type still reloads the current one.
  if (type == 1 || type == 2) {
    curTableType_ = type;
    panel->showSlider(type == 1);
  }
  panel->setNeedsLayout();
  panel->reloadData();
  // Contents with titles scroll to the chapter being read. Otherwise the create-contents button
  // shows on the contents tab and hides on the bookmarks tab or for any other type.
  if (type == 1 && !session_->titles().empty()) {
    panel->scrollToIndex(session_->currentChapterRow());
    return;
  }
  panel->showNoTitleButton(type == 1);
}

void ReadingSidePanel::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The contents table feeds the panel's slider.
  if (auto host = host_.lock()) host->contentsScrolled(scrollView);
}

// ---- The panel's moves and its create-contents button.

void ReadingSidePanel::bookMarkViewWillToFull() {
  auto host = host_.lock();
  if (!host) return;
  auto arrow = host->arrow();
  // The arrow is shrunk to an empty frame during the animation; the block holds its own reference
  // to it.
  ui::View::animate(kArrowSeconds, [arrow] {
    if (arrow) arrow->setFrame(gfx::Rect());
  });
  // The screen's view takes no touches until bookMarkViewToFull turns them back on.
  host->view()->setUserInteractionEnabled(false);
}

void ReadingSidePanel::bookMarkViewToFull() {
  auto host = host_.lock();
  if (!host) return;
  host->view()->setUserInteractionEnabled(true);
  // The page tap stays away while the panel is open.
  host->takeTaps(false);
  if (auto panel = host->panelView()) {
    // The bookmarks may have changed, so they are reloaded; the contents instead scroll to the
    // chapter being read.
    if (curTableType_ == 2)
      panel->reloadData();
    else if (!session_->titles().empty())
      panel->scrollToIndex(session_->currentChapterRow());
  }
  svc::Analytics::event("title");
  // The slide move is dropped without unlocking the pages, because the panel is now covering them.
  host->forgetMove(false);
}

void ReadingSidePanel::bookMarkViewWillToShrink() {
  auto host = host_.lock();
  if (!host) return;
  auto arrow = host->arrow();
  ui::View::animate(kArrowSeconds, [arrow] {
    if (arrow) arrow->setFrame(gfx::Rect());
  });
}

void ReadingSidePanel::bookMarkViewToShrink() {
  auto host = host_.lock();
  if (!host) return;
  // The page tap comes back, and after possible deletions the ribbon follows the bookmark records
  // again.
  host->takeTaps(true);
  if (curTableType_ == 2) host->refreshMarks();
}

// Gives 0 when there is no reader yet.
double ReadingSidePanel::curReadPercent() { return session_->reader() ? session_->reader()->getPercent() : 0; }

void ReadingSidePanel::createTxtTitles() {
  auto host = host_.lock();
  // Nothing happens without a host or a reader, or while the worker is busy, so two builds never
  // overlap and a build never races a move.
  if (!host || !session_->reader() || session_->isWorking()) return;
  JWAnimationView::animationWithMessage(std::string(kContentsBusyText), *host->view(), true, false, 0);
  // Both blocks share this list. The copied session pointer and the host captured in the second
  // block stay alive until the main-thread block has run.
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
          // When nothing is stored, the reader makes and stores the contents, and the store is
          // read again. If that still fails, the list stays empty and the toast below reports it.
          session->reader()->makeTitles();
          titles = records.getTitleArray(session->filePath(), online);
        }
        if (titles) *built = std::move(*titles);
      },
      [host, session, built] {
        // Runs on the main thread, so the table never sees the list half built.
        session->setTitles(std::move(*built));
        JWAnimationView::stopAnimation();
        if (session->titles().empty()) {
          host->toast(kContentsFailedToast, 2.0);
        } else if (auto panel = host->panelView()) {
          panel->reloadData();
          panel->showNoTitleButton(false);
        }
      });
}

// The row is deselected first. Then the menu toggles, the page tap returns, the ribbon hides and
// forgetMove(true) lets the pages take touches again.
void ReadingSidePanel::leavePanelForJump(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto host = host_.lock();
  if (!host) return;
  host->toggleMenu();
  host->takeTaps(true);
  host->hideRibbon();
  host->forgetMove(true);
}
