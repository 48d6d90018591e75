/*
 * Builds the Wi-Fi transfer page and the view it shows, and runs a TransferServer behind it.
 * viewDidLoad creates the server over the bundled web folder and the documents folder, installs
 * the connection routes and starts it on the local Wi-Fi address. viewWillAppear then fills the
 * HTTPServerView with the shown address and access code, or with a failure or no-Wi-Fi message.
 * The server's guessing callback hops to the main thread and drives guessingChanged, which
 * rechecks on a timer while codes are refused. viewWillDisappear and the destructor stop the
 * server and cancel pending rechecks. The segmented control switches the view between the Wi-Fi
 * layout and the cloud-disk help.
 */
#include "Drawer/FileImportViewController.h"

#include <algorithm>
#include <cmath>

#include "Drawer/DrawerLook.h"
#include "Drawer/MyHTTPConnection.h"
#include "Drawer/NetworkController.h"
#include "Drawer/TransferServer.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "gfx/Font.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

// Every transfer label starts transparent and shrinks to fit down to half size. An empty key
// yields empty text without a lookup; the address and code labels are created that way before
// setIPAddress fills them.
std::shared_ptr<ui::Label> makeImportLabel(const std::string& key, const gfx::Color& colour, double size,
                                           gfx::TextAlignment alignment) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(colour);
  label->setFont(gfx::Font::systemFont(size));
  label->setTextAlignment(alignment);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);  // a text that does not fit shrinks, down to half
  label->setText(key.empty() ? std::string() : base::Bundle::localizedString(key));
  return label;
}

// The web page's folder: the one holding "WiFiTransfer/index.html" among the resources.
std::filesystem::path documentRoot() {
  // When the index page is not among the resources, falls back to "WiFiTransfer" directly under
  // the resource path, so the server still receives a root folder.
  auto index = base::Bundle::pathForResource("index", "html", "WiFiTransfer");
  return index ? index->parent_path() : base::Bundle::resourcePath() / "WiFiTransfer";
}

}  // namespace

// ---------------------------------------------------------------------------- the view

std::shared_ptr<HTTPServerView> HTTPServerView::create(const gfx::Rect& frame) {
  // build must run before setSegmentControl, and both only after the shared_ptr exists, because
  // the control's delegate is taken from shared().
  auto view = std::make_shared<HTTPServerView>(frame);
  view->build();
  view->setSegmentControl();
  return view;
}

// Adds the subviews in back-to-front order and sets no frames; layoutSubviews places everything.
// The two help views start hidden. The final setIPAddress("") shows the no-Wi-Fi text until the
// page supplies an address.
void HTTPServerView::build() {
  setBackgroundColor(UIColorManage::getThemeColor());
  _backView = std::make_shared<ui::View>();
  _backView->setBackgroundColor(UIColorManage::getTableBackColor());
  addSubview(_backView);
  _wifiBGView = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("wifi_trans_bg"));
  addSubview(_wifiBGView);
  _imageView = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("wifi_trans"));
  _imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(_imageView);
  _bookTypeLabel =
      makeImportLabel("• Support Book with TXT/EPUB Format", gfx::Color::white(), 14, gfx::TextAlignment::Left);
  addSubview(_bookTypeLabel);
  _warningLabel =
      makeImportLabel("• Keep this page open during transmission", gfx::Color::white(), 14, gfx::TextAlignment::Left);
  addSubview(_warningLabel);
  _tipLabel = makeImportLabel("Enter this URL in \"My Computer\" address bar", gfx::Color::black(), 16,
                              gfx::TextAlignment::Center);
  addSubview(_tipLabel);
  // The 2-point caps let the address box stretch to 284x50 without distorting its edges.
  _addressBGView = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("input_bg").resizable({2, 2, 2, 2}));
  addSubview(_addressBGView);
  _addressLabel = makeImportLabel("", gfx::Color::black(), 16, gfx::TextAlignment::Center);
  _addressLabel->setMinimumScaleFactor(0.5);
  addSubview(_addressLabel);
  _codeLabel = makeImportLabel("", gfx::Color::fromRGBA8(0xff, 0x64, 0x18), 16, gfx::TextAlignment::Center);
  _codeLabel->setFont(gfx::Font::boldSystemFont(16));
  addSubview(_codeLabel);
  _codeHelpLabel =
      makeImportLabel("Access Code Help", gfx::Color::fromRGBA8(0x66, 0x66, 0x66), 12, gfx::TextAlignment::Center);
  // The note wraps onto as many lines as it needs instead of shrinking; layoutSubviews chooses its
  // font size.
  _codeHelpLabel->setAdjustsFontSizeToFitWidth(false);
  _codeHelpLabel->setNumberOfLines(0);
  addSubview(_codeHelpLabel);
  // Starts with an empty frame; layoutSubviews gives both help views the whole area under the
  // tabs.
  _diskView = CloudDiskView::create(gfx::Rect{});
  _diskView->setHidden(true);
  addSubview(_diskView);
  _itunesView = ItunesView::create(gfx::Rect{});
  _itunesView->setHidden(true);
  addSubview(_itunesView);
  setIPAddress("");
}

