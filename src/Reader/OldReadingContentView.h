#pragma once
// The book's chapter list over the whole reading screen: a navigation bar with the book's
// name, one 44-point row per chapter with a dot in the theme colour for a cached chapter (light
// grey otherwise), and a close button along the bottom. Choosing a row reports the chapter,
// then asks to be closed; the delegate answers which chapters are cached and moves the view
// in and out. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/View.h"

class JWBookTitle;
class OldReadingContentView;

// What the contents view tells (and asks) the reading screen.
class OldReadingContentViewDelegate {
 public:
  virtual ~OldReadingContentViewDelegate() = default;
  virtual void oldReadingContentViewTitleClicked(OldReadingContentView& view, const std::shared_ptr<JWBookTitle>& title,
                                                 int64_t index) = 0;
  virtual void oldReadingContentViewDissmissClicked(OldReadingContentView& view) = 0;
  // Whether the chapter of a row is cached.
  virtual bool oldReadingContentViewIsChapterSwapedAtIndex(OldReadingContentView& view, int64_t index) = 0;
};

// One chapter row: the dot and the name.
class OldReadingContentCell : public ui::TableViewCell {
 public:
  OldReadingContentCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void requestLayoutWithTitle(const std::shared_ptr<JWBookTitle>& title);
  // Not highlighted, black text.
  void reset();
  // YES: the name in the theme colour; NO: black.
  void setHeighLight(bool on);
  bool bHighLight() const { return bHighLight_; }
  void setBHighLight(bool on) { bHighLight_ = on; }
  bool bSwaped() const { return bSwaped_; }
  void setBSwaped(bool on);
  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& highlightView() const { return highlightView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<ui::View> highlightView_;
  std::shared_ptr<ui::Label> titleLabel_;
  bool bHighLight_ = false;
  bool bSwaped_ = false;
};

class OldReadingContentView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "contentCell";
  static std::shared_ptr<OldReadingContentView> create(const gfx::Rect& frame);
  explicit OldReadingContentView(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<OldReadingContentViewDelegate> delegate) { delegate_ = std::move(delegate); }
  int64_t curIndex() const { return curIndex_; }
  void setCurIndex(int64_t index) { curIndex_ = index; }
  int64_t centerIndex() const { return centerIndex_; }
  // Gives the list; an empty list changes nothing.
  void requestLayoutWithContent(const std::vector<std::shared_ptr<JWBookTitle>>& content, const std::string& bookId,
                                const std::string& bookName);
  // Scrolls the row to the middle and remembers it as the row drawn in the theme colour.
  void setCenterIndex(int64_t index);
  void doClose();
  void layoutSubviews() override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<ui::NavigationBar>& navBar() const { return navBar_; }
  const std::shared_ptr<ui::TableView>& table() const { return table_; }
  const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }
  const std::vector<std::shared_ptr<JWBookTitle>>& content() const { return content_; }

 private:
  void build();
  std::shared_ptr<ui::NavigationBar> navBar_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Button> closeBtn_;
  std::vector<std::shared_ptr<JWBookTitle>> content_;
  std::weak_ptr<OldReadingContentViewDelegate> delegate_;
  int64_t curIndex_ = 0;
  int64_t centerIndex_ = 0;
};
