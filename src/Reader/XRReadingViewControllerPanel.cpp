// The reading screen's side of the contents and bookmark side panel, the progress slider of a
// plain-text book, and the chapter clock that follows every jump chosen there. The panel's rows,
// its moves, its create-contents button and the jump a row asks for are ReadingSidePanel's.
#include "Reader/XRReadingViewController.h"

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

// ---- Side panel: its moves and its contents button are the side panel's.

void XRReadingViewController::bookMarkViewWillToFull() { sidePanel_->bookMarkViewWillToFull(); }

void XRReadingViewController::bookMarkViewToFull() { sidePanel_->bookMarkViewToFull(); }

void XRReadingViewController::bookMarkViewWillToShrink() { sidePanel_->bookMarkViewWillToShrink(); }

void XRReadingViewController::bookMarkViewToShrink() { sidePanel_->bookMarkViewToShrink(); }

void XRReadingViewController::createTxtTitles() { sidePanel_->createTxtTitles(); }

// ---- Progress slider.

void XRReadingViewController::percentViewGotoPercent(JWPercentView&, double percent) { updateWithPercent(percent); }

void XRReadingViewController::leavePanelForJump(ui::TableView& table, const ui::IndexPath& indexPath) {
  sidePanel_->leavePanelForJump(table, indexPath);
}