void HTTPServerView::setSegmentControl() {
  // The 270x29 size matches the centred frame that layoutSubviews applies.
  _segmentControl = std::make_shared<ui::SegmentedControl>(gfx::Rect{0, 0, 270, 29});
  std::vector<std::shared_ptr<ui::Button>> segments;
  const std::pair<std::string, const char*> tabs[] = {
      {base::Bundle::localizedString("Wi-Fi Transfer"), "tab_left_p"},
      {base::Bundle::localizedString("Clouddisk Transer"), "tab_right_p"}};
  const gfx::Color orange = gfx::Color::fromRGBA8(0xff, 0x64, 0x18);
  // Each tab uses its pressed image while highlighted and while selected, so the chosen tab stays
  // marked after the touch ends.
  for (auto [title, image] : tabs) {
    auto b = ui::Button::create();
    b->setTitle(title);
    b->setTitleColor(gfx::Color::white());
    b->setTitleColor(orange, ui::ControlStateHighlighted);
    b->setTitleColor(orange, ui::ControlStateSelected);
    b->setTitleFont(gfx::Font::systemFont(15));
    auto pressed = UIImageEx::imageNamed(image).resizable({8, 8, 8, 8});
    b->setBackgroundImage(pressed, ui::ControlStateHighlighted);
    b->setBackgroundImage(pressed, ui::ControlStateSelected);
    segments.push_back(b);
  }
  _segmentControl->setSegments(segments);
  _segmentControl->setBackgroundImage(UIImageEx::imageNamed("tabbg").resizable({10, 7, 10, 7}));
  _segmentControl->setSeparatorImage({});
  _segmentControl->setSelectedIndex(0);
  _segmentControl->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleRightMargin |
                                       ui::AutoresizingFlexibleBottomMargin);
  // The view becomes its own control's delegate through shared(), which requires the view to be
  // owned by a shared_ptr already.
  _segmentControl->setDelegate(std::static_pointer_cast<HTTPServerView>(shared()));
  addSubview(_segmentControl);
}

// Only tabs 0 and 1 exist, so kModeItunes is never chosen from here; other indexes are ignored.
void HTTPServerView::segmentedControlTouchedAtIndex(ui::SegmentedControl&, int index) {
  if (index == 0) setUploadMode(kModeWifi);
  if (index == 1) setUploadMode(kModeCloudDisk);
}

// Lays out at once, so the matching help view shows or hides without waiting for the next layout
// pass.
void HTTPServerView::setUploadMode(int32_t mode) {
  _uploadMode = mode;
  setNeedsLayout();
  layoutIfNeeded();
}

// With an address, the code line is built only from a non-empty code. For example, code "1234"
// with codesRefused gives the localized "Access Code:", a space, "1234", then the refusal text
// with nothing in between.
void HTTPServerView::setIPAddress(const std::string& address, const std::string& code, bool codesRefused) {
  if (address.empty()) {
    _addressLabel->setText(base::Bundle::localizedString("Please connect Wi-Fi"));
    _codeLabel->setText("");
  } else {
    _addressLabel->setText("http://" + address);
    std::string line;
    if (!code.empty()) line = base::Bundle::localizedString("Access Code:") + " " + code;
    if (!code.empty() && codesRefused) line += base::Bundle::localizedString("Access Code Refused For Now");
    _codeLabel->setText(line);
  }
  _codeHelpLabel->setText(base::Bundle::localizedString("Access Code Help"));
  // The note is hidden exactly when there is no code, even with an empty address. That hidden
  // state decides how much room layoutSubviews gives it.
  _codeHelpLabel->setHidden(code.empty());
  setNeedsLayout();
}

