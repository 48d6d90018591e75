/*
 * Builds and fills the two rows of the font manager page. Each row is made by create(), which
 * calls build() to add the subviews and wire their taps. setRes() and requestLayoutWithRes() then
 * fill a row from a VQResource. XRResCell fetches its preview through a VQImageDownloadRequest,
 * whose answer comes back through requestCompleted() or requestFailed(). setResRequest() lets the
 * row follow a download's progress. reset() and the destructor let go of both requests, and taps
 * go to delegates that the rows hold weakly.
 */
#include "OlderPanels/Fonts/XRResCell.h"

#include <algorithm>
#include <cstdio>

#include "OlderPanels/Records/VQResource.h"
#include "ReadCore/Config/JWFontManager.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "net/HttpRequest.h"

namespace {

// The common style of every row label: left-aligned, on a clear background, with the text shrunk
// to fit the width instead of being cut.
std::shared_ptr<ui::Label> rowLabel(double size, const gfx::Color& color) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(size));
  label->setTextColor(color);
  label->setTextAlignment(gfx::TextAlignment::Left);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setBackgroundColor(gfx::Color::clear());
  return label;
}

// The picture scaled to fit the preview button (52 x 75), keeping its proportions.
gfx::Image fitted(const gfx::Image& image) {
  // An empty picture or one with no area is returned as it is, so the division below never divides
  // by zero.
  if (image.isEmpty()) return image;
  const gfx::Size size = image.size();
  if (size.width <= 0 || size.height <= 0) return image;
  // The smaller ratio wins so that both sides fit. For example, 104x150 gives min(0.5, 0.5) and so
  // 52x75, while 200x100 gives min(0.26, 0.75) and so 52x26.
  const double scale = std::min(52.0 / size.width, 75.0 / size.height);
  return UIImageEx::imageByScalingToSize(image, {size.width * scale, size.height * scale});
}

// Makes the named button image stretchable, keeping `cap` points of each edge unscaled; a missing
// image stays empty instead of being made resizable.
gfx::Image capped(const std::string& name, double cap) {
  gfx::Image image = UIImageEx::imageNamed(name);
  return image.isEmpty() ? image : image.resizable(gfx::EdgeInsets{cap, cap, cap, cap});
}

}  // namespace

// Decimal megabytes rounded to two places: 2,345,678 bytes gives "2.35MB". Even the largest
// uint64_t value (about 1.8e13 MB) fits in the 48-byte buffer.
std::string fontSizeText(uint64_t bytes) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2fMB", static_cast<double>(bytes) / 1000000.0);
  return text;
}

// ---- Online font row.

XRResCell::XRResCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

// Drops the preview request and the download's progress callback when the row goes away.
XRResCell::~XRResCell() {
  cancelThumbnail();
  detachDownload();
}

std::shared_ptr<XRResCell> XRResCell::create(const std::string& reuseIdentifier) {
  // build() runs only after the cell is owned by a shared_ptr, because it takes shared() to make
  // the weak pointers held by the button actions.
  auto cell = std::make_shared<XRResCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
  cell->build();
  return cell;
}

