#include "OlderPanels/Fonts/XRFontWifiView.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "Drawer/MyHTTPConnection.h"
#include "Drawer/NetworkController.h"
#include "Drawer/TransferServer.h"
#include "ReadCore/Config/JWFontManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/TextCodec.h"
#include "base/UrlCoding.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

namespace fs = std::filesystem;

namespace {

gfx::Color hex(const char* text) { return UIColorEx::colorWithHexString(text).value_or(gfx::Color::black()); }

std::shared_ptr<ui::Label> centredLabel(double size, const char* colour, const std::string& text) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(size));
  label->setTextColor(hex(colour));
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);  // a line that does not fit shrinks, down to half
  label->setBackgroundColor(gfx::Color::clear());
  label->setText(text);
  return label;
}

fs::path fontFolder() { return JWFontManager::sharedManager().localTtfDirectory(); }

}  // namespace

// ------------------------------------------------------------------------------- the routes

bool XRResHTTPConnection::isFontName(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = textutil::lower(name.substr(dot));
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

uint64_t XRResHTTPConnection::fontSize(const fs::path& folder, const std::string& name) {
  return MyHTTPConnection::bookSize(folder, name).value_or(0);
}

nlohmann::json XRResHTTPConnection::getFontsAtPath(const fs::path& folder) {
  nlohmann::json list = nlohmann::json::array();
  std::error_code ec;
  int64_t id = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isFontName(name) || !base::isValidUtf8(name)) continue;
    const uint64_t size = fontSize(folder, name);
    if (size <= 1024) continue;  // too small to be a font, or unreadable: skipped
    list.push_back({{"id", id++}, {"name", name}, {"size", MyHTTPConnection::strSizeWithSize(size)}});
  }
  return list;
}

fs::path XRResHTTPConnection::documentRoot() {
  auto index = base::Bundle::pathForResource("index", "html", "WifiTransferForFonts");
  return index ? index->parent_path() : base::Bundle::resourcePath() / "WifiTransferForFonts";
}

void XRResHTTPConnection::install(TransferServer& transfer) {
  TransferServer* server = &transfer;
  net::HttpServer& http = transfer.server();
  const fs::path folder = transfer.folder();

  transfer.addListingRoutes([folder] { return getFontsAtPath(folder).dump(); });
  // Uploads are judged on the server's threads against the families the font system has,
  // which only the main thread (here) can ask for.
  JWFontManager::sharedManager().learnSystemFamilies();

  // The register records and removes fonts on the main thread, where the font manager page
  // reads it; a route waits for it there (TransferServer::runOnMain: let go, with nothing done,
  // when the server stops or the program ends) and answers what it did.
  http.post("/files/(.*)", [server, folder](const net::ServerRequest& r, net::ServerResponse& out) {
    if (!server->authorize(r, out)) return;
    const std::string name = r.matches.at(1);
    if (!TransferServer::refuseNonUtf8(name, out)) return;
    if (TransferServer::fileInFolder(folder, name).empty() || !isFontName(name)) return TransferServer::notFound(out);
    enum class Outcome { Gone, InUse, Failed, Deleted } outcome = Outcome::Gone;
    const bool ran = server->runOnMain([&] {
      // Looked at again here: another deletion of the name may have run in between.
      const fs::path file = TransferServer::fileInFolder(folder, name);
      if (file.empty()) return;
      const int32_t result = JWFontManager::sharedManager().removeFontWithPath(file.string());
      if (result == 0) {
        std::error_code ec;
        outcome = fs::exists(fs::symlink_status(file, ec)) ? Outcome::Failed : Outcome::Deleted;
      } else if (result == -2) {
        outcome = Outcome::InUse;
      } else if (result == JWFontManager::kNotSaved) {
        // The register could not be saved: the font stays, recorded and in the folder.
        outcome = Outcome::Failed;
      } else {
        // A file of the folder that no font record names (a face already known under its
        // family): only the file goes.
        std::error_code ec;
        outcome = fs::remove(file, ec) ? Outcome::Deleted : Outcome::Failed;
      }
    });
    if (!ran) {
      out.status = 503;
      out.body = "not deleted: the transfer is ending";
    } else if (outcome == Outcome::Gone) {
      TransferServer::notFound(out);
    } else if (outcome == Outcome::InUse) {
      out.status = 409;
      out.body = "in use";
    } else if (outcome == Outcome::Failed) {
      base::logError("font upload: cannot delete " + name);
      out.status = 500;
      out.body = "not deleted";
    } else {
      out.body = "YES";
    }
  });

  // A font is judged whole, on the server's thread, before it takes its name: a file that adds
  // no font (no face, families the system has, or a first new family that is recorded) is
  // refused with 409 and never shows in the folder. The files judged are then recorded on the
  // main thread before the answer, so "YES" means the page lists the font; a file the register
  // does not record after all (its family recorded meanwhile, the register not saved) is
  // removed and refused. A name whose file is there without a record (an upload whose answer a
  // kill cut) is taken again: the file there stays and is recorded, the upload's bytes dropped.
  transfer.addCheckedUploadRoute(
      "/files",
      [server, folder](const std::vector<std::string>& stored) {
        std::vector<std::string> unusable;
        const bool ran = server->runOnMain([&] {
          auto& register_ = JWFontManager::sharedManager();
          for (const auto& name : stored) {
            if (!register_.addFontWithFile((folder / name).string())) unusable.push_back(name);
          }
          if (unusable.size() < stored.size()) base::NotificationCenter::defaultCenter().post(notify::kFontUpload);
        });
        if (!ran) {
          base::logInfo("font upload: the transfer is ending; no font recorded");
          unusable = stored;
        }
        for (const auto& name : unusable) base::logInfo("font upload: " + name + " not recorded");
        return unusable;
      },
      [](const std::string& name) { return isFontName(name); },
      [](const fs::path& temp, const std::string&) -> std::optional<std::string> {
        if (JWFontManager::sharedManager().newFamilyInFile(temp.string())) return std::nullopt;
        return std::string("adds no new font family");
      },
      [folder](const std::string& name) {
        return !JWFontManager::sharedManager().recordsFile((folder / name).string());
      });
}

