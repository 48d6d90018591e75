// Built into every test binary of src/ (tests/CMakeLists.txt): each test ends with every slot that
// registerImplementations() fills empty again, as a fresh process has it. A fixture or a test
// that registers the program's implementations, or puts a substitute into one of their slots,
// leaves nothing to the tests after it when the whole binary runs as one process.
// The list is registerImplementations()'s (src/Shell/Registration.cpp): a slot added there is
// emptied here.
#include "Drawer/DrawerPages.h"
#include "OlderPanels/AppWall/GameCenterViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Reader/XRReadingViewController.h"
#include "Shelf/HVZBookShelfVC.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "base/testing/TestEnvironment.h"
#include "ui/WebView.h"

namespace program_registrations {

void emptyEveryRegisteredSlot() {
  JWNetworkStatusManagement::setStatusReader(nullptr);
  ToolUtility::setOnlineParameterReader(nullptr);
  ReadConfigManager::setPadIdiomReader(nullptr);
  XRBook::setImageLookup(nullptr);
  JWBookManager::setAppCenterIconURLProvider(nullptr);
  ui::WebView::setSharedFetcher(nullptr);
  JWOnlineBookParser::resetRegistrations();
  XRReadingViewController::setWebPageFactory(nullptr);
  GameCenterViewController::setWebPageFactory(nullptr);
  DrawerPages::setAboutPage(nullptr);
  DrawerPages::setTutorialPage(nullptr);
  DrawerPages::setFirstUseTutorialPage(nullptr);
  DrawerPages::setWebPage(nullptr);
  DrawerPages::setAppWallPage(nullptr);
  DrawerPages::setReadingPage(nullptr, nullptr);
  DrawerPages::setShelfPage(nullptr);
  DrawerPages::setStorePage(nullptr);
  DrawerPages::setPointsPage(nullptr);
  DrawerPages::setFontManagerPage(nullptr);
  XRReadingViewController::setFontManagerFactory(nullptr);
  XRReadingViewController::setPhotoBrowserFactory(nullptr);
  HVZBookShelfVC::setWebPageFactory(nullptr);
}

const bool kEmptiedAfterEveryTest = [] {
  base::testing::addTearDownHook(emptyEveryRegisteredSlot);
  return true;
}();

}  // namespace program_registrations
