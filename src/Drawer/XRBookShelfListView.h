#pragma once
// The drop-down list of named shelves that the drawer edition's grid shelf lays over its view
// when its title is tapped: pick a shelf, add one, rename or delete user shelves (the three
// fixed shelves are greyed in edit mode and can be neither renamed nor deleted), and the
// target list of moving selected books to a shelf (the owner raises bMoveToMode for that).
// The panel keeps no shelf data: each row is read from JWBookShelfManagement when drawn.
// Main thread only.
#include <memory>
#include <string>

#include "ReadCore/Library/VQBookShelfItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

class XRAddShelfItemCell;
class XRBookShelfListView;

class XRAddShelfItemCellDelegate {
 public:
  virtual ~XRAddShelfItemCellDelegate() = default;
  virtual void shelfItemCellAddItemWithName(XRAddShelfItemCell& cell, const std::string& name) = 0;
  virtual void shelfItemCellItemModified(XRAddShelfItemCell& cell, VQBookShelfItem& item) = 0;
};

// One row: a shelf's name, or the "Add Shelf" row with its plus icon, with an inline editor.
class XRAddShelfItemCell : public ui::TableViewCell, public ui::TextFieldDelegate {
 public:
  static std::shared_ptr<XRAddShelfItemCell> create(const std::string& reuseIdentifier);
  XRAddShelfItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  void setUpSubviews() override;
  void reset();
  void requestWithShelfItem(const std::shared_ptr<VQBookShelfItem>& item);
  void setInputMode(bool on);
  void setEditMode(bool on);
  void setDisable(bool disable);
  void topBtnClicked();
  bool textFieldShouldReturn(ui::TextField& field) override;
  void layoutSubviews() override;

  bool bAddMode() const { return bAddMode_; }
  void setBAddMode(bool on) { bAddMode_ = on; }
  void setDelegate(std::weak_ptr<XRAddShelfItemCellDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<ui::TextField>& nameField() const { return nameField_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<ui::Button>& topBtn() const { return topBtn_; }
  const std::shared_ptr<VQBookShelfItem>& shelfItem() const { return shelfItem_; }

 private:
  std::shared_ptr<ui::TextField> nameField_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Button> topBtn_;
  std::shared_ptr<VQBookShelfItem> shelfItem_;
  bool bAddMode_ = false;
  bool bEditMode_ = false;
  bool bInputMode_ = false;
  std::weak_ptr<XRAddShelfItemCellDelegate> delegate_;
};

class XRBookShelfListViewDelegate {
 public:
  virtual ~XRBookShelfListViewDelegate() = default;
  virtual void xrBookShelfListViewDidAppear(XRBookShelfListView& /*panel*/) {}
  virtual void xrBookShelfListViewDidDisAppear(XRBookShelfListView& /*panel*/) {}
  // A shelf row was tapped outside edit mode (the owner reads bMoveToMode).
  virtual void xrBookShelfListViewShelfSelected(XRBookShelfListView& /*panel*/, const VQBookShelfItem& /*shelf*/) {}
  // The deletion of a user shelf was confirmed; the owner removes it and hides the panel.
  virtual void xrBookShelfListViewShelfRemoved(XRBookShelfListView& /*panel*/, const VQBookShelfItem& /*shelf*/) {}
};

class XRBookShelfListView : public ui::View,
                            public XRAddShelfItemCellDelegate,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
 public:
  static constexpr double kFade = 0.3;
  static constexpr double kRowHeight = 44;
  static constexpr const char* kCellIdentifier = "bookShelfItemCell";

  static std::shared_ptr<XRBookShelfListView> initWithFrame(const gfx::Rect& frame);
  explicit XRBookShelfListView(const gfx::Rect& frame);

  void showInView(const std::shared_ptr<ui::View>& view);
  void hide();
  void editBtnClicked();
  void backBtnClicked() { hide(); }
  bool bMoveToMode() const { return bMoveToMode_; }
  void setBMoveToMode(bool on) { bMoveToMode_ = on; }
  bool bEditMode() const { return bEditMode_; }
  void setDelegate(std::weak_ptr<XRBookShelfListViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<XRBookShelfListViewDelegate> delegate() const { return delegate_.lock(); }

  void shelfItemCellAddItemWithName(XRAddShelfItemCell& cell, const std::string& name) override;
  void shelfItemCellItemModified(XRAddShelfItemCell& cell, VQBookShelfItem& item) override;

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                       const ui::IndexPath& indexPath) override;
  void layoutSubviews() override;

  const std::shared_ptr<ui::TableView>& itemTable() const { return itemTable_; }
  const std::shared_ptr<ui::Button>& editBtn() const { return editBtn_; }
  const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }

 private:
  void build();
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<ui::TableView> itemTable_;
  std::shared_ptr<ui::Button> editBtn_;
  std::shared_ptr<ui::Button> backBtn_;
  bool bEditMode_ = false;
  bool bMoveToMode_ = false;
  std::weak_ptr<XRBookShelfListViewDelegate> delegate_;
};
