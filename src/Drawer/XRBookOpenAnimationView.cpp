/*
 * Runs the one-shot overlay for the book opening and closing transition. A show method fills the
 * overlay's inputs, adds it to the context view and calls animationWithType. That method builds a
 * back holder carrying the page and a front holder carrying the cover, both with a perspective
 * sublayer transform. The cover and the page each get one animation group set to hold its end
 * state, and only the page group reports back. When it stops, animationDidStopFinished runs once,
 * tells the delegate, clears the page's animations and removes the overlay.
 */
#include "Drawer/XRBookOpenAnimationView.h"

#include <cmath>

#include "base/UserDefaults.h"
#include "gfx/ImageContext.h"
#include "ui/Compositor.h"
#include "ui/Screen.h"

namespace {

// Builds a basic animation between optional endpoints. A null curve leaves the animation's own
// default curve.
std::shared_ptr<ui::Animation> openingMove(const std::string& keyPath, std::optional<ui::AnimationValue> from,
                                           std::optional<ui::AnimationValue> to,
                                           std::optional<ui::AnimationCurve> curve) {
  auto a = std::make_shared<ui::BasicAnimation>(keyPath, std::move(from), std::move(to));
  if (curve) a->curve = *curve;
  return a;
}

// A group that stays at its end until the overlay goes.
ui::AnimationGroup openingGroup(double duration, ui::AnimationCurve curve) {
  // Forwards fill with removedOnCompletion off keeps each layer at its end state rather than
  // snapping back before the overlay is removed.
  ui::AnimationGroup g;
  g.duration = duration;
  g.curve = curve;
  g.fillMode = ui::FillMode::Forwards;
  g.removedOnCompletion = false;
  return g;
}

// Only the m34 term is set. This gives sublayers turned about the y axis their depth
// foreshortening.
gfx::Transform3D openingPerspective() {
  gfx::Transform3D t;
  t.m34() = XRBookOpenAnimationView::kPerspective;
  return t;
}

// Clear, not opaque and taking no touches, so the holders and layers neither hide nor catch input.
std::shared_ptr<ui::View> openingLayerView(const gfx::Rect& frame) {
  auto v = std::make_shared<ui::View>(frame);
  v->setBackgroundColor(gfx::Color::clear());
  v->setOpaque(false);
  v->setUserInteractionEnabled(false);
  return v;
}

}  // namespace

XRBookOpenAnimationView::XRBookOpenAnimationView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
}

std::shared_ptr<XRBookOpenAnimationView> XRBookOpenAnimationView::showBookAnimationInContext(
    const std::shared_ptr<ui::ViewController>& context, std::shared_ptr<ui::View> contextView,
    const std::shared_ptr<ui::View>& coverView, const gfx::Image& contentImage,
    const std::optional<gfx::Color>& backColor, const std::shared_ptr<ui::View>& contentView, bool isOpen,
    const gfx::Image& coverImage) {
  // Falls back to the context's view. With neither view, no overlay is made and null is returned.
  if (!contextView && context) contextView = context->view();
  if (!contextView) return nullptr;
  auto overlay = std::make_shared<XRBookOpenAnimationView>(contextView->bounds());
  // The cast yields null when the context does not implement BookAnimationDelegate; the overlay
  // then ends without notifying anyone.
  overlay->setDelegate(std::dynamic_pointer_cast<BookAnimationDelegate>(context));
  overlay->setCoverView(coverView);
  overlay->setContextView(contextView);
  overlay->setBookBackImage(contentImage);
  overlay->setBookBackColor(backColor);
  overlay->setCoverImage(coverImage);
  overlay->setContentView(contentView);
  contextView->addSubview(overlay);
  // A stored state of 3 or 4 asks for the page to be turned sideways. animationWithType honours
  // this only when no back image was given.
  const int64_t state = base::UserDefaults::standard().integerForKey(kRotateStateKey);
  if (state == 3 || state == 4) overlay->setIsNeedRotateContent(true);
  overlay->animationWithType(isOpen);
  return overlay;
}