void XRResCell::build() {
  setBackgroundColor(gfx::Color::clear());
  // The actions hold the row weakly, so a button never keeps its own row alive, and a tap that
  // arrives after the row is gone does nothing.
  std::weak_ptr<XRResCell> weak = std::static_pointer_cast<XRResCell>(shared());

  previewImageBtn_ = std::make_shared<ui::Button>();
  previewImageBtn_->setImage(fitted(UIImageEx::imageNamed(kPlaceholder)));
  // The preview cannot be tapped until setPreviewImage() shows a real picture, so the placeholder
  // is never enlarged.
  previewImageBtn_->setEnabled(false);
  previewImageBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto cell = weak.lock()) cell->previewClicked();
  });
  zoomImageView_ = std::make_shared<ui::ImageView>();
  zoomImageView_->setImage(UIImageEx::imageNamed("search_btn_n"));
  zoomImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  zoomImageView_->setBackgroundColor(gfx::Color::clear());
  zoomImageView_->setUserInteractionEnabled(false);  // a tap on the magnifier is a tap on the preview
  previewImageBtn_->addSubview(zoomImageView_);

  nameLabel_ = rowLabel(14, gfx::Color::black());
  authorLabel_ = rowLabel(12, gfx::Color::gray());
  sizeLabel_ = rowLabel(12, gfx::Color::gray());

  downloadBtn_ = std::make_shared<ui::Button>();
  downloadBtn_->setTitleFont(gfx::Font::systemFont(14));
  downloadBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto cell = weak.lock()) cell->downloadClicked();
  });

  progressView_ = std::make_shared<ui::RoundedProgressView>();
  progressView_->setOuterColor(UIColorManage::getThemeColor());
  progressView_->setInnerColor(gfx::Color::white());
  progressView_->setProgress(0);
  // Hidden until setResRequest() attaches a download.
  progressView_->setHidden(true);

  auto content = contentView();
  content->addSubview(previewImageBtn_);
  content->addSubview(nameLabel_);
  content->addSubview(authorLabel_);
  content->addSubview(sizeLabel_);
  content->addSubview(downloadBtn_);
  content->addSubview(progressView_);

  setResStatus(kNotInstalled);
  downloadBtn_->setTitleColor(gfx::Color::white());
}

void XRResCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  const gfx::Rect b = bounds();
  // The left 76 points belong to the picture. Each label is 2 points below the one before: name
  // 4–20, source 22–36, size 38–52, then the bar at 54.
  const double x = 76;
  previewImageBtn_->setFrame({4, 4, 52, 75});
  // The magnifier's 30x30 square ends at 52x75, exactly the corner of the preview button.
  zoomImageView_->setFrame({22, 45, 30, 30});
  previewImageBtn_->layoutIfNeeded();
  previewImageBtn_->bringSubviewToFront(zoomImageView_.get());  // over the picture
  nameLabel_->setFrame({x, 4, w - 76 - 20, 16});
  authorLabel_->setFrame({x, nameLabel_->frame().maxY() + 2, w - 76 - 20, 14});
  sizeLabel_->setFrame({x, authorLabel_->frame().maxY() + 2, w - 76 - 20, 14});
  progressView_->setFrame({x, sizeLabel_->frame().maxY() + 2, w - 76 - 30, ui::RoundedProgressView::kHeight});
  // A 50x30 button 10 points from the right edge, centred: in an 84-point row it starts at y = 27.
  downloadBtn_->setFrame({b.width() - 60, (b.height() - 30) / 2, 50, 30});
}

void XRResCell::cancelThumbnail() {
  // Does nothing without a request. Resetting the pointer means no earlier answer is waited for.
  if (!thumbnailRequest_) return;
  thumbnailRequest_->cancel();
  thumbnailRequest_.reset();
}

void XRResCell::detachDownload() {
  // The download belongs to the download manager; the row only stops listening to it.
  if (resRequest_) resRequest_->onProgress(nullptr);
  resRequest_.reset();
}

void XRResCell::setRes(const std::shared_ptr<VQResource>& res) {
  res_ = res;
  // With a null font the row keeps whatever it showed before.
  if (!res) return;
  gfx::Image cached = JWImageCacheManager::manager().imageForURL(res->previewURL());
  if (!cached.isEmpty()) {
    // Cancels any pending request first, so a late answer for an earlier font cannot replace this
    // cached picture.
    cancelThumbnail();
    setPreviewImage(cached);
  } else {
    cancelThumbnail();
    // With no preview URL no request is made, and the picture shown before stays.
    if (!res->previewURL().empty()) {
      thumbnailRequest_ = VQImageDownloadRequest::create(res->previewURL());
      // The answer comes back through requestCompleted() or requestFailed().
      thumbnailRequest_->start(std::static_pointer_cast<XRResCell>(shared()), &XRResCell::requestCompleted,
                               &XRResCell::requestFailed);
    }
  }
  nameLabel_->setText(res->resName());
  authorLabel_->setText("来自互联网");
  sizeLabel_->setText(fontSizeText(res->size()));
  // The button follows whether the font manager already has the font, whatever any download is
  // doing.
  setResStatus(JWFontManager::sharedManager().isFontExists(res->extInfo()) ? kInstalled : kNotInstalled);
}

