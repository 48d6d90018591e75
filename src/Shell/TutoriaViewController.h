#pragma once
// The welcome tutorial (least form: one page with "欢迎" and the enter button "立即进入").
// At launch its delegate installs the tab root when the user leaves it; opened from the
// settings (bSetting) it pops itself instead.
#include <memory>

#include "ui/ViewController.h"

class TutoriaViewController;

class TutoriaViewControllerDelegate {
 public:
  virtual ~TutoriaViewControllerDelegate() = default;
  virtual void exitTutoriaClick(TutoriaViewController& controller) = 0;
};

class TutoriaViewController : public ui::ViewController {
 public:
  static constexpr const char* kWelcomeText = "欢迎";
  static constexpr const char* kEnterTitle = "立即进入";

  bool bPush() const { return bPush_; }
  void setBPush(bool on) { bPush_ = on; }
  bool bSetting() const { return bSetting_; }
  void setBSetting(bool on) { bSetting_ = on; }
  void setDelegate(std::weak_ptr<TutoriaViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The enter button's action.
  void exitTutoria();

 private:
  bool bPush_ = false;
  bool bSetting_ = false;
  std::weak_ptr<TutoriaViewControllerDelegate> delegate_;
};