std::shared_ptr<XRBookOpenAnimationView> XRBookOpenAnimationView::showBookAnimationInContext(
    const std::shared_ptr<ui::ViewController>& context, std::shared_ptr<ui::View> contextView,
    const std::shared_ptr<ui::View>& coverView, const std::shared_ptr<ui::View>& contentView, bool isOpen,
    const gfx::Image& coverImage) {
  if (!contextView && context) contextView = context->view();
  if (!contextView) return nullptr;
  auto overlay = std::make_shared<XRBookOpenAnimationView>(contextView->bounds());
  overlay->setDelegate(std::dynamic_pointer_cast<BookAnimationDelegate>(context));
  overlay->setCoverView(coverView);
  overlay->setContextView(contextView);
  overlay->setCoverImage(coverImage);
  overlay->setContentView(contentView);
  contextView->addSubview(overlay);
  overlay->animationWithType(isOpen);
  return overlay;
}

// Renders the view's model-layer contents into an image of rect's size. The origin of rect is not
// used.
gfx::Image XRBookOpenAnimationView::imageFromView(ui::View& view, const gfx::Rect& rect) {
  return gfx::ImageContext::render(rect.size, false, ui::Screen::main().scale(),
                                   [&](gfx::Canvas& c) { ui::renderViewContents(view, c, ui::RenderValues::Model); });
}

