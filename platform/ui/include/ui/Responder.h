#pragma once
// The responder chain: a touch that a view does not handle goes to its next responder
// (view -> the controller whose root view it is -> superview -> ... -> window -> the
// application). Responders live in std::shared_ptr. Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Touch;
class Event;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder();

  // The next responder in the chain, or null at its end. The pointer is valid for the
  // current call only (do not keep it).
  virtual Responder* nextResponder() const { return nullptr; }

  // Touch handling. The defaults pass the touches to the next responder unchanged, so an
  // override that calls the base class forwards them up the chain.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

  // First responder (text input). One per process; held weakly.
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<Responder> firstResponder();

  // Text typed while this is the first responder (hosts and the harness deliver it; text
  // inputs override). The defaults ignore it.
  virtual void insertText(const std::string& /*text*/) {}
  virtual void deleteBackward() {}
};

}  // namespace ui