// ------------------------------------------------------------------------------- the panel

XRFontWifiDetailView::XRFontWifiDetailView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<XRFontWifiDetailView> XRFontWifiDetailView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRFontWifiDetailView>(frame);
  view->setBackgroundColor(gfx::Color::white());
  view->titleLabel_ = centredLabel(20, "ff6418", kTitle);
  view->messageLabel_ = centredLabel(16, "666666", kMessage);
  view->wifiView_ = std::make_shared<ui::ImageView>();
  view->wifiView_->setImage(UIImageEx::imageNamed("wifi"));
  view->detailLabel_ = centredLabel(16, "666666", kDetail);
  view->ipLabel_ = centredLabel(16, "ff6418", "");
  view->cancelBtn_ = std::make_shared<ui::Button>();
  view->cancelBtn_->setTitle(kClose, ui::ControlStateNormal);
  view->cancelBtn_->setTitle(kClose, ui::ControlStateHighlighted);
  view->cancelBtn_->setTitleColor(hex("333333"));
  gfx::Image back = UIImageEx::imageNamed("btn_com");
  if (!back.isEmpty()) back = back.resizable(gfx::EdgeInsets{8, 8, 8, 8});
  view->cancelBtn_->setBackgroundImage(back, ui::ControlStateNormal);
  view->cancelBtn_->setBackgroundImage(back, ui::ControlStateHighlighted);
  for (const std::shared_ptr<ui::View>& v :
       std::initializer_list<std::shared_ptr<ui::View>>{view->titleLabel_, view->messageLabel_, view->wifiView_,
                                                        view->detailLabel_, view->ipLabel_, view->cancelBtn_})
    view->addSubview(v);
  return view;
}

void XRFontWifiDetailView::setDelegate(const std::shared_ptr<XRFontWifiView>& delegate) {
  std::weak_ptr<XRFontWifiView> weak = delegate;
  cancelBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto panel = weak.lock()) panel->cancelClicked();
  });
}

void XRFontWifiDetailView::setIpAddress(const std::optional<std::string>& address, int port, const std::string& code,
                                        bool codesRefused) {
  titleLabel_->setText(kTitle);
  if (!address) {
    ipLabel_->setText(kNoWifi);
    detailLabel_->setText(kDetail);
    return;
  }
  ipLabel_->setText("http://" + *address + ":" + std::to_string(port) + "/?k=" + code);
  detailLabel_->setText(std::string(codesRefused ? kCodesRefused : kDetail) + "（访问码 " + code + "）");
}

void XRFontWifiDetailView::setServerFailed() {
  titleLabel_->setText(kFailedTitle);
  detailLabel_->setText(kDetail);
  ipLabel_->setText("服务没有启动，请关闭后再试");
}

