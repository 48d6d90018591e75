#include "ui/Transition.h"

#include <cmath>

#include "base/Log.h"
#include "gfx/ImageContext.h"
#include "ui/Compositor.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/View.h"

namespace ui {

namespace {

constexpr const char* kTurnKey = "ui.transition.turn";
constexpr const char* kCoverKey = "ui.transition.cover";
constexpr int kSamples = 24;  // keyframes per half turn

// Ends the transition when the turn animation stops: removes the picture of the old
// content and gives touches back. Keeps itself alive until then (animations hold their
// delegates weakly).
class TurnEnd : public AnimationDelegate {
 public:
  std::shared_ptr<TurnEnd> self;
  std::weak_ptr<View> view;
  std::weak_ptr<View> cover;
  bool restoreInteraction = false;
  std::function<void(bool)> completion;

  void animationDidStopFinished(Animation&, bool finished) override {
    auto keep = std::move(self);
    if (auto c = cover.lock()) c->removeFromSuperview();
    if (auto v = view.lock()) {
      if (restoreInteraction) v->setUserInteractionEnabled(true);
    }
    if (completion) {
      auto done = std::move(completion);
      done(finished);
    }
  }
};

}  // namespace

bool isInTransition(const View& view) { return view.layer().animationForKey(kTurnKey) != nullptr; }

void transitionWithView(const std::shared_ptr<View>& view, double duration, TransitionKind kind, AnimationCurve curve,
                        const std::function<void()>& changes, std::function<void(bool)> completion,
                        bool allowUserInteraction) {
  if (!view) {
    base::logError("transition: no view");
    if (changes) changes();
    return;
  }
  // A newer transition ends the running one first (its completion says not finished).
  view->layer().removeAnimation(kTurnKey);

  // The old content as a picture, shown for the first half of the turn.
  std::shared_ptr<ImageView> cover;
  const gfx::Rect bounds = view->bounds();
  if (!bounds.size.isEmpty() && view->window()) {
    gfx::ImageContext context(bounds.size, false, Screen::main().scale());
    context.canvas().translate(-bounds.x(), -bounds.y());
    for (auto& sub : std::vector<std::shared_ptr<View>>(view->subviews()))
      renderTree(*sub, context.canvas(), RenderValues::Presentation);
    cover = std::make_shared<ImageView>(context.image());
    cover->setFrame(bounds);
    cover->setUserInteractionEnabled(false);
  }
  if (changes) changes();
  if (cover) view->addSubview(cover);

  // The turn: the content narrows to its axis and widens again (the flat picture of a
  // turn about the vertical axis), the old content leaving at half time.
  const double side = kind == TransitionKind::FlipFromLeft ? 1.0 : -1.0;
  KeyframeAnimation turn;
  turn.keyPath = "sublayerTransform";
  turn.duration = duration;
  turn.curve = curve;
  for (int i = 0; i <= 2 * kSamples; ++i) {
    double p = double(i) / (2 * kSamples);
    double width = std::abs(std::cos(M_PI * p));
    // A slight shear gives the edge that comes forward its direction.
    gfx::AffineTransform t = gfx::AffineTransform::scale(std::max(width, 1e-4), 1);
    t.b = side * 0.08 * std::sin(M_PI * p) * (p < 0.5 ? 1 : -1);
    turn.values.push_back(gfx::Transform3D::fromAffine(t));
  }
  auto end = std::make_shared<TurnEnd>();
  end->self = end;
  end->view = view;
  end->cover = cover;
  end->completion = std::move(completion);
  if (!allowUserInteraction && view->isUserInteractionEnabled()) {
    view->setUserInteractionEnabled(false);
    end->restoreInteraction = true;
  }
  turn.delegate = end;
  if (cover) {
    KeyframeAnimation hide("opacity", {1.0, 1.0, 0.0, 0.0}, {0, 0.5, 0.5, 1});
    hide.duration = duration;
    hide.curve = curve;
    hide.fillMode = FillMode::Forwards;
    hide.removedOnCompletion = false;
    cover->layer().addAnimation(hide, kCoverKey);
  }
  view->layer().addAnimation(turn, kTurnKey);
}

}  // namespace ui
