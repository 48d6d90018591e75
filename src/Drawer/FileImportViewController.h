#pragma once
// The Wi-Fi book transfer page: while it is on screen a small web server serves the page's
// web page and the book routes (MyHTTPConnection) over the books in "Documents"; the page
// shows the address to type, with its access code, or why there is none. A second tab shows
// the cloud-disk help page.
#include <memory>
#include <string>

#include "Drawer/ImportHelpViews.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/SegmentedControl.h"
#include "ui/ViewController.h"

class TransferServer;

class HTTPServerView : public ui::View, public ui::SegmentedControlDelegate {
 public:
  enum UploadMode : int32_t { kModeWifi = 1, kModeCloudDisk = 2, kModeItunes = 3 };

  static std::shared_ptr<HTTPServerView> create(const gfx::Rect& frame);
  explicit HTTPServerView(const gfx::Rect& frame) : ui::View(frame) {}

  void setSegmentControl();
  // The address ("ADDR:PORT/?k=CODE") and the code; an empty address shows "Please connect
  // Wi-Fi". With `codesRefused` the code's line says that codes are not taken for now (someone
  // is guessing).
  void setIPAddress(const std::string& address, const std::string& code = {}, bool codesRefused = false);
  // In place of the address: the server did not start.
  void setServerFailed();
  void layoutSubviews() override;
  void segmentedControlTouchedAtIndex(ui::SegmentedControl& control, int index) override;

  int32_t uploadMode() const { return _uploadMode; }
  void setUploadMode(int32_t mode);
  const std::shared_ptr<ui::Label>& addressLabel() const { return _addressLabel; }
  const std::shared_ptr<ui::Label>& codeLabel() const { return _codeLabel; }
  const std::shared_ptr<ui::Label>& codeHelpLabel() const { return _codeHelpLabel; }
  const std::shared_ptr<ui::SegmentedControl>& segmentControl() const { return _segmentControl; }
  const std::shared_ptr<CloudDiskView>& diskView() const { return _diskView; }

 private:
  void build();
  int32_t _uploadMode = kModeWifi;
  std::shared_ptr<ui::View> _backView;
  std::shared_ptr<ItunesView> _itunesView;
  std::shared_ptr<CloudDiskView> _diskView;
  std::shared_ptr<ui::SegmentedControl> _segmentControl;
  std::shared_ptr<ui::ImageView> _wifiBGView;
  std::shared_ptr<ui::Label> _bookTypeLabel;
  std::shared_ptr<ui::ImageView> _imageView;
  std::shared_ptr<ui::Label> _warningLabel;
  std::shared_ptr<ui::Label> _tipLabel;
  std::shared_ptr<ui::ImageView> _addressBGView;
  std::shared_ptr<ui::Label> _addressLabel;
  // The access code beside the address, and what it is for.
  std::shared_ptr<ui::Label> _codeLabel;
  std::shared_ptr<ui::Label> _codeHelpLabel;
};

class FileImportViewController : public ui::ViewController {
 public:
  FileImportViewController();
  ~FileImportViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  static constexpr double kGuessingRecheckSeconds = 1;

  bool bConnected() const { return _bConnected; }
  void setBConnected(bool connected) { _bConnected = connected; }
  std::shared_ptr<HTTPServerView> getView() const { return serverView_; }
  void dismiss();
  // The running server, or null (before the view loads, after the page went away).
  TransferServer* server() const { return _server.get(); }

 private:
  void stopServer();
  // On the main thread when someone began guessing the code, then again each
  // kGuessingRecheckSeconds until the refusal of codes has ended: the code's line follows it.
  void guessingChanged();

  std::unique_ptr<TransferServer> _server;
  bool _bConnected = false;
  bool started_ = false;
  std::string address_;
  std::shared_ptr<HTTPServerView> serverView_;
};