void XRBookOpenAnimationView::animationWithType(bool open) {
  const gfx::Rect frame = this->frame();
  const double W = frame.width(), H = frame.height();
  // Without a cover view, the cover rectangle defaults to a 10 x 10 square at the origin.
  coverRect_ = gfx::Rect(0, 0, 10, 10);
  if (coverView_) {
    auto from = coverView_->superview();
    // Converted from the cover's superview into overlay coordinates so the animation starts where
    // the cover appears.
    coverRect_ = from ? convertRectFrom(coverView_->frame(), from.get()) : coverView_->frame();
  }
  const double cx = coverRect_.x(), cy = coverRect_.y(), cw = coverRect_.width(), ch = coverRect_.height();
  const bool rotated = isNeedRotateContent_ && bookBackImage_.isEmpty();

  backHolder_ = openingLayerView(frame);
  // Turned a quarter with its bounds swapped to H x W, so a page laid out in it lies sideways on
  // screen.
  if (rotated) {
    backHolder_->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    backHolder_->setBounds({0, 0, H, W});
  }
  addSubview(backHolder_);
  frontHolder_ = openingLayerView(frame);
  addSubview(frontHolder_);
  backHolder_->layer().setSublayerTransform(openingPerspective());
  frontHolder_->layer().setSublayerTransform(openingPerspective());

  // The page: the back image, or the content view itself for the time of the run.
  std::shared_ptr<ui::View> page;
  // A back image takes precedence over the content view. With neither, the page is an empty clear
  // layer.
  if (!bookBackImage_.isEmpty()) {
    page = openingLayerView(gfx::Rect());
    page->layer().setContents(bookBackImage_);
  } else if (contentView_) {
    page = contentView_;
  } else {
    page = openingLayerView(gfx::Rect());
  }
  backHolder_->addSubview(page);
  // A top-left anchor makes position the page's corner. Moving position between the cover's corner
  // and the origin while scaling grows the page out of the cover's rectangle.
  page->layer().setAnchorPoint({0, 0});
  // Not double-sided, so a layer turned past 90 degrees about y stops drawing its back face.
  page->layer().setDoubleSided(false);
  // Keeps the live content view's own background; substitute pages are cleared.
  page->setBackgroundColor(page == contentView_ ? page->backgroundColor() : gfx::Color::clear());
  page->layer().setBounds(backHolder_->bounds());
  page->layer().setPosition({cx, cy});
  layerInnerRight_ = page;
  pageHolder_ = page;

  coverLayer_ = openingLayerView(gfx::Rect());
  frontHolder_->addSubview(coverLayer_);
  coverLayer_->layer().setAnchorPoint({0, 0});
  coverLayer_->layer().setDoubleSided(false);
  coverLayer_->layer().setBounds({cx, cy, cw, ch});
  coverLayer_->layer().setPosition({cx, cy});
  gfx::Image cover = coverImage_;
  // Falls back to a snapshot of the cover view when no cover image was passed.
  if (cover.isEmpty() && coverView_) cover = imageFromView(*coverView_, coverView_->bounds());
  coverLayer_->layer().setContents(cover);

  const gfx::Rect full(0, 0, W, H);
  const gfx::Point corner{cx, cy}, origin{0, 0};
  // The page's positions when it is shown turned a quarter (in the back holder's coordinates).
  const gfx::AffineTransform t = backHolder_->transform();
  // Only the rotated page path uses these points. They carry the cover's corner and the origin
  // through the back holder's transform into its swapped H x W space.
  const double X = t.a * cx + t.c * cy + t.tx, Y = t.b * cx + t.d * cy + t.ty;
  const gfx::Point pCover{-X, W - Y - cw}, pOrigin{-t.tx, t.ty};

  auto self = std::static_pointer_cast<XRBookOpenAnimationView>(shared());
  // The page group's delegate is held weakly, so running animations never keep the overlay alive;
  // the context view's subview list holds it.
  std::weak_ptr<ui::AnimationDelegate> me = std::static_pointer_cast<ui::AnimationDelegate>(self);

  if (open) {
    const auto ease = ui::AnimationCurve::EaseOut;
    auto coverGroup = openingGroup(kOpenDuration, ease);
    coverGroup.animations = {openingMove("bounds", coverRect_, full, ease),
                             openingMove("transform.rotation.y", std::nullopt, double(kOpenAngle), ease),
                             openingMove("position", corner, origin, ease)};
    coverLayer_->layer().addAnimation(coverGroup);
    auto pageGroup = openingGroup(kOpenDuration, ease);
    pageGroup.delegate = me;
    // Scales start at the cover-to-full ratio. For example, an 80 x 118 cover on a 320 x 480 view
    // begins at 0.25 by about 0.246. When rotated, the two axes swap because the holder's x runs
    // along the screen's height.
    if (!rotated)
      pageGroup.animations = {openingMove("transform.scale.x", double(float(cw / W)), 1.0, ease),
                              openingMove("transform.scale.y", double(float(ch / H)), 1.0, ease),
                              openingMove("position", corner, origin, ease)};
    else
      pageGroup.animations = {openingMove("transform.scale.y", double(float(cw / W)), 1.0, ease),
                              openingMove("transform.scale.x", double(float(ch / H)), 1.0, ease),
                              openingMove("position", pCover, pOrigin, ease)};
    page->layer().addAnimation(pageGroup);
    return;
  }

  const auto linear = ui::AnimationCurve::Linear;
  auto coverGroup = openingGroup(kCloseDuration, linear);
  // The closing turn passes key frames at -90, -70, -50 and -30 degrees and ends flat, at times 0,
  // 0.4, 0.6, 0.8 and 1, so the cover starts edge-on and settles shut.
  auto turn = std::make_shared<ui::KeyframeAnimation>(
      "transform",
      std::vector<ui::AnimationValue>{gfx::Transform3D::rotation(-M_PI / 2, 0, 1, 0),
                                      gfx::Transform3D::rotation(-7 * M_PI / 18, 0, 1, 0),
                                      gfx::Transform3D::rotation(-5 * M_PI / 18, 0, 1, 0),
                                      gfx::Transform3D::rotation(-M_PI / 6, 0, 1, 0), gfx::Transform3D()},
      std::vector<double>{0, 0.4, 0.6, 0.8, 1.0});
  coverGroup.animations = {openingMove("bounds", full, coverRect_, std::nullopt), turn,
                           openingMove("position", origin, corner, std::nullopt)};
  coverLayer_->layer().addAnimation(coverGroup);
  auto pageGroup = openingGroup(kCloseDuration, linear);
  // Only the page group reports its end. Both groups share one duration, so the cover's movement
  // finishes at the same moment.
  pageGroup.delegate = me;
  if (!rotated)
    pageGroup.animations = {openingMove("transform.scale.x", 1.0, double(float(cw / W)), std::nullopt),
                            openingMove("transform.scale.y", 1.0, double(float(ch / H)), std::nullopt),
                            openingMove("position", origin, corner, std::nullopt)};
  else
    pageGroup.animations = {openingMove("transform.scale.y", 1.0, double(float(cw / W)), std::nullopt),
                            openingMove("transform.scale.x", 1.0, double(float(ch / H)), std::nullopt),
                            openingMove("position", pOrigin, pCover, std::nullopt)};
  page->layer().addAnimation(pageGroup);
}

void XRBookOpenAnimationView::animationDidStopFinished(ui::Animation&, bool) {
  // stopped_ makes the teardown run only once, even if more than one callback arrives.
  if (stopped_) return;
  stopped_ = true;
  // Holds a strong reference so that removeFromSuperview, which can drop the context view's hold,
  // cannot free the overlay during this call.
  auto keep = shared();
  if (auto d = delegate_.lock()) d->bookAnimationDidStop();
  // The page may be the live content view, which the forwards fill would otherwise keep held at
  // its end state.
  if (auto page = layerInnerRight_.lock()) page->layer().removeAllAnimations();
  removeFromSuperview();
}
