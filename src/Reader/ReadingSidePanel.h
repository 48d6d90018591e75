#pragma once
// What the reading screen's side panel shows and what its rows do: the contents (the book's
// name, a row per chapter with its cached mark, the closing ornament) or the bookmarks (rows
// that can be deleted), the header's tab between the two, and the jump a chosen row asks of
// the screen. The panel view (JWBookMarkView) takes it as its delegate, its table's data
// source and delegate and its header's delegate. It follows the panel's moves (while the panel
// is open the screen's page tap and its arrow are away, the contents scrolled to the chapter
// read or the bookmarks reloaded) and builds a plain-text book's contents on request.
//
// Host: the screen's view, the panel and arrow views, the page tap, the slide move, the
// bookmark ribbon, the menu, toasts and jumps. The panel holds its host weakly; a worker step
// holds it until it is back on the main thread.
//
// Threads: the main thread; the contents are built on the session's worker, and the list the
// table reads is replaced on the main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Reader/JWBookMarkView.h"
#include "Reader/TitleTapView.h"
#include "ui/TableView.h"

class JWBookMark;
class JWBookTitle;
class ReadingSession;
namespace ui {
class View;
}

class ReadingSidePanel : public JWBookMarkViewDelegate,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public TitleTapViewDelegate {
 public:
  // What the panel asks of the screen that shows it.
  class Host {
   public:
    virtual ~Host() = default;
    // The screen's view: the busy indicator covers it; it takes no touch while the panel opens.
    virtual std::shared_ptr<ui::View> view() = 0;
    // The panel's view (none before the book is open) and the arrow beside its parking place.
    virtual std::shared_ptr<JWBookMarkView> panelView() = 0;
    virtual std::shared_ptr<ui::View> arrow() = 0;
    // The page tap on the screen's view, taken away while the panel is open.
    virtual void takeTaps(bool on) = 0;
    // The screen forgets a slide move in progress; with `unlock` the pages take touches again.
    virtual void forgetMove(bool unlock) = 0;
    // The bookmark ribbon over the page follows the records again, or hides.
    virtual void refreshMarks() = 0;
    virtual void hideRibbon() = 0;
    // Shows or hides the menu.
    virtual void toggleMenu() = 0;
    virtual void toast(const std::string& message, double seconds) = 0;
    virtual void jumpToTitle(const std::shared_ptr<JWBookTitle>& title) = 0;
    virtual void jumpToMark(const std::shared_ptr<JWBookMark>& mark) = 0;
    // The contents table scrolled (it moves the panel's slider).
    virtual void contentsScrolled(ui::ScrollView& scrollView) = 0;
  };

  static constexpr const char* kContentsBusyText = "目录分析中...";
  static constexpr const char* kContentsFailedToast = "目录分析失败";
  static constexpr const char* kMarkChapterMissingMessage = "当前书源没有书签指定的章节，请切换至更好的书源！";
  static constexpr const char* kChapterNotCachedToast = "本章没有缓存，请连接网络后再试。";
  // The arrow goes in the time the menu takes to move.
  static constexpr double kArrowSeconds = 0.3;

  ReadingSidePanel(std::shared_ptr<ReadingSession> session, std::weak_ptr<Host> host);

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
  // Builds the contents on the worker; the list shown is replaced on the main thread only.
  void createTxtTitles() override;
  // A row chosen for a jump: the menu and the panel go, the screen takes its taps again.
  void leavePanelForJump(ui::TableView& table, const ui::IndexPath& indexPath);

 private:
  std::shared_ptr<JWBookMark> markAtRow(int64_t row) const;

  std::shared_ptr<ReadingSession> session_;
  std::weak_ptr<Host> host_;
  int64_t curTableType_ = 1;
};
