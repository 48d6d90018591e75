/*
 * Both probes append plain strings to a journal owned by the caller and held by raw pointer, so
 * the journal must outlive them. Views log "<name> <phase>" and the owner logs "owner <phase>".
 * Every touch override logs first and then forwards to the base class, so entries follow arrival
 * order.
 */
#pragma once
// Shared probes for the ui tests: a view that records the touches it gets, in order, into
// a journal that recognizer actions write to as well.
#include <string>
#include <vector>

#include "ui/Touch.h"
#include "ui/View.h"

namespace ui::probes {

using Journal = std::vector<std::string>;

class RecordingView : public View {
 public:
  RecordingView(const gfx::Rect& frame, Journal* journal, std::string name)
      : View(frame), journal_(journal), name_(std::move(name)) {}
  void touchesBegan(const TouchSet& t, const Event& e) override {
    note("began", t);
    // Keeps one entry per began call, while lastTapCount is overwritten by every phase.
    beganTapCounts.push_back(t.front()->tapCount());
    View::touchesBegan(t, e);
  }
  void touchesMoved(const TouchSet& t, const Event& e) override {
    note("moved", t);
    View::touchesMoved(t, e);
  }
  void touchesEnded(const TouchSet& t, const Event& e) override {
    note("ended", t);
    View::touchesEnded(t, e);
  }
  void touchesCancelled(const TouchSet& t, const Event& e) override {
    note("cancelled", t);
    View::touchesCancelled(t, e);
  }
  int lastTapCount = 0;
  std::vector<int> beganTapCounts;
  gfx::Point lastLocation;

 private:
  // Reads only the first touch of the set, which must not be empty. The location is in this view's
  // own coordinates.
  void note(const char* what, const TouchSet& t) {
    lastTapCount = t.front()->tapCount();
    lastLocation = t.front()->locationInView(this);
    journal_->push_back(name_ + " " + what);
  }
  Journal* journal_;
  std::string name_;
};

// A controller stand-in: the owner of a root view, recording what reaches it.
class RecordingOwner : public ViewOwner {
 public:
  explicit RecordingOwner(Journal* journal) : journal_(journal) {}
  void touchesBegan(const TouchSet& t, const Event& e) override {
    journal_->push_back("owner began");
    ViewOwner::touchesBegan(t, e);
  }
  void touchesEnded(const TouchSet& t, const Event& e) override {
    journal_->push_back("owner ended");
    ViewOwner::touchesEnded(t, e);
  }
  void touchesCancelled(const TouchSet& t, const Event& e) override {
    journal_->push_back("owner cancelled");
    ViewOwner::touchesCancelled(t, e);
  }
  // Decides by the incoming window: null means the view is leaving.
  void ownedViewWillMoveToWindow(View&, Window* w) override {
    journal_->push_back(w ? "owner will enter" : "owner will leave");
  }
  // Decides by the view's window after the move has happened.
  void ownedViewDidMoveToWindow(View& v) override {
    journal_->push_back(v.window() ? "owner did enter" : "owner did leave");
  }

 private:
  Journal* journal_;
};

}  // namespace ui::probes