void XRResCell::setResRequest(const std::shared_ptr<net::HttpRequest>& request) {
  // Detaching first leaves only one request driving the bar. The bar is shown even when `request`
  // is null.
  detachDownload();
  resRequest_ = request;
  progressView_->setHidden(false);
  if (request) {
    std::weak_ptr<XRResCell> weak = std::static_pointer_cast<XRResCell>(shared());
    request->onProgress([weak](net::HttpRequest& r, uint64_t, uint64_t) {
      auto cell = weak.lock();
      // Ignores calls once the row is gone or now follows a different request.
      if (!cell || cell->resRequest_.get() != &r) return;
      const double p = cell->updateProgress();
      // Until the server's answer tells whether it honoured the range, the stored value stands.
      if (r.isSupportResumeDownload() == 0) return;
      // The value is stored back on the request, so a row that takes this request later starts its
      // bar there (see the setProgress call after the callback).
      r.setProgressValue(p);
      cell->progressView_->setProgress(p);
    });
    // Shows the stored progress at once, so the bar of a resumed download does not start from 0.
    progressView_->setProgress(request->progressValue());
  }
  setNeedsLayout();
}

// Any other value leaves the button as it was.
void XRResCell::setResStatus(int64_t status) {
  switch (status) {
    case kInstalled:
      downloadBtn_->setHidden(false);
      downloadBtn_->setBackgroundImage(capped("btn_n", 4), ui::ControlStateNormal);
      downloadBtn_->setBackgroundImage(capped("btn_n", 4), ui::ControlStateHighlighted);
      downloadBtn_->setTitle(base::Bundle::localizedString("Remove"));
      downloadBtn_->setTitleColor(UIColorManage::getThemeColor());
      // The bar is hidden once the font is installed.
      progressView_->setHidden(true);
      break;
    case kDownloading:
      // Only the button is hidden; the bar is shown by setResRequest().
      downloadBtn_->setHidden(true);
      break;
    case kNotInstalled:
      downloadBtn_->setHidden(false);
      downloadBtn_->setTitleColor(gfx::Color::white());
      downloadBtn_->setBackgroundImage(capped("btn_p", 4), ui::ControlStateNormal);
      downloadBtn_->setBackgroundImage(capped("btn_p", 4), ui::ControlStateHighlighted);
      downloadBtn_->setTitle(base::Bundle::localizedString("Download"));
      break;
    default:
      break;
  }
}

void XRResCell::setPreviewImage(const gfx::Image& image) {
  previewImageBtn_->setImage(fitted(image), ui::ControlStateNormal);
  // From now on a tap enlarges the picture.
  previewImageBtn_->setEnabled(true);
}

uint64_t XRResCell::getDownloadedSize() const { return resRequest_ ? resRequest_->bytesReceived() : 0; }

uint64_t XRResCell::getTotalSize() const { return resRequest_ ? resRequest_->bytesExpected() : 0; }

double XRResCell::updateProgress() const {
  // Before the size is known the progress is 0, which avoids a division by zero. For example,
  // 300,000 of 1,200,000 bytes gives 0.25.
  if (!resRequest_ || resRequest_->bytesExpected() == 0) return 0;
  const uint64_t total = getTotalSize();
  return total == 0 ? 0 : static_cast<double>(getDownloadedSize()) / static_cast<double>(total);
}

void XRResCell::previewClicked() {
  // Passes the row's font, which is null after reset().
  if (auto d = delegate_.lock()) d->previewImgClicked(res_);
}

void XRResCell::downloadClicked() {
  auto d = delegate_.lock();
  if (!d || !res_) return;
  // Local copies keep the row and its font alive even if the delegate resets or refills the row
  // during the call.
  auto self = std::static_pointer_cast<XRResCell>(shared());
  auto res = res_;
  // Chooses remove or download from whether the font manager has the font now, not from the
  // button's title.
  if (JWFontManager::sharedManager().isFontExists(res->extInfo())) {
    d->resCellRemoveClicked(*self, res);
  } else {
    d->resCellDownloadClicked(*self, res);
  }
}