void XRFontWifiDetailView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  titleLabel_->setFrame({10, 20, w - 20, 24});
  messageLabel_->setFrame({10, titleLabel_->frame().maxY() + 5, w - 20, 20});
  wifiView_->setFrame({(w - 79) / 2, messageLabel_->frame().maxY() + 30, 79, 56});
  detailLabel_->setFrame({10, wifiView_->frame().maxY() + 25, w - 20, 20});
  ipLabel_->setFrame({10, detailLabel_->frame().maxY() + 3, w - 20, 20});
  cancelBtn_->setFrame({15, h - 55, w - 30, 35});
}

XRFontWifiView::XRFontWifiView(const gfx::Rect& frame) : ui::View(frame) {}

XRFontWifiView::~XRFontWifiView() { stopServer(); }

std::shared_ptr<XRFontWifiView> XRFontWifiView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRFontWifiView>(frame);
  view->setBackgroundColor(gfx::Color::clear());
  view->setClipsToBounds(false);
  view->bgBlackView_ = std::make_shared<ui::View>(view->bounds());
  view->bgBlackView_->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
  view->bgBlackView_->setAlpha(0);
  view->addSubview(view->bgBlackView_);
  view->wifiDetailView_ = XRFontWifiDetailView::create(gfx::Rect());
  view->wifiDetailView_->setDelegate(view);
  view->addSubview(view->wifiDetailView_);
  return view;
}

void XRFontWifiView::layoutSubviews() { bgBlackView_->setFrame(bounds()); }

gfx::Rect XRFontWifiView::wifiViewFrame(bool shown) const {
  const double w = bounds().width(), h = bounds().height();
  return {0, shown ? h - kPanelHeight : h, w, kPanelHeight};
}

void XRFontWifiView::show(bool show, const std::shared_ptr<ui::View>& inView) {
  auto self = std::static_pointer_cast<XRFontWifiView>(shared());
  if (show) {
    if (!inView) return;
    bgBlackView_->setAlpha(0);
    wifiDetailView_->setFrame(wifiViewFrame(false));
    inView->addSubview(self);
    ui::View::animate(
        kSlideSeconds,
        [self] {
          self->bgBlackView_->setAlpha(1);
          self->wifiDetailView_->setFrame(self->wifiViewFrame(true));
        },
        [self](bool) { self->startServer(); });
    return;
  }
  bgBlackView_->setAlpha(1);
  wifiDetailView_->setFrame(wifiViewFrame(true));
  ui::View::animate(
      kSlideSeconds,
      [self] {
        self->bgBlackView_->setAlpha(0);
        self->wifiDetailView_->setFrame(self->wifiViewFrame(false));
      },
      [self](bool) {
        self->stopServer();
        self->removeFromSuperview();
      });
}

void XRFontWifiView::cancelClicked() { show(false, nullptr); }

void XRFontWifiView::startServer() {
  const std::string address = NetworkController::localWifiIPAddress();
  if (address == "error") {
    wifiDetailView_->setIpAddress(std::nullopt);
    return;
  }
  stopServer();
  base::createDirectories(fontFolder());
  server_ = std::make_unique<TransferServer>(XRResHTTPConnection::documentRoot(), fontFolder());
  XRResHTTPConnection::install(*server_);
  // Told on a server thread; handed over without waiting (the main thread may be stopping it).
  std::weak_ptr<XRFontWifiView> weak = std::static_pointer_cast<XRFontWifiView>(shared());
  server_->onGuessing([weak] {
    base::async(base::Queue::Main, [weak] {
      if (auto panel = weak.lock()) panel->guessingChanged();
    });
  });
  if (!server_->start(address)) {
    server_.reset();
    wifiDetailView_->setServerFailed();
    return;
  }
  server_->server().announce("_http._tcp.", "Font Transfer");
  wifiDetailView_->setIpAddress(server_->address(), server_->port(), server_->accessCode());
}

void XRFontWifiView::guessingChanged() {
  base::RunLoop::main().cancelPerforms(this);
  if (!server_ || !server_->isRunning()) return;
  const bool refused = server_->codesRefused();
  wifiDetailView_->setIpAddress(server_->address(), server_->port(), server_->accessCode(), refused);
  if (!refused) return;
  std::weak_ptr<XRFontWifiView> weak = std::static_pointer_cast<XRFontWifiView>(shared());
  base::RunLoop::main().performAfter(this, kGuessingRecheckSeconds, [weak] {
    if (auto panel = weak.lock()) panel->guessingChanged();
  });
}

void XRFontWifiView::stopServer() {
  base::RunLoop::main().cancelPerforms(this);
  if (!server_) return;
  server_->stop();
  server_.reset();
}
