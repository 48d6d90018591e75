#pragma once
// The full-screen picker of one book file among the entries of an extracted archive: a title
// over a table of entry names (each shown without its folders and extension) on a dimmed
// back that closes the picker when tapped beside the title and the table. A chosen row is
// reported, then the picker fades out and reports that it is gone. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class RARFileListViewDelegate {
 public:
  virtual ~RARFileListViewDelegate() = default;
  // The index of the chosen entry in fileArray.
  virtual void fileClickedAtIndex(int64_t index) = 0;
  // The picker faded out and left its superview.
  virtual void fileListViewDidHide() = 0;
};

class RARFileListView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kFade = 0.3;
  static constexpr double kRowHeight = 44;
  static constexpr const char* kCellIdentifier = "fileCell";

  static std::shared_ptr<RARFileListView> initWithFrame(const gfx::Rect& frame);
  explicit RARFileListView(const gfx::Rect& frame);

  // What a row shows for an entry: the name less its last extension, then less its folders.
  static std::string displayName(const std::string& entry);

  void showToView(const std::shared_ptr<ui::View>& view, const std::string& title);
  void hide();
  void backButtonClicked() { hide(); }

  const std::vector<std::string>& fileArray() const { return fileArray_; }
  void setFileArray(std::vector<std::string> files);
  void setDelegate(std::weak_ptr<RARFileListViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<RARFileListViewDelegate> delegate() const { return delegate_.lock(); }

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::TableView>& fileListTable() const { return fileListTable_; }
  const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }

 private:
  void build();
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::TableView> fileListTable_;
  std::shared_ptr<ui::Button> backButton_;
  std::weak_ptr<RARFileListViewDelegate> delegate_;
  std::vector<std::string> fileArray_;
  bool hiding_ = false;
};