void XRResCell::reset() {
  previewImageBtn_->setImage(fitted(UIImageEx::imageNamed(kPlaceholder)), ui::ControlStateNormal);
  previewImageBtn_->setEnabled(false);
  nameLabel_->setText("");
  authorLabel_->setText("");
  downloadBtn_->setHidden(false);
  progressView_->setHidden(true);
  res_.reset();
  // A reused row must not show the earlier font's picture, nor hear its download.
  cancelThumbnail();
  detachDownload();
}

void XRResCell::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  // The request is forgotten before its data is used. Data that does not decode leaves the current
  // picture.
  thumbnailRequest_.reset();
  gfx::Image picture = gfx::Image::fromData(request->receiveData());
  if (picture.isEmpty()) return;
  // Stored in the image cache under the name made from the request's URL before it is shown.
  JWImageCacheManager::manager().cacheImage(picture, JWImageCacheManager::imageNameForURL(request->urlString()));
  setPreviewImage(picture);
}

void XRResCell::requestFailed(const std::shared_ptr<JWRequest>&) { thumbnailRequest_.reset(); }

// ---- Uploaded font row.

XRLocalResCell::XRLocalResCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<XRLocalResCell> XRLocalResCell::create(const std::string& reuseIdentifier) {
  // Built the same way as XRResCell: build() needs the cell already held by a shared_ptr.
  auto cell = std::make_shared<XRLocalResCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
  cell->build();
  return cell;
}

void XRLocalResCell::build() {
  setBackgroundColor(gfx::Color::clear());
  nameLabel_ = rowLabel(20, gfx::Color::black());
  authorLabel_ = rowLabel(15, gfx::Color::gray());
  sizeLabel_ = rowLabel(15, gfx::Color::gray());
  removeBtn_ = std::make_shared<ui::Button>();
  removeBtn_->setTitleColor(UIColorManage::getThemeColor());
  removeBtn_->setTitleFont(gfx::Font::systemFont(14));
  removeBtn_->setBackgroundImage(capped("btn_n", 8), ui::ControlStateNormal);
  removeBtn_->setBackgroundImage(capped("btn_n", 8), ui::ControlStateHighlighted);
  removeBtn_->setTitle(base::Bundle::localizedString("Remove"));
  // The action holds the row weakly so the button never keeps its row alive.
  std::weak_ptr<XRLocalResCell> weak = std::static_pointer_cast<XRLocalResCell>(shared());
  removeBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto cell = weak.lock()) cell->removeClick();
  });
  auto content = contentView();
  content->addSubview(nameLabel_);
  content->addSubview(authorLabel_);
  content->addSubview(sizeLabel_);
  content->addSubview(removeBtn_);
}

void XRLocalResCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const gfx::Rect b = bounds();
  // The labels are 230 points wide at x 20 and fill 10–34, 39–58 and 60.5–79.5, inside the
  // 84-point row.
  nameLabel_->setFrame({20, 10, 230, 24});
  authorLabel_->setFrame({20, nameLabel_->frame().maxY() + 5, 230, 19});
  sizeLabel_->setFrame({20, authorLabel_->frame().maxY() + 2.5, 230, 19});
  removeBtn_->setFrame({b.width() - 60, (b.height() - 30) / 2, 50, 30});
}

void XRLocalResCell::requestLayoutWithRes(const std::shared_ptr<VQResource>& res) {
  // A null font leaves the row and its stored font untouched.
  if (!res) return;
  res_ = res;
  nameLabel_->setText(res->resName());
  authorLabel_->setText("用户上传");
  sizeLabel_->setText(fontSizeText(res->size()));
  setNeedsDisplay();
}

void XRLocalResCell::removeClick() {
  auto d = delegate_.lock();
  if (!d) return;
  // The font may be null if the row was never filled or was reset.
  auto res = res_;
  d->xrLocalResCellRemoveClicked(*std::static_pointer_cast<XRLocalResCell>(shared()), res);
}
