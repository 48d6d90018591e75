#pragma once
// What the reading screen's side panel shows and what its rows do: the contents (the book's
// name, a row per chapter with its cached mark, the closing ornament) or the bookmarks (rows
// that can be deleted), the header's tab between the two, and the jump a chosen row asks of
// the screen. The panel view (JWBookMarkView) takes it as its delegate, its table's data
// source and delegate and its header's delegate; the panel's own moves go on to the screen.
//
// Threads: the main thread.
#include <cstdint>
#include <memory>
#include <optional>

#include "Reader/JWBookMarkView.h"
#include "Reader/TitleTapView.h"
#include "ui/TableView.h"

class JWBookMark;
class ReadingSession;
class XRReadingViewController;

class ReadingSidePanel : public JWBookMarkViewDelegate,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public TitleTapViewDelegate {
 public:
  ReadingSidePanel(std::shared_ptr<ReadingSession> session, std::weak_ptr<XRReadingViewController> screen);

  // 1 the contents, 2 the bookmarks.
  int64_t curTableType() const { return curTableType_; }

  // ---- The table.
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // ---- The header and the panel.
  void titleTapViewTypeButtonClicked(TitleTapView& view, int64_t type) override;
  void bookMarkViewWillToFull() override;
  void bookMarkViewToFull() override;
  void bookMarkViewWillToShrink() override;
  void bookMarkViewToShrink() override;
  double curReadPercent() override;
  void createTxtTitles() override;

 private:
  std::shared_ptr<JWBookMark> markAtRow(int64_t row) const;

  std::shared_ptr<ReadingSession> session_;
  std::weak_ptr<XRReadingViewController> screen_;
  int64_t curTableType_ = 1;
};
