#pragma once
// Transitions of a view's content: the content shown before `changes` turns away and the
// content after them turns in. Time is base::Clock's (virtual in tests). Main thread only.
#include <functional>
#include <memory>

#include "ui/Animation.h"

namespace ui {

class View;

enum class TransitionKind {
  // The content turns about the vertical axis, its left edge coming forward: the old
  // content for the first half of the time, the new one for the second half.
  FlipFromLeft,
  FlipFromRight,
};

// Runs `changes` at once (the model changes now: subviews added, removed, reordered) and
// shows the turn over `duration` seconds with `curve`. The view's own background stays
// still; only its subviews turn. While the turn runs the view takes no touches unless
// `allowUserInteraction`. `completion` runs once, on a later turn, after the end (finished
// is false when the turn was cut short because the view left its window or a newer
// transition on it began).
void transitionWithView(const std::shared_ptr<View>& view, double duration, TransitionKind kind, AnimationCurve curve,
                        const std::function<void()>& changes, std::function<void(bool finished)> completion = {},
                        bool allowUserInteraction = false);

// True while a transition runs on `view`.
bool isInTransition(const View& view);

}  // namespace ui
