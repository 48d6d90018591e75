#pragma once
// Private to ui/: the main-thread check, animation contexts and key-path access.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Animation.h"
#include "ui/GestureRecognizer.h"
#include "ui/Layer.h"
#include "ui/Responder.h"

namespace ui::detail {

// The interval of an animation driven frame by frame.
inline constexpr double kFrameTick = 1.0 / 60;

// A recognizer that has recognized and goes on (began or changed).
inline bool isActive(GestureState s) { return s == GestureState::Began || s == GestureState::Changed; }

// Aborts with a message when called off the main thread (every build: one id compare).
void checkMainThread(const char* where);

// Runs a completion exactly once, on a later turn, after every animation it counts has
// ended; finished is false when any of them was removed early.
struct CompletionTracker {
  int pending = 0;
  bool finished = true;
  bool committed = false;
  bool fired = false;
  std::function<void(bool)> done;
  // Animations of a begin/commit block, timed at commit (layer owner, entry id).
  std::vector<std::pair<std::weak_ptr<Responder>, unsigned long>> deferred;

  void entryEnded(bool entryFinished);
  void commit();
  void fire();
};

// One open animation block (View::animate, begin/commit, Transaction, or "no animation").
struct AnimationContext {
  enum class Kind { Block, Named, Transaction, Disabled } kind = Kind::Block;
  double duration = 0;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  bool allowUserInteraction = false;
  bool disableActions = false;
  std::string name;
  std::shared_ptr<CompletionTracker> tracker;
};

std::vector<AnimationContext>& contextStack();
// The innermost context when it animates (duration above 0, actions on), else null.
const AnimationContext* animatingContext();
bool animationsEnabled();
void setAnimationsEnabledFlag(bool on);

// Number of layer animations before their end (for animationsRunning()).
int& runningAnimationCount();

std::optional<AnimationValue> readKeyPath(const LayerState& state, std::string_view keyPath);
bool writeKeyPath(LayerState& state, std::string_view keyPath, const AnimationValue& value);
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

// "ui::Label" -> "Label".
std::string demangledClassName(const std::type_info& type);

}  // namespace ui::detail
