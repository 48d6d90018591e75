#pragma once
// The bookmark manager: a modal page that lists the open book's bookmarks in stored order,
// jumps to one, or deletes them. Its view carries its own navigation bar with "返回" and
// "编辑". A jump runs off the main thread (the reader may have to fetch the chapter); when it
// ends "bookmarkupdate" is posted and the page closes. A deletion removes the row's own
// bookmark (by its place in the list) at once; "bookmarkLogoUpdate" is posted when the page
// closes. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JWBookMark;
class TextReader;
class MCBarButtonItem;

class JWBookMarkManageViewDelegate {
 public:
  virtual ~JWBookMarkManageViewDelegate() = default;
  virtual void leftAction() = 0;
  virtual void rightAction() = 0;
};

class JWBookMarkManageView : public ui::View {
 public:
  static constexpr const char* kTitle = "书签管理";
  static constexpr const char* kBackTitle = "返回";
  static constexpr const char* kEditTitle = "编辑";
  static constexpr const char* kDoneTitle = "完成";

  explicit JWBookMarkManageView(const gfx::Rect& frame);
  static std::shared_ptr<JWBookMarkManageView> create(const gfx::Rect& frame);
  // The delegate also serves the table (held weakly) and builds the bar's item.
  template <class D>
  void setDelegate(const std::shared_ptr<D>& delegate) {
    markTable_->setDataSource(delegate);
    markTable_->setDelegate(delegate);
    delegate_ = delegate;
    buildNavigationItem();
  }
  bool isTableEditing() const;
  void setTableEdit(bool editing);
  void layoutSubviews() override;

  const std::shared_ptr<ui::NavigationBar>& navBar() const { return navBar_; }
  const std::shared_ptr<ui::TableView>& markTable() const { return markTable_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::Button>& editButton() const { return editButton_; }

 private:
  void build();
  void buildNavigationItem();
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::NavigationBar> navBar_;
  std::shared_ptr<ui::TableView> markTable_;
  std::shared_ptr<MCBarButtonItem> leftItem_, rightItem_;
  std::shared_ptr<ui::Button> backButton_, editButton_;
  std::weak_ptr<JWBookMarkManageViewDelegate> delegate_;
};

class JWBookMarkManageViewController : public ui::ViewController,
                                       public JWBookMarkManageViewDelegate,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 100;

  // Moves the reader to a bookmark off the main thread and calls `done` on the main thread.
  using JumpRunner = std::function<void(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done)>;

  static std::shared_ptr<JWBookMarkManageViewController> create();

  // Set before the view loads.
  void setTextReader(std::shared_ptr<TextReader> reader) { textReader_ = std::move(reader); }
  const std::shared_ptr<TextReader>& textReader() const { return textReader_; }
  void setFilePath(std::string path) { filePath_ = std::move(path); }
  const std::string& filePath() const { return filePath_; }
  // The opener's way of running a jump (the reading screen keeps its one worker); without one
  // the page runs the jump on a worker of its own.
  void setJumpRunner(JumpRunner runner) { jumpRunner_ = std::move(runner); }

  void loadView() override;
  const std::vector<std::shared_ptr<JWBookMark>>& bookMarkArray() const { return bookMarkArray_; }
  bool isJumping() const { return jumping_; }

  void leftAction() override;
  void rightAction() override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::TableViewCellEditingStyle::Delete;
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<JWBookMarkManageView>& manageView() const { return manageView_; }

 private:
  JWBookMarkManageViewController() = default;
  bool isOnline() const;
  void jumpEnded();
  std::vector<std::shared_ptr<JWBookMark>> bookMarkArray_;
  std::shared_ptr<TextReader> textReader_;
  std::string filePath_;
  std::shared_ptr<JWBookMarkManageView> manageView_;
  JumpRunner jumpRunner_;
  bool jumping_ = false;
};
