#pragma once
// The drawer edition's centre screen: two navigation stacks, the grid shelf and a store,
// one in front at a time, switched by a 1.0 s flip from the bar buttons. The store's bar
// carries a badge with the number of book downloads; the shelf's left button opens the
// drawer settings page; the shelf's edit mode fades the bar buttons; a rate prompt every
// three days until the user agrees.
#include <memory>

#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

class XRDownNumView : public ui::ImageView {
 public:
  static std::shared_ptr<XRDownNumView> create(const gfx::Rect& frame);
  explicit XRDownNumView(const gfx::Rect& frame) : ui::ImageView(frame) {}
  void updateDownNum(int64_t count);
  const std::shared_ptr<ui::Label>& numLabel() const { return _numLabel; }

 private:
  std::shared_ptr<ui::Label> _numLabel;
};

// The user-default key that says the user was asked to rate the application (by the root or the menu).
inline constexpr const char* kHaveEvaluateChecked = "haveEvaluateChecked";

class RootViewController : public ui::ViewController {
 public:
  static constexpr double kFlipSeconds = 1.0;
  static constexpr double kRatePromptInterval = 259200;  // 3 days

  RootViewController() = default;
  ~RootViewController() override;

  void loadView() override;
  void viewDidLoad() override;

  // The switch between shelf and store; `sender` is the button tapped (null: from code).
  void changeFrontView(const ui::View* sender);
  void changeFontViewDidStoped();
  bool bSupportBookStore() const;
  void leftDrawerButtonPress();
  void setEditNavBtnMode(bool editing);
  void editDone() { setEditNavBtnMode(false); }
  void hideShelfBtn();
  void showShelfBtn();
  void checkEvaluate();

  // Notification handlers.
  void DownloadStateChanged();
  void receiveOutFile();
  void bookShelfBegin();
  void gotoBookStoreAction();
  void enterShelfEdit() { setEditNavBtnMode(true); }
  void exitShelfEdit() { setEditNavBtnMode(false); }

  unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
  bool shouldAutorotate() const override { return false; }

  // State, for the program and tests.
  bool bShelf() const { return _bShelf; }
  int64_t downloadingBookNum() const { return _downloadingBookNum; }
  const std::shared_ptr<MCNavigationController>& shelfNavController() const { return _shelfNavController; }
  const std::shared_ptr<MCNavigationController>& storeNavController() const { return _storeNavController; }
  const std::shared_ptr<ui::Button>& storeBtn() const { return _storeBtn; }
  const std::shared_ptr<ui::Button>& leftBtn() const { return _leftBtn; }
  const std::shared_ptr<ui::Button>& shelfBtn() const { return _shelfBtn; }
  const std::shared_ptr<XRDownNumView>& numView() const { return _numView; }

 private:
  std::shared_ptr<ui::Button> makeBarButton(const char* image, double barWidth, bool right);
  void buildStoreStack();

  std::shared_ptr<MCNavigationController> _shelfNavController;
  std::shared_ptr<MCNavigationController> _storeNavController;
  int64_t _downloadingBookNum = 0;
  bool _bShelf = true;
  std::shared_ptr<ui::Button> _storeBtn;
  std::shared_ptr<ui::Button> _leftBtn;
  std::shared_ptr<XRDownNumView> _numView;
  std::shared_ptr<ui::Button> _shelfBtn;
  std::vector<base::Observation> observations_;
};
