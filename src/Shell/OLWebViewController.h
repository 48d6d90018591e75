#pragma once
// The in-app web page for one address: a web view under a navigation bar with a title and
// the standard back button, and, for a house ad, an optional Share button leading to a
// share editor and a target sheet. Pushed (bPush on: back pops) or presented as the root of
// its own navigation controller (bPush off: back dismisses that controller).
#include <memory>
#include <string>

#include "Shell/WeChatStringView.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"

class VQAdvertiseApp;

class OLWebViewController : public ui::ViewController, public ui::WebViewDelegate, public WeChatStringViewDelegate {
 public:
  explicit OLWebViewController(std::string url);
  ~OLWebViewController() override;

  void setNavTitle(std::string title) { navTitle_ = std::move(title); }
  const std::string& navTitle() const { return navTitle_; }
  void setBPush(bool on) { bPush_ = on; }
  bool bPush() const { return bPush_; }
  void setBShare(bool on) { bShare_ = on; }
  bool bShare() const { return bShare_; }
  void setApp(std::shared_ptr<VQAdvertiseApp> app) { app_ = std::move(app); }
  const std::shared_ptr<VQAdvertiseApp>& app() const { return app_; }
  const std::string& requestURL() const { return requestURL_; }
  void setRequestURL(std::string url) { requestURL_ = std::move(url); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The back button: pops when pushed, else dismisses the page's navigation controller.
  void doBack();
  // The Share button's action: asks whether to edit the shared texts.
  void doShare();

  // --- web view ---
  void webViewDidFinishLoad(ui::WebView& webView) override;
  // A load that failed (the site did not answer within the request's time-out, or answered
  // with an error): the busy indicator goes and an alert offers to load the page again.
  void webViewDidFailLoadWithError(ui::WebView& webView, const std::string& error) override;
  static constexpr const char* kLoadFailedMessage = "网页加载失败，请检查网络后重试";

  // --- share editor ---
  void wechatStringViewDismiss() override;
  void wechatStringViewDismissWithTitle(const std::string& title, const std::string& content) override;

  // --- inspection ---
  std::shared_ptr<ui::WebView> webView() const;
  // The content below the bars (the web view and the share editor).
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::string& shareTitle() const { return shareTitle_; }
  const std::string& shareContent() const { return shareContent_; }
  const std::shared_ptr<WeChatStringView>& wechatView() const { return wechatView_; }

  // The share text used when the ad gives none.
  static constexpr const char* kDefaultShareContent = "我们都在玩这个游戏，赶快去玩一下吧";

 private:
  void setRightButton();
  void removeCooki();
  void openEditor();
  void showTargetSheet();
  void setRightItemsEnabled(bool on);
  void actionSheetClickedButtonAtIndex(int index);
  void showBusy();
  // Stops the shared busy indicator while it is still this page's.
  void stopOwnBusy();

  std::string requestURL_;
  std::string navTitle_;
  bool bPush_ = false;
  bool bShare_ = false;
  std::shared_ptr<VQAdvertiseApp> app_;
  std::shared_ptr<WeChatStringView> wechatView_;
  std::string shareTitle_;
  std::string shareContent_;
  std::weak_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> contentView_;
  bool finishedOnce_ = false;
  bool busyShown_ = false;
};
