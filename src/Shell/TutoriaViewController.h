#pragma once
// The welcome tutorial: five full-screen pictures swiped horizontally; the last one carries
// the enter button "立即进入", the only way out. At launch its delegate installs the tab root
// when the user leaves it; opened from the settings (bSetting, pushed with bPush) it pops
// itself instead. While shown it hides the status bar and, when pushed, the navigation bar.
#include <cstdint>
#include <memory>
#include <string>
#include <optional>

#include "Shell/TutoriaView.h"
#include "ui/ViewController.h"

class TutoriaViewController;

class TutoriaViewControllerDelegate {
 public:
  virtual ~TutoriaViewControllerDelegate() = default;
  virtual void exitTutoriaClick(TutoriaViewController& controller) = 0;
};

class TutoriaViewController : public ui::ViewController, public TutoriaViewDataSource, public TutoriaViewDelegate {
 public:
  static constexpr const char* kEnterTitle = "立即进入";
  static constexpr int64_t kPageCount = 5;
  // The picture of each page; the last page carries the enter button.
  static constexpr const char* kPageImages[kPageCount] = {"hzv_wecome_page1", "hzv_wecome_page2", "hzv_wecome_page3",
                                                          "hzv_wecome_page4", "hzv_wecome_page5"};
  // The picture of page `index` on this screen: the 3:2 phones (resolution classes 1 and 2) have
  // their own artwork ("<name>_480h"), and so has the 3:4 pad ("<name>_pad": cut from the 16:9
  // picture, the last page's caption would meet the enter button), so that no screen shows the
  // 16:9 pictures squashed or cut.
  static std::string pageImageName(int64_t index);

  bool bPush() const { return bPush_; }
  void setBPush(bool on) { bPush_ = on; }
  bool bSetting() const { return bSetting_; }
  void setBSetting(bool on) { bSetting_ = on; }
  void setDelegate(std::weak_ptr<TutoriaViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TutoriaViewControllerDelegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The enter button's action.
  void exitTutoria();
  // The pager (the root view), or null before the view is loaded.
  std::shared_ptr<TutoriaView> tutoriaView() const { return tutoriaView_.lock(); }

  // TutoriaViewDataSource
  std::shared_ptr<TutoriaPageView> tutoriaViewPageAtIndex(TutoriaView& view, int64_t index) override;
  std::optional<int64_t> numberOfPages() override { return kPageCount; }
  std::optional<gfx::Size> sizeOfPage() override;
  // TutoriaViewDelegate
  void TutoriaViewDidEnd() override { exitTutoria(); }
  bool tutoriaViewCanPageExitAtIndex(TutoriaView&, int64_t) override { return false; }

 private:
  bool bPush_ = false;
  bool bSetting_ = false;
  std::weak_ptr<TutoriaViewControllerDelegate> delegate_;
  std::weak_ptr<TutoriaView> tutoriaView_;
};
