/*
 * Lays out and runs a full-screen house ad. create builds the subviews and starts the one-shot
 * timer that enables taps. showInView sizes the picture from the first ad and waits for missing
 * covers through a tagged image-load notification. show then adds the view to the parent, fades it
 * in and counts an impression. Taps go through tapAt, which either closes the view or reports a
 * click, and close fades out, removes the view and tells the delegate. Every frame derives from
 * adSize_ through pictureFrame and closeFrame.
 */
#include "Ads/VQScreenAdView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Ads/AdTopView.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Utilites/JWBaseDataObject.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/StrokeLabel.h"
#include "Utilites/XRImageLoadManager.h"
#include "base/Json.h"
#include "gfx/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"
#include "Utilites/NotificationNames.h"

namespace {

// This is the space kept between the picture and each edge of the view when the picture is scaled
// down.
constexpr double kMargin = 20;

// The result is 0×0 when "ext_info_1" is missing, is not JSON or is not an object. Absent keys
// leave 0, and negative values are clamped to 0.
gfx::Size adSizeOf(const VQAdvertiseApp& app) {
  gfx::Size size;
  if (!app.extInfo1()) return size;
  auto info = base::parseJsonLenient(*app.extInfo1());
  if (!info || !info->is_object()) return size;
  JWBaseDataObject::readDouble(*info, "width", size.width);
  JWBaseDataObject::readDouble(*info, "height", size.height);
  return {std::max(0.0, size.width), std::max(0.0, size.height)};
}

}  // namespace

std::shared_ptr<VQScreenAdView> VQScreenAdView::create(const gfx::Rect& frame) {
  std::shared_ptr<VQScreenAdView> view(new VQScreenAdView(frame));
  view->build();
  return view;
}

VQScreenAdView::VQScreenAdView(const gfx::Rect& frame) : ui::View(frame) {}

void VQScreenAdView::build() {
  setBackgroundColor(gfx::Color::clear());
  frameView_ = std::make_shared<ui::View>();
  frameView_->setBackgroundColor(gfx::Color::white());
  frameView_->layer().setBorderColor(gfx::Color::white());
  frameView_->layer().setBorderWidth(2);
  frameView_->layer().setCornerRadius(2);
  addSubview(frameView_);
  carousel_ = AdTopView::create({});
  addSubview(carousel_);
  adLabel_ = std::make_shared<StrokeLabel>();
  adLabel_->setText("广告");
  adLabel_->setFont(gfx::Font::systemFont(15));
  adLabel_->setTextColor(gfx::Color::white());
  adLabel_->setTextAlignment(gfx::TextAlignment::Center);
  adLabel_->setBackgroundColor(gfx::Color::clear());
  addSubview(adLabel_);
  closeButton_ = std::make_shared<ui::ImageView>();
  closeButton_->setImage(UIImageEx::imageNamed("adclose"));
  addSubview(closeButton_);
  // The timer captures a raw this, which is why the destructor invalidates it.
  touchTimer_ = base::Timer::scheduled(kTouchDelay, false, [this](base::Timer&) { canTouch_ = true; });
}

VQScreenAdView::~VQScreenAdView() {
  if (touchTimer_) touchTimer_->invalidate();
}

void VQScreenAdView::showInView(const std::shared_ptr<ui::View>& view,
                                std::vector<std::shared_ptr<VQAdvertiseApp>> apps) {
  // A null first ad also stops here, since the picture size is read from it.
  if (!view || apps.empty() || !apps.front()) return;
  setFrame(view->bounds());
  parent_ = view;
  apps_ = std::move(apps);
  adSize_ = adSizeOf(*apps_.front());
  const double roomW = bounds().width() - 2 * kMargin, roomH = bounds().height() - 2 * kMargin;
  if (adSize_.width > roomW || adSize_.height > roomH) {
    // The tighter ratio is used so the aspect ratio is kept. With room 335×627 and an ad of
    // 670×400, k = min(0.5, 1.57) = 0.5, giving 335×200. The max with 0 keeps k from going
    // negative when the view is smaller than the margins.
    const double k = std::max(0.0, std::min(roomW / adSize_.width, roomH / adSize_.height));
    adSize_ = {std::floor(adSize_.width * k), std::floor(adSize_.height * k)};
  }
  std::vector<std::string> missing;
  for (const auto& app : apps_) {
    if (!app || app->coverURL().empty()) continue;
    // Only covers not already in the cache are loaded; if every cover is cached, the view shows at
    // once.
    if (JWImageCacheManager::manager().imageWithName(app->getImgCacheName()).isEmpty())
      missing.push_back(app->coverURL());
  }
  if (missing.empty()) {
    show();
    return;
  }
  // The tag contains this view's address, so only its own load wakes it.
  const std::string tag = "screenAd_" + std::to_string(reinterpret_cast<uintptr_t>(this));
  std::weak_ptr<VQScreenAdView> weak = std::static_pointer_cast<VQScreenAdView>(shared_from_this());
  imagesLoaded_ = base::NotificationCenter::defaultCenter().addObserver(
      notify::kImageLoadFinished, nullptr, [weak, tag](const base::Notification& n) {
        auto self = weak.lock();
        const auto& info = n.userInfo();
        if (!self || !info.is_object() || info.value("task_id", std::string()) != tag) return;
        // Clearing the observation makes the load finish trigger show only once.
        self->imagesLoaded_ = {};
        self->show();
      });
  XRImageLoadManager::shareManage().loadImgWithUrls(missing, tag);
}

