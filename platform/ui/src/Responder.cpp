/*
 * Keeps one process-wide first responder in a weak slot, so a destroyed responder stops being
 * first without unregistering. The touch handlers pass each event up the nextResponder chain by
 * default. becomeFirstResponder takes the slot only after the current holder agrees to resign.
 * typeIntoFirstResponder replays a string into whoever holds the slot, and
 * detail::resetFirstResponder empties it without asking anyone.
 */
#include "ui/Responder.h"
#include "ui/Typing.h"

#include "Internal.h"

namespace ui {

namespace {
// A function-local static is built on first use, whatever the static initialization order; being
// weak, it never keeps a responder alive.
std::weak_ptr<Responder>& firstResponderSlot() {
  static std::weak_ptr<Responder> slot;
  return slot;
}
}  // namespace

Responder::~Responder() = default;

// Default behaviour: forward unchanged to the next responder, and drop the event silently at the
// end of the chain.
void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesCancelled(touches, event);
}

// Steps run in order: an existing holder returns true before canBecomeFirstResponder is asked, and
// the old holder must resign before the slot is overwritten; if it refuses, it stays first and
// this returns false.
bool Responder::becomeFirstResponder() {
  detail::checkMainThread("Responder::becomeFirstResponder");
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto current = firstResponderSlot().lock()) {
    if (!current->resignFirstResponder()) return false;
  }
  firstResponderSlot() = weak_from_this();
  return true;
}

// The slot is cleared only when this is the holder, yet a responder that is not first still
// returns true if it may resign.
bool Responder::resignFirstResponder() {
  if (!canResignFirstResponder()) return false;
  if (isFirstResponder()) firstResponderSlot().reset();
  return true;
}

bool Responder::isFirstResponder() const {
  auto current = firstResponderSlot().lock();
  return current && current.get() == this;
}

std::shared_ptr<Responder> Responder::firstResponder() { return firstResponderSlot().lock(); }

// Plain characters are batched into one insertText per run: "ab\bc" gives insertText("ab"),
// deleteBackward(), insertText("c"). Returns false only when nothing is first; empty text returns
// true with no calls.
bool typeIntoFirstResponder(const std::string& text) {
  auto responder = Responder::firstResponder();
  if (!responder) return false;
  std::string run;
  for (char c : text) {
    if (c != '\b') {
      run += c;
      continue;
    }
    if (!run.empty()) responder->insertText(run);
    run.clear();
    responder->deleteBackward();
  }
  if (!run.empty()) responder->insertText(run);
  return true;
}

namespace detail {
void resetFirstResponder() { firstResponderSlot().reset(); }
}  // namespace detail

}  // namespace ui
