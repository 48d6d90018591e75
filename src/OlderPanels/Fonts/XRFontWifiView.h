#pragma once
// The Wi-Fi font upload: a dimmed overlay with a panel of 284 points sliding up from the
// bottom edge, which runs the in-app web server from the end of its slide-in to the end of
// its slide-out (a fresh access code each opening). A computer's browser loads the upload
// page from "WifiTransferForFonts" and, with the code, lists, downloads, deletes and uploads
// fonts in the uploaded-fonts folder (XRResHTTPConnection). Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class TransferServer;

// The routes over the uploaded-fonts folder (every one asks for the access code):
//   GET  /files?...     [{"id", "name", "size"}] of the ".ttf", ".otf", ".ttc" files
//   GET  /files/NAME    the font file
//   POST /files/NAME    removes the font (its record and file) on the main thread; "YES",
//                       409 while it is the font in use, 404 for a name that is not a font
//                       file of the folder, 503 when the server stops (or the program ends)
//                       before the main thread removed it
//   POST /files         multipart upload of ".ttf", ".otf", ".ttc" files (temporary names,
//                       each judged whole before it takes its name); the stored files are
//                       recorded as user fonts on the main thread, which then posts
//                       "fontUploadNotification", before the answer; "YES", or 409 naming the
//                       parts refused (other kinds, names taken, files that add no font: no
//                       face, families the system has, or a first new family the register
//                       has; and every file when the server stops before they were recorded)
// A name is one path component naming a regular file of the folder; else 404. Uploads are
// judged against the font register on the server's threads, under its lock; install() runs
// on the main thread.
class XRResHTTPConnection {
 public:
  static void install(TransferServer& server);
  // The listing of `folder` in the file system's order: font files of more than 1024 bytes
  // (smaller ones, or ones whose size cannot be read, are skipped and the walk goes on).
  static nlohmann::json getFontsAtPath(const std::filesystem::path& folder);
  // The size of that file of `folder`; 0 when it cannot be read.
  static uint64_t fontSize(const std::filesystem::path& folder, const std::string& name);
  // True for names ending in ".ttf", ".otf" or ".ttc" (any case).
  static bool isFontName(const std::string& name);
  // The document root of the upload page.
  static std::filesystem::path documentRoot();
};

class XRFontWifiView;

class XRFontWifiDetailView : public ui::View {
 public:
  static constexpr const char* kTitle = "WiFi服务已开启";
  static constexpr const char* kFailedTitle = "WiFi服务没有启动";
  static constexpr const char* kMessage = "上传过程中请勿离开此页或锁屏";
  static constexpr const char* kDetail = "在电脑浏览器地址栏输入";
  static constexpr const char* kNoWifi = "请链接Wi-Fi";
  static constexpr const char* kCodesRefused = "有人在猜访问码，暂不受理";
  static constexpr const char* kClose = "关闭";

  explicit XRFontWifiDetailView(const gfx::Rect& frame);
  static std::shared_ptr<XRFontWifiDetailView> create(const gfx::Rect& frame);
  // The close button's action.
  void setDelegate(const std::shared_ptr<XRFontWifiView>& delegate);
  // "http://ADDRESS:PORT/?k=CODE" with the code beside the instruction; nullopt: "请链接Wi-Fi".
  // With `codesRefused` the code's line says that codes are not taken for now (someone is
  // guessing) in place of the instruction.
  void setIpAddress(const std::optional<std::string>& address, int port = 0, const std::string& code = {},
                    bool codesRefused = false);
  // The server did not start: said in place of the address.
  void setServerFailed();
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<ui::ImageView>& wifiView() const { return wifiView_; }
  const std::shared_ptr<ui::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<ui::Label>& ipLabel() const { return ipLabel_; }
  const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_, messageLabel_, detailLabel_, ipLabel_;
  std::shared_ptr<ui::ImageView> wifiView_;
  std::shared_ptr<ui::Button> cancelBtn_;
};

class XRFontWifiView : public ui::View {
 public:
  static constexpr double kPanelHeight = 284;
  static constexpr double kSlideSeconds = 0.3;

  explicit XRFontWifiView(const gfx::Rect& frame);
  static std::shared_ptr<XRFontWifiView> create(const gfx::Rect& frame);
  ~XRFontWifiView() override;

  gfx::Rect wifiViewFrame(bool shown) const;
  // YES with a view: slides in over it, then starts the server. NO: slides out, stops the
  // server and leaves its superview. YES without a view: nothing.
  void show(bool show, const std::shared_ptr<ui::View>& inView);
  void cancelClicked();
  void startServer();
  void stopServer();
  void layoutSubviews() override;
  // On the main thread when someone began guessing the code, then again each
  // kGuessingRecheckSeconds until the refusal of codes has ended: the code's line follows it.
  void guessingChanged();
  static constexpr double kGuessingRecheckSeconds = 1;

  const std::shared_ptr<ui::View>& bgBlackView() const { return bgBlackView_; }
  const std::shared_ptr<XRFontWifiDetailView>& wifiDetailView() const { return wifiDetailView_; }
  // The running server, or null.
  TransferServer* server() const { return server_.get(); }

 private:
  std::shared_ptr<ui::View> bgBlackView_;
  std::shared_ptr<XRFontWifiDetailView> wifiDetailView_;
  std::unique_ptr<TransferServer> server_;
};
