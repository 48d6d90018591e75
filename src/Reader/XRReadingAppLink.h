#pragma once
// What the reading screen needs of the application object, in one place: the key window, the
// battery level, the idle timer and the screen-ad state. Main thread only.
#include <memory>

namespace ui {
class Window;
}

namespace readerapp {

// The application's window, else the key window of the screen; null when there is none.
std::shared_ptr<ui::Window> keyWindow();
// The battery charge from 0 to 1 as the application last read it (the device's without one).
float batteryLevel();
// Keeps the screen from dimming (true) or lets it dim.
void setIdleTimerDisabled(bool disabled);
// Whether the application turns the status bar with the device (tablets).
void setShouldAutoRotateStatusBar(bool on);
// The application's empty animation flag.
void setBAnimation(bool on);
// The application's screen ad: whether it is set up, set it up, tear it down.
bool isScreenAdInited();
void initScreenAd();
void unloadScreenAd();

}  // namespace readerapp
