#pragma once
// The reading screen's life cycle: leaving it (the position saved, the EPUB's original cover
// kept for the shelf, the clock stopped, the ads closed, then the screen closed), going to the
// background and coming back, the network going down and up for an online book (the alert and
// the ads that follow the network), the "no network" alert on opening, the busy indicator while
// a source downloads chapters, the toast at the book's last page and the first-reading tutorial.
//
// Host: the screen's view, its pages (unloaded behind a picture of them and loaded again), the
// dimming overlay, the ad slot, the busy indicator, toasts, and closing the screen (popped or
// dismissed). The object holds its host weakly (the host owns it): once the host has gone it
// does nothing.
//
// Threads: the main thread; the network check before the opening alert runs on a worker queue.
#include <memory>
#include <string>

#include "Reader/PageTurn.h"
#include "base/Notifications.h"

class ReadingClock;
class ReadingSession;
class XRReaderAdSlot;
namespace ui {
class View;
}

class ReadingLifecycle : public std::enable_shared_from_this<ReadingLifecycle> {
 public:
  // What the life cycle asks of the screen that shows the book.
  class Host {
   public:
    virtual ~Host() = default;
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual bool viewLoaded() const = 0;
    // The pages go, a picture of them stays (the background); they are built again.
    virtual void unloadPages() = 0;
    virtual void loadPages() = 0;
    // The dimming overlay leaves the window.
    virtual void removeDimmer() = 0;
    // The chapter-change ad slot (made on first use) and its closing.
    virtual XRReaderAdSlot& adSlot() = 0;
    virtual void closeAds() = 0;
    virtual void busy(bool on) = 0;
    virtual void toast(const std::string& message) = 0;
    // The screen goes: back (popped or dismissed, as it was shown) or dismissed.
    virtual void closeScreen(bool back) = 0;
  };

  static constexpr const char* kLastReadBookPathKey = "lastReadBookPath";
  // The toasts of the last page are the turns'.
  static constexpr const char* kLastPageToast = PageTurn::kLastPageToast;
  static constexpr const char* kNoCacheToast = PageTurn::kNoCacheToast;
  // The user default that shows the tutorial once.
  static constexpr const char* kFirstReadKey = "firshRead";

  // Create it with std::make_shared.
  ReadingLifecycle(std::shared_ptr<ReadingSession> session, std::shared_ptr<ReadingClock> clock,
                   std::weak_ptr<Host> host);

  // ---- Leaving: back (the shelf told, the last book read forgotten) or closed from outside.
  void leave(bool back);
  void toBackground();
  void toForeground();

  // ---- The network of an online book: watched from the opening on.
  void watchNetwork();
  void networkDown();
  void networkUp();
  // The alert when an online book opens without a network (checked on a worker queue).
  void alertIfOffline();

  // ---- A source downloads chapters: the busy indicator stays over the jumps meanwhile.
  void downloadStarted();
  void downloadFinished();
  bool downloading() const { return downloading_; }

  // The reader has no page after this one: the last page's toast, or no more cached chapter of
  // an online book (nothing while the next page is still being prepared).
  void lastPage();
  // The tutorial over the screen, at the first reading only.
  void showTutorial();

 private:
  std::shared_ptr<ReadingSession> session_;
  std::shared_ptr<ReadingClock> clock_;
  std::weak_ptr<Host> host_;
  bool downloading_ = false;
  base::Observation networkDownObservation_;
  base::Observation networkUpObservation_;
};