void VQScreenAdView::show() {
  auto parent = parent_.lock();
  if (!parent || apps_.empty()) return;
  // Layout runs before the carousel gets its ads, so the carousel starts with the final picture
  // frame.
  layoutSubviews();
  carousel_->requestLayoutWithAdArray(apps_);
  auto self = std::static_pointer_cast<VQScreenAdView>(shared_from_this());
  // The tap recognizer is added only once, even if show runs again.
  if (gestureRecognizers().empty()) {
    std::weak_ptr<VQScreenAdView> weak = self;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Touches still reach the subviews, such as the carousel.
    tap->setCancelsTouchesInView(false);
    tap->addAction([weak](ui::GestureRecognizer& g) {
      if (auto s = weak.lock()) s->tapAt(g.locationInView(s.get()));
    });
    addGestureRecognizer(tap);
  }
  setNeedsLayout();
  setAlpha(0);
  parent->addSubview(self);
  std::weak_ptr<VQScreenAdView> weak = self;
  // The animation block holds a strong reference, so the view lives through the fade-in. The
  // completion holds a weak one and tells the delegate only if the view still exists.
  ui::View::animate(
      0.3, [self] { self->setAlpha(1); },
      [weak](bool) {
        auto s = weak.lock();
        if (!s) return;
        if (auto d = s->delegate_.lock()) d->vqScreenAdViewDidPresented(*s);
      });
  // An impression is counted only for app ids of two or more characters, and the started request
  // is not kept.
  if (apps_.front()->appId().size() >= 2) VQAdvertiseShowStatisticsRequest::create(apps_.front()->appId())->start();
}

gfx::Rect VQScreenAdView::pictureFrame() const {
  const auto b = bounds();
  // Centring is floored to whole points: in a 375-wide view, a 335-wide picture starts at x = 20.
  return {std::floor((b.width() - adSize_.width) / 2), std::floor((b.height() - adSize_.height) / 2), adSize_.width,
          adSize_.height};
}

gfx::Rect VQScreenAdView::closeFrame() const {
  // The button sits 10 points inside the top-right corner of the 2-point frame. With the picture
  // at x 20..355, the frame ends at 357 and the button starts at x = 357 - 10 - 45 = 302.
  auto frame = pictureFrame().insetBy(-2, -2);
  return {frame.maxX() - 10 - kCloseSize, frame.minY() + 10, kCloseSize, kCloseSize};
}

void VQScreenAdView::layoutSubviews() {
  const auto picture = pictureFrame();
  frameView_->setFrame(picture.insetBy(-2, -2));
  carousel_->setFrame(picture);
  closeButton_->setFrame(closeFrame());
  // The mark is a 40×20 box, 10 points from the picture's left edge and 30 points above its
  // bottom.
  adLabel_->setFrame({picture.minX() + 10, picture.maxY() - 30, 40, 20});
}

void VQScreenAdView::tapAt(gfx::Point p) {
  // Taps during the first kTouchDelay seconds and during closing are ignored.
  if (!canTouch_ || closing_) return;
  const auto c = closeFrame();
  const double dx = p.x - c.midX(), dy = p.y - c.midY(), r = c.width() / 2;
  // The hit test uses the circle inscribed in the button's square, radius 22.5, so taps on the
  // square's corners miss.
  if (dx * dx + dy * dy <= r * r) {
    doClose();
    return;
  }
  const auto picture = pictureFrame();
  // Edges are excluded by the strict comparisons. The close circle is tested first, so a tap where
  // both overlap closes the view.
  if (p.x > picture.minX() && p.x < picture.maxX() && p.y > picture.minY() && p.y < picture.maxY()) {
    auto app = carousel_->getCurrentAdvertiseApp();
    if (auto d = delegate_.lock()) d->vqScreenAdViewDidAdClicked(*this, app);
    // The delegate hears the click before the fade-out starts, and the click is counted
    // afterwards.
    close();
    if (app && app->appId().size() >= 2) VQAdvertiseStatisticsRequest::create(app->appId())->start();
  }
}

void VQScreenAdView::doClose() {
  // This public path repeats the touch-delay gate that tapAt applies.
  if (!canTouch_) return;
  close();
}

void VQScreenAdView::close() {
  // closing_ is never reset, so a second close does nothing.
  if (closing_) return;
  closing_ = true;
  // Both animation blocks hold a strong reference, so the view survives until it is removed and
  // the delegate is told, even if its owner has let go.
  auto self = std::static_pointer_cast<VQScreenAdView>(shared_from_this());
  ui::View::animate(
      0.3, [self] { self->setAlpha(0); },
      [self](bool) {
        self->removeFromSuperview();
        if (auto d = self->delegate_.lock()) d->vqScreenAdViewDidDismissed(*self);
      });
}
