// Leaving the reading screen, the application's life cycle and the clock: the reading life cycle's
// and the reading clock's; the screen answers them as their host.
#include "ReadCore/Config/ReadConfigManager.h"
#include "Reader/XRReadingViewController.h"
#include "ui/StatusBar.h"

// ---- Leaving: the life cycle's.

void XRReadingViewController::doBack() { lifecycle_->leave(true); }

void XRReadingViewController::exitReading() { lifecycle_->leave(false); }

void XRReadingViewController::gotoBackgroundNotification() { lifecycle_->toBackground(); }

void XRReadingViewController::gotoForgegroundNotification() { lifecycle_->toForeground(); }

void XRReadingViewController::setEpubOriCover() { session_->setEpubOriCover(); }

void XRReadingViewController::viewDidAppear(bool) {
  ui::StatusBar::shared().setStyle(ReadConfigManager::sharManager().isNeightMode() ? ui::StatusBarStyle::LightContent
                                                                                   : ui::StatusBarStyle::Default);
  configNavigationBar();
  // Hidden on the first appearance; after a page shown over the screen every bar takes the
  // menu's state again, so a menu left open comes back whole.
  menu_->placeBars();
  // Shown now: the presentation put the screen above the overlay added while it loaded.
  raiseBrightView();
}

// ---- Network and downloads.

void XRReadingViewController::networkDisconnected() { lifecycle_->networkDown(); }

void XRReadingViewController::networkConnected() { lifecycle_->networkUp(); }

void XRReadingViewController::showNoNetworkAlert() { lifecycle_->alertIfOffline(); }

void XRReadingViewController::ysStartSwaping() { lifecycle_->downloadStarted(); }

void XRReadingViewController::ysFinishedSwaping() { lifecycle_->downloadFinished(); }

void XRReadingViewController::checkOnlineBookUpdateFinished() { makeTitles(); }

void XRReadingViewController::firstPageNoti() { showToast(kFirstPageToast); }

void XRReadingViewController::lastPageNoti() { lifecycle_->lastPage(); }

// ---- Clock.

std::string XRReadingViewController::curTimeString() const { return clock_->timeString(); }

void XRReadingViewController::updateTimer() { clock_->tick(); }

void XRReadingViewController::showTotrial() { lifecycle_->showTutorial(); }

// ---- The chapter clock's part of a chapter change (the ad hooks are in XRReadingViewControllerAds.cpp).

void XRReadingViewController::showScreenAd() { session_->recordCurrentChapter(); }
