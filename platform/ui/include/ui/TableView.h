#pragma once
// A vertical list of rows in sections, plain or grouped, on a scroll view. The data source
// (held weakly) gives the counts and the cells; the delegate (held weakly; it is also the
// scroll view's delegate) gives heights, header and footer views and hears selection and
// display. Only the cells in view exist: cells scrolled out go to a reuse pool by their
// identifier and come back from dequeueReusableCell (prepareForReuse is called then).
// Data is loaded on the first layout and by reloadData. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView& tableView, int section) = 0;
  // A cell for the row (dequeue one; never null: a null answer gets an empty cell, logged).
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                        const IndexPath& indexPath) = 0;
  // Titles shown in standard header/footer views when the delegate gives no view.
  virtual std::string tableViewTitleForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
  virtual std::string tableViewTitleForFooterInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
  // Rows are editable (swipe to delete, the delete control) only when this says yes.
  virtual bool tableViewCanEditRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
    return false;
  }
  // The delete button of an editable row was tapped.
  virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                            TableViewCellEditingStyle /*style*/,
                                                            const IndexPath& /*indexPath*/) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Heights: nullopt uses the table's rowHeight / sectionHeaderHeight / sectionFooterHeight.
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView& /*tableView*/,
                                                                 const IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForFooterInSection(TableView& /*tableView*/, int /*section*/) {
    return std::nullopt;
  }
  // Section header and footer views (null: a title view, or nothing without a title).
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
    return nullptr;
  }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& /*tableView*/, int /*section*/) {
    return nullptr;
  }
  virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                                         const IndexPath& /*indexPath*/) {}
  virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                                              const IndexPath& /*indexPath*/) {}
  // May redirect or refuse (nullopt) a selection by touch.
  virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& /*tableView*/,
                                                                     const IndexPath& indexPath) {
    return indexPath;
  }
  virtual void tableViewDidSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
  virtual void tableViewDidDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
  virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                                           const IndexPath& /*indexPath*/) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView& /*tableView*/,
                                                                                 const IndexPath& /*indexPath*/) {
    return "Delete";
  }
};

class TableView : public ScrollView {
 public:
  explicit TableView(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  // --- geometry ---
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h);
  std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
  // A footer view (even an empty one) also hides the separators of rows that do not exist.
  void setTableFooterView(std::shared_ptr<View> view);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  gfx::Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const gfx::Color& color);
  // Left inset of the separators (15 by default).
  double separatorInsetLeft() const { return separatorInset_; }
  void setSeparatorInsetLeft(double inset);
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);

  // --- cells ---
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
  void registerCell(const std::string& reuseIdentifier, CellFactory factory);
  template <class T>
  void registerCellClass(const std::string& reuseIdentifier) {
    registerCell(reuseIdentifier, [](const std::string& id) {
      auto cell = std::make_shared<T>(TableViewCellStyle::Default, id);
      return cell;
    });
  }
  // A pooled cell (after prepareForReuse) or null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
  // A pooled cell, else a new one from the registered factory (an unregistered identifier
  // gets a default-style cell and one error line).
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                   const IndexPath& indexPath);

  // --- data ---
  void reloadData();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  // The data source must already answer the new counts; a mismatch is logged and the
  // table reloads whole.
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  void beginUpdates() {}
  void endUpdates() {}

  // --- queries (lay out first) ---
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);
  gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  gfx::Rect rectForSection(int section);
  gfx::Rect rectForHeaderInSection(int section);
  gfx::Rect rectForFooterInSection(int section);
  // The header/footer view showing now for a section, or null.
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // --- selection ---
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  std::optional<IndexPath> indexPathForSelectedRow() const;
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

  // --- editing ---
  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated = false);
  // Offers the delete button of a row as a left swipe does (false when the row may not be
  // deleted); the harness's swipe does the same through touches.
  bool showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath);
  // The row whose delete button shows, if any.
  std::optional<IndexPath> indexPathForDeleteConfirmation() const { return swipedRow_; }

  // Cells made by the factories and new default cells (tests: reuse keeps this small).
  size_t cellsCreated() const { return cellsCreated_; }

  void layoutSubviews() override;
  void setContentSize(gfx::Size size) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void didMoveToSuperview() override;

 protected:
  bool panShouldBegin(PanGestureRecognizer& pan) override;
  // Rows follow the offset at once (not only at the next frame's layout).
  void contentOffsetDidChange() override { layoutIfNeeded(); }

 private:
  struct Section {
    double headerTop = 0, headerHeight = 0;
    double rowsTop = 0;
    std::vector<double> rowTops;  // relative to rowsTop; one more than rows (the end)
    double footerTop = 0, footerHeight = 0;
    std::string headerTitle, footerTitle;
  };
  void loadIfNeeded();
  void computeGeometry();
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip, bool notify);
  std::shared_ptr<TableViewCell> makeCell(const IndexPath& ip);
  void configureCell(TableViewCell& cell, const IndexPath& ip);
  std::shared_ptr<View> makeSupplementary(int section, bool header);
  void placeSupplementaries();
  void applyUpdate(const std::vector<IndexPath>& paths, bool insert, TableViewRowAnimation animation);
  void handleRowSwipe(GestureRecognizer& swipe);
  void commitDelete(const IndexPath& ip);
  void hideDeleteConfirmation();
  void userSelect(const IndexPath& ip);
  bool validPath(const IndexPath& ip) const;

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  TableViewStyle style_;
  double rowHeight_ = 44;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  std::shared_ptr<View> tableHeaderView_, tableFooterView_, backgroundView_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  gfx::Color separatorColor_ = gfx::Color::fromRGBA8(200, 199, 204);
  double separatorInset_ = 15;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<int, std::shared_ptr<View>> headers_, footers_;
  std::vector<Section> sections_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> swipedRow_;
  std::optional<IndexPath> touchedRow_;
  std::shared_ptr<GestureRecognizer> rowSwipe_;
  gfx::Point touchStart_;
  size_t cellsCreated_ = 0;
  bool loaded_ = false;
  bool allowsSelection_ = true;
  bool editing_ = false;
  bool tiling_ = false;
};

}  // namespace ui
