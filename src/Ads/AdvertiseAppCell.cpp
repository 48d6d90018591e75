/*
 * Builds the recommended-apps row and the icon loader it shares with other ad views. The loader
 * shows the cached icon at once, and only when the cache has none and the record has a cover
 * address does it start a download. The answer is cached under the request URL's image name and
 * put on the icon if the view still exists. A loader keeps at most one download: starting another
 * load or destroying the loader clears the old request's delegate and cancels it. The cell builds
 * its subviews once, fills them for each record in reuqestLayoutWithApp and places them in
 * layoutSubviews from the content view's bounds.
 */
#include "Ads/AdvertiseAppCell.h"

#include <array>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/Widgets/XRNewView.h"
#include "base/Log.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

// The delegate is cleared before the cancel so that a late answer cannot reach a destroyed loader.
AdvertiseIconLoader::~AdvertiseIconLoader() {
  if (request_) {
    request_->setDelegate({});
    request_->cancel();
  }
}

void AdvertiseIconLoader::load(const VQAdvertiseApp& app) {
  // The icon view is held only weakly; once it is gone, nothing is shown or fetched.
  auto icon = icon_.lock();
  if (!icon) return;
  if (request_) {
    request_->setDelegate({});
    request_->cancel();
  }
  request_.reset();
  // The cached image is set even when it is empty, so the view drops whatever it showed for the
  // record before.
  auto image = JWImageCacheManager::manager().imageWithName(app.getImgCacheName());
  icon->setImage(image);
  // A download starts only on a cache miss with a non-empty cover address.
  if (!image.isEmpty() || app.coverURL().empty()) return;
  request_ = VQImageDownloadRequest::create(app.coverURL());
  // weak_from_this needs the loader to be owned by a shared_ptr, as both the cell and
  // BDNativeAdView make it.
  request_->start(weak_from_this(), &AdvertiseIconLoader::requestCompleted, &AdvertiseIconLoader::requestFailed);
}

void AdvertiseIconLoader::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  request_.reset();
  // Data that does not decode is neither cached nor shown; the icon keeps the cache's result.
  auto image = gfx::Image::fromData(request->receiveData());
  if (image.isEmpty()) return;
  JWImageCacheManager::manager().cacheImage(image, JWImageCacheManager::imageNameForURL(request->urlString()));
  if (auto icon = icon_.lock()) icon->setImage(image);
}

void AdvertiseIconLoader::requestFailed(const std::shared_ptr<JWRequest>&) {
  request_.reset();
  base::logInfo("failed");
}

// Takes the earliest of the four markers in the text. For example, "Earn %d of %@" with 50 gives
// "Earn 50 of %@": only the first marker is replaced, and the text is never used as a format.
std::string advertisePointsText(const std::string& format, int64_t points) {
  static const std::array<const char*, 4> marks = {"%@", "%lld", "%ld", "%d"};
  size_t best = std::string::npos, length = 0;
  for (const char* mark : marks) {
    size_t at = format.find(mark);
    if (at != std::string::npos && (at < best || (at == best && std::string(mark).size() > length))) {
      best = at;
      length = std::string(mark).size();
    }
  }
  // Without any marker the text comes back unchanged and the points are not shown.
  if (best == std::string::npos) return format;
  return format.substr(0, best) + std::to_string(points) + format.substr(best + length);
}

// The subviews are made once and kept across reuse; the loader holds the icon only weakly.
AdvertiseAppCell::AdvertiseAppCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  icon_ = std::make_shared<ui::ImageView>();
  icon_->setContentMode(ui::ContentMode::ScaleAspectFit);
  icon_->setBackgroundColor(gfx::Color::clear());
  title_ = std::make_shared<ui::Label>(gfx::Rect());
  title_->setTextAlignment(gfx::TextAlignment::Left);
  title_->setFont(gfx::Font::systemFont(18));
  title_->setTextColor(gfx::Color::black());
  title_->setAdjustsFontSizeToFitWidth(true);
  desc_ = std::make_shared<ui::Label>(gfx::Rect());
  desc_->setFont(gfx::Font::systemFont(12));
  desc_->setNumberOfLines(0);
  desc_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  newFlag_ = XRNewView::create(gfx::Rect(0, 0, 12, 12));
  newFlag_->setHidden(true);
  contentView()->addSubview(icon_);
  contentView()->addSubview(title_);
  contentView()->addSubview(desc_);
  contentView()->addSubview(newFlag_);
  loader_ = std::make_shared<AdvertiseIconLoader>(icon_);
}

// A disabled title or description gets the fixed suffix after the name. Callers therefore set the
// enabled state before this call.
void AdvertiseAppCell::reuqestLayoutWithApp(const VQAdvertiseApp& app) {
  // Server texts are shown as they are: the name, the description and, in points mode, the
  // points line built from the server's format without using it as a format.
  if (!title_->isEnabled() || !desc_->isEnabled())
    title_->setText(app.name() + " (已奖励)");
  else
    title_->setText(app.name());
  if (pointMode_)
    desc_->setText(advertisePointsText(app.extInfo2().value_or(""), app.point()));
  else
    desc_->setText(app.extInfo1().value_or(""));
  loader_->load(app);
  // The badge is hidden once the manager records the app as clicked.
  newFlag_->setHidden(XRAdvertiseAppManage::shareManager().bClickedWithApp(app));
  setNeedsLayout();
}

void AdvertiseAppCell::setEnable(bool on) {
  title_->setEnabled(on);
  desc_->setEnabled(on);
}

bool AdvertiseAppCell::getEnable() const { return title_->isEnabled(); }

void AdvertiseAppCell::hideNewFlag() { newFlag_->setHidden(true); }

// Example with 320x80 bounds: icon (10,10,60,60), text starts at x=80 with width 230, title
// (80,10,230,30), description (80,44,230,32), badge (64,4,12,12). The badge is brought to the
// front so it overlaps the icon's corner.
void AdvertiseAppCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const auto b = contentView()->bounds();
  const double side = std::max(0.0, b.height() - 20);
  icon_->setFrame({10, 10, side, side});
  const double x = icon_->frame().maxX() + 10;
  const double w = std::max(0.0, b.width() - x - 10);
  title_->setFrame({x, 10, w, 30});
  desc_->setFrame({x, title_->frame().maxY() + 4, w, std::max(0.0, b.height() - title_->frame().maxY() - 8)});
  newFlag_->setFrame({icon_->frame().maxX() - 6, icon_->frame().minY() - 6, 12, 12});
  contentView()->bringSubviewToFront(newFlag_.get());
}
