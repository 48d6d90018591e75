#pragma once
// The drawer edition's left menu: a header and five entries over a background image. Each
// entry presents its page over the whole drawer container, in its own navigation stack:
// Wi-Fi book transfer, fonts, chapter caching, settings, and rating the application.
// Nothing in this system opens the drawer, so the menu shows only when a caller opens it.
#include <memory>
#include <vector>

#include "base/Notifications.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

class XRMenuItem;

class XRMenuItemDelegate {
 public:
  virtual ~XRMenuItemDelegate() = default;
  virtual void xrMenuItemClicked(XRMenuItem& item) = 0;
};

class XRMenuItem : public ui::View {
 public:
  explicit XRMenuItem(const gfx::Rect& frame);
  ~XRMenuItem() override;
  // Builds the icon, the text and the tap (after construction: it needs this item shared).
  void build();
  void layoutSubviews() override;
  void requestLayoutWithTitle(const std::string& title, const gfx::Image& icon, bool largeMode);
  void btnClicked();
  void setDelegate(std::weak_ptr<XRMenuItemDelegate> delegate) { _delegate = std::move(delegate); }
  const std::shared_ptr<ui::Label>& titleLabel() const { return _menuBtn; }
  bool isLargeMode() const { return _bLargeMode; }

 private:
  void installTap();
  std::shared_ptr<ui::ImageView> _iconView;
  std::shared_ptr<ui::Label> _menuBtn;
  std::shared_ptr<ui::TapGestureRecognizer> _tap;
  bool _bLargeMode = false;
  std::weak_ptr<XRMenuItemDelegate> _delegate;
};

class XRMenuView : public ui::View {
 public:
  static std::shared_ptr<XRMenuView> create(const gfx::Rect& frame);
  explicit XRMenuView(const gfx::Rect& frame);
  void layoutSubviews() override;
  // Hands the delegate to every item but the header.
  void setDelegate(const std::shared_ptr<XRMenuItemDelegate>& delegate);
  void reloadData() {}
  // The item of a tag (0 header, 1 transfer, 2 fonts, 3 caching, 5 settings, 6 review).
  std::shared_ptr<XRMenuItem> itemWithTag(int tag) const;

 private:
  void build();
  std::shared_ptr<ui::ImageView> background_;
  std::shared_ptr<XRMenuItem> _titleItem, _bookImportItem, _fontItem, _swapItem, _settingItem, _reviewItem;
  std::weak_ptr<XRMenuItemDelegate> _delegate;
};

class XRMenuCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }
};

class XRMenuViewController : public ui::ViewController,
                             public XRMenuItemDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
 public:
  XRMenuViewController() = default;

  void loadView() override;
  void viewDidLoad() override;
  void umOnlineConfigFinished();
  void initItemList();
  void xrMenuItemClicked(XRMenuItem& item) override;

  void wifiButtonClicked();
  void fontButtonClicked();
  void wishButtonClicked();
  void loadSetting();
  void pointButtonClicked();
  void evaluate();
  void doShare() {}

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 48; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const std::vector<int64_t>& menuItemArray() const { return _menuItemArray; }
  std::shared_ptr<XRMenuView> menuView() const { return menuView_; }

 private:
  // Presents `page` in a new navigation stack over the drawer container.
  void present(const std::shared_ptr<ui::ViewController>& page, bool dragBack);

  std::vector<int64_t> _menuItemArray;
  std::shared_ptr<XRMenuView> menuView_;
  base::Observation onlineConfig_;
};
