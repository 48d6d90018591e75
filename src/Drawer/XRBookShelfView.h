#pragma once
// The main view of the drawer edition's grid shelf: the movable grid of book tiles with the
// edit bar as its header, the rubbish zone at the left edge that slides in while a tile is
// dragged, the three-button delete bar that rises in shelf edit mode, the empty-shelf view
// with a way to the bookstore, the "点击退出" label of an open group and a blurred snapshot
// laid over everything while the drawer opens.
//
// Shelf edit mode (the delete bar up, the grid's tiles selectable) follows doEdit and is
// refused while any book file is downloading; drag mode (the rubbish zone out) follows the
// controller's setEditMode. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "Drawer/XRGridMoveView.h"
#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class CustomGridView;
class XRShelfForm;

// What the shelf view's owner answers: the movable grid's protocols (the view hands it to
// the grid) and the delete bar's two actions.
class XRBookShelfViewDelegate : public XRGridMoveDelegate, public XRGridMoveDataSource {
 public:
  virtual void doDelete() = 0;
  virtual void doSwapDelete() = 0;
};

// Told when the edit bar's button is tapped (after the bar changed its own title).
class XRBookEditViewDelegate {
 public:
  virtual ~XRBookEditViewDelegate() = default;
  virtual void doEdit() = 0;
};

// The edit bar above the grid: one "Edit"/"Done" button between two grey lines.
class XRBookEditView : public ui::View {
 public:
  static std::shared_ptr<XRBookEditView> create(const gfx::Rect& frame);
  explicit XRBookEditView(const gfx::Rect& frame);
  void setDelegate(std::weak_ptr<XRBookEditViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<XRBookEditViewDelegate> delegate() const { return delegate_.lock(); }
  // Toggles the bar's state and its title.
  void doEdit();
  // Back to "Edit"; posts "exitShelfEditModeNotification".
  void editDone();
  bool bEdit() const { return bEdit_; }
  const std::shared_ptr<ui::Button>& editBtn() const { return editBtn_; }
  void layoutSubviews() override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  void build();
  std::shared_ptr<ui::Button> editBtn_;
  bool bEdit_ = false;
  std::weak_ptr<XRBookEditViewDelegate> delegate_;
};

class XRBookShelfView : public ui::View, public XRBookEditViewDelegate {
 public:
  static constexpr double kEditBarHeight = 40;
  static constexpr double kRubbishWidth = 66;
  static constexpr double kRubbishHeight = 76;
  static constexpr double kBarButtonHeight = 35;
  static constexpr double kModeAnimation = 0.25;
  static constexpr double kBarAnimation = 0.3;
  static constexpr double kBlurDelay = 0.5;

  static std::shared_ptr<XRBookShelfView> initWithFrame(const gfx::Rect& frame);
  explicit XRBookShelfView(const gfx::Rect& frame);
  ~XRBookShelfView() override;

  void setDelegate(const std::shared_ptr<XRBookShelfViewDelegate>& delegate);
  std::shared_ptr<XRBookShelfViewDelegate> delegate() const { return delegate_.lock(); }

  // 3 a line; 4 on a phone of screen class 7; 3 on a pad.
  static int64_t itemPerLine();
  // Toggles shelf edit mode (refused with an alert while a download exists).
  void doEdit() override;
  void doEditDone();
  // Leaves shelf edit mode once, whoever else answers the bar's notice.
  void editDone();
  bool getShelfEditMode() const { return shelfEditMode_; }
  bool editMode() const { return editMode_; }
  void setEditMode(bool on);
  void showDeleteBar(bool show);
  void setDeleteMode(bool inside);
  void showNoItemView(bool show);
  void releaseNoItemView();
  void gotoBookStore();
  void showOutLabel(bool show);
  // Takes the overlay's picture: the light blur of a snapshot of the shelf.
  void setBlurImg();
  void showEffectTopView(bool show, double percent);
  void setGroupMaskView();
  // The strong blur: radius 60, black at alpha 0.4, saturation 1.8.
  static gfx::Image blurWithImg(const gfx::Image& image);
  void updateShelfBGImage(const gfx::Image& image);
  gfx::Image blurImg() const;
  void reloadData();
  void bringRubishViewToFront(bool rubbish);
  void setTableInsetsForEdit(bool edit, double height);
  void groupClose();
  bool bPointInEditRect(gfx::Point p) const;

  // The shelf's other two forms (XRShelfForm), each in place of the movable grid, which goes for
  // good; the form is chosen once, and a later call does nothing. The grouped grid: `makeGrid`
  // (called only when the form is still open) gives the grid with its data source set. The
  // list: a table with the edit bar above its first row (pulled down into view). Nothing in the
  // shipped system calls them.
  void showFeedsGrid(const std::function<std::shared_ptr<CustomGridView>()>& makeGrid);
  void showTableView(const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                     const std::shared_ptr<ui::TableViewDelegate>& delegate);
  // The view of the form shown.
  std::shared_ptr<ui::View> shelfBody() const;
  // The form's own view: the movable grid, the grouped grid or the table (null for the others).
  std::shared_ptr<XRGridMoveView> gridMoveView() const;
  std::shared_ptr<CustomGridView> jwGridView() const;
  std::shared_ptr<ui::TableView> tbTableView() const;

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& rubishView() const { return rubishView_; }
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<ui::Button>& editDontButton() const { return editDontButton_; }
  const std::shared_ptr<ui::Button>& swapButton() const { return swapButton_; }
  const std::shared_ptr<XRBookEditView>& editHeaderView() const { return editHeaderView_; }
  const std::shared_ptr<ui::ImageView>& topBlurView() const { return topBlurView_; }
  const std::shared_ptr<ui::Label>& outLabel() const { return outLabel_; }
  const std::shared_ptr<ui::Button>& gotoStoreBtn() const { return gotoStoreBtn_; }
  const std::shared_ptr<ui::Label>& bodyLabel() const { return bodyLabel_; }
  // The blurred backdrop of updateShelfBGImage (null before).
  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }

 private:
  void build(const gfx::Rect& frame);
  void placeBarButtons(bool up);
  // Puts the form `make` gives in place of the movable grid, unless a form was chosen already.
  void chooseForm(const std::function<std::unique_ptr<XRShelfForm>()>& make);
  void syncEditBar();

  std::unique_ptr<XRShelfForm> form_;
  bool formChosen_ = false;
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ImageView> rubishView_;
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::Button> deleteButton_;
  std::shared_ptr<ui::Button> editDontButton_;
  std::shared_ptr<ui::Button> swapButton_;
  std::shared_ptr<XRBookEditView> editHeaderView_;
  std::shared_ptr<ui::ImageView> topBlurView_;
  bool editMode_ = false;
  bool shelfEditMode_ = false;
  std::shared_ptr<ui::Label> outLabel_;
  std::weak_ptr<XRBookShelfViewDelegate> delegate_;
  std::shared_ptr<ui::View> headBGView_;
  std::shared_ptr<ui::ImageView> headIconView_;
  std::shared_ptr<ui::Label> headLabel_;
  std::shared_ptr<ui::ImageView> bodyImgView_;
  std::shared_ptr<ui::Label> bodyLabel_;
  std::shared_ptr<ui::Button> gotoStoreBtn_;
};
