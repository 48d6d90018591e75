#pragma once
// The window host's hold on the desktop's screen saver, in forms that are given back when the
// hold ends: the screen-saver service of the session bus (org.freedesktop.ScreenSaver: Inhibit,
// given back by UnInhibit with the cookie it answered) where one answers, and on X11 also the X
// server's own saver (the MIT-SCREEN-SAVER extension's suspend, given back by its release, on a
// connection of the host's own to the display the window is on). Only changes are sent: each
// suspend has its one release, each cookie its one UnInhibit. libdbus, libX11 and libXss are
// opened at the first hold; what is missing (a library, the bus, the service, the extension) is
// said once in the log and the hold goes on with the rest. Main thread only.
#include <memory>
#include <string>

namespace host {

class ScreenSaverHold {
 public:
  // `holder`: the name the desktop is given for the application holding it off. `onX11`: the
  // window is on an X server (the SDL driver "x11"); else the session bus alone.
  ScreenSaverHold(std::string holder, bool onX11);
  // Gives back what is held.
  ~ScreenSaverHold();
  ScreenSaverHold(const ScreenSaverHold&) = delete;
  ScreenSaverHold& operator=(const ScreenSaverHold&) = delete;

  void set(bool heldOff);
  bool heldOff() const { return heldOff_; }

 private:
  struct SessionBus;
  struct XServer;
  const std::string holder_;
  const bool onX11_;
  bool heldOff_ = false;
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<XServer> x_;
};

}  // namespace host