// Only changes texts and visibility; the caller lays the view out afterwards, as viewWillAppear
// does.
void HTTPServerView::setServerFailed() {
  _addressLabel->setText(base::Bundle::localizedString("The transfer server did not start"));
  _codeLabel->setText("");
  _codeHelpLabel->setHidden(true);
}

void HTTPServerView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  if (_segmentControl) _segmentControl->setFrame({(W - 270) / 2, 20, 270, 29});
  // The content area starts 59 points down (20-point margin, 29-point tabs, 10 more) and never
  // gets a negative height.
  gfx::Rect back{0, 59, W, std::max(0.0, H - 59)};
  _backView->setFrame(back);
  _diskView->setFrame(back);
  _itunesView->setFrame(back);
  // The chosen help view covers the Wi-Fi content in front of it. That content is still laid out
  // below in every mode.
  _diskView->setHidden(_uploadMode != kModeCloudDisk);
  _itunesView->setHidden(_uploadMode != kModeItunes);
  if (_uploadMode == kModeCloudDisk) bringSubviewToFront(_diskView.get());
  if (_uploadMode == kModeItunes) bringSubviewToFront(_itunesView.get());

  // The background spans 59 to 268, which is where the 268 used for the tip and address rows comes
  // from.
  _wifiBGView->setFrame({0, 59, W, 209});
  _imageView->setFrame({(W - 240) / 2, 119.5, 240, 68});
  // The image ends at 187.5. The two bullet labels sit 20 and 48 points below it.
  const double imageBottom = 119.5 + 68;
  _bookTypeLabel->setFrame({30, imageBottom + 20, W - 30, 18});
  _warningLabel->setFrame({30, imageBottom + 20 + 18 + 10, W - 30, 18});
  // Under the background: the tip, the address, the access code and its note. On a short page
  // (320x480) the tip comes up from its 50 points under the background, down to 10, and the
  // note takes a smaller type, so that all of it shows above the bottom edge.
  const bool note = !_codeHelpLabel->isHidden();
  const double noteWidth = W - 40;
  auto noteHeight = [&](double size) {
    _codeHelpLabel->setFont(gfx::Font::systemFont(size));
    return std::ceil(_codeHelpLabel->sizeThatFits({noteWidth, 10000}).height);
  };
  constexpr double kBelowTip = 18 + 6 + 50 + 8 + 20;  // tip, gap, address box, gap, code line
  // For example, with H = 416 and a note: room = 416 - 268 - 102 - 4 - 4 = 38. A 30-point note at
  // size 12 gives gap = clamp(8, 10, 50) = 10.
  const double room = H - 268 - kBelowTip - (note ? 4 : 0) - 4;
  double noteH = note ? noteHeight(12) : 0;
  const double gap = std::clamp(room - noteH, 10.0, 50.0);
  // gap stays as computed from the size-12 height; only the note's font shrinks, trying 11, then
  // 10, then 9. The last size tried is kept even if it still overflows. In the example, 10 + 30 >
  // 38 starts the loop, which stops once the note fits in 28 points.
  for (double size = 11; note && gap + noteH > room && size >= 9; --size) noteH = noteHeight(size);
  _tipLabel->setFrame({0, 268 + gap, W, 18});
  const double addressY = 268 + gap + 18 + 6;
  _addressBGView->setFrame({(W - 284) / 2, addressY, 284, 50});
  _addressLabel->setFrame({(W - 284) / 2 + 10, addressY + 10, 264, 30});
  _codeLabel->setFrame({0, addressY + 50 + 8, W, 20});
  // Without a note the label keeps a 48-point frame, but it is hidden.
  _codeHelpLabel->setFrame({20, addressY + 50 + 8 + 20 + 4, noteWidth, note ? noteH : 48});
}

// ---------------------------------------------------------------------------- the page

FileImportViewController::FileImportViewController() = default;

// Stops the server and drops pending rechecks in case the page goes away without disappearing
// first. stopServer also copes with a server that is already reset.
FileImportViewController::~FileImportViewController() { stopServer(); }

void FileImportViewController::loadView() {
  // The base loadView runs first so that view() exists. The server view is then sized to the
  // page's content frame and stretches with it.
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(UIColorManage::getThemeColor());
  serverView_ = HTTPServerView::create(pageContentFrame(root->bounds()));
  serverView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(serverView_);
}

void FileImportViewController::viewDidLoad() {
  setPageTitle(*this, base::Bundle::localizedString("Book Transfer"), {.width = 200});
  // The back item and the server callback capture only a weak pointer, so neither keeps the page
  // alive. sharedController() needs the page to be owned by a shared_ptr.
  std::weak_ptr<FileImportViewController> weak = std::static_pointer_cast<FileImportViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->dismiss();
  });
  setPageNavBarBackground(*this, kDrawerNavBar);

  // A fresh server (and access code) for each opening of the page.
  _server = std::make_unique<TransferServer>(documentRoot(), base::Sandbox::documents());
  // The routes are installed before start, so the first request already reaches them.
  MyHTTPConnection::install(*_server);
  // Told on a server thread; handed over without waiting (the main thread may be stopping it).
  _server->onGuessing([weak] {
    // async only queues the call. A server thread is never blocked on the main thread, and the
    // page may be gone by the time the call runs.
    base::async(base::Queue::Main, [weak] {
      if (auto page = weak.lock()) page->guessingChanged();
    });
  });
  // Created before start, so the documents folder handed to the server exists on a first launch.
  std::filesystem::create_directories(base::Sandbox::documents());
  // Without a connection the address is the literal "error". start still receives it, and
  // viewWillAppear and guessingChanged test for it.
  address_ = _bConnected ? NetworkController::localWifiIPAddress() : std::string("error");
  started_ = _server->start(address_);
  // The service is announced only after a successful start.
  if (started_) _server->server().announce("_http._tcp.", "Book Transfer");
}

void FileImportViewController::viewWillAppear(bool) {
  setPageNavBarBackground(*this, kDrawerNavBar);
  // There are three cases: a failed start shows the failure text, a connected page with a real
  // address shows the address and code, and anything else shows the no-Wi-Fi text.
  if (!started_) {
    serverView_->setServerFailed();
  } else if (_bConnected && address_ != "error") {
    serverView_->setIPAddress(_server->shownAddress(), _server->accessCode());
  } else {
    serverView_->setIPAddress("");
  }
  serverView_->setNeedsLayout();
  serverView_->layoutIfNeeded();
  // The screen stays on while the page waits for the browser.
  ui::Application::shared().setIdleTimerDisabled(true);
}

void FileImportViewController::viewWillDisappear(bool) {
  // Leaving the page ends the server, which also cancels any queued recheck.
  stopServer();
  ui::Application::shared().setIdleTimerDisabled(false);
}

void FileImportViewController::guessingChanged() {
  // Cancels any queued recheck first, so at most one is pending, whether this call came from the
  // server callback or from the timer.
  base::RunLoop::main().cancelPerforms(this);
  // Returns early when there is no server, view, started server or usable address, since there is
  // no line to update.
  if (!_server || !serverView_ || !started_ || !_bConnected || address_ == "error") return;
  const bool refused = _server->codesRefused();
  serverView_->setIPAddress(_server->shownAddress(), _server->accessCode(), refused);
  // While codes are refused, checks again after kGuessingRecheckSeconds. The chain ends on the
  // first call that finds codes accepted, or when stopServer cancels it.
  if (!refused) return;
  std::weak_ptr<FileImportViewController> weak = std::static_pointer_cast<FileImportViewController>(sharedController());
  base::RunLoop::main().performAfter(this, kGuessingRecheckSeconds, [weak] {
    if (auto page = weak.lock()) page->guessingChanged();
  });
}

void FileImportViewController::stopServer() {
  // Cancels first so a queued recheck cannot run after the server is gone. The reset makes
  // server() return null.
  base::RunLoop::main().cancelPerforms(this);
  if (_server) _server->stop();
  _server.reset();
}

void FileImportViewController::dismiss() {
  // Inside a navigation controller, dismisses that whole presented stack; otherwise dismisses only
  // the page.
  if (auto nav = navigationController())
    nav->dismissViewController(true);
  else
    dismissViewController(true);
}
