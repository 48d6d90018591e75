/*
 * Holds the scene table and the run's failure flag. systemScenes builds its vector on the first
 * call and returns the same one afterwards. Each entry pairs a name and summary with the start
 * function from that scene's own file. The failure flag starts false, and only markSceneFailed
 * sets it. Nothing here clears it.
 */
#include "scenes.h"

#include "scene_older_reader.h"
#include "scene_older_pages.h"
#include "scene_olpages.h"
#include "scene_drawer.h"
#include "scene_fonts.h"
#include "scene_feeds_shelf.h"
#include "scene_stores.h"

namespace uidemo {
namespace {

// Returns true without touching the window, so the "startup" scene shows whatever start-up
// installed.
bool keepStartup(ui::Window&) { return true; }

// Once set, the flag stays true for the rest of the process.
bool failed = false;

}  // namespace

void markSceneFailed() { failed = true; }
bool sceneFailed() { return failed; }

// One line a scene, in the order --list shows them.
const std::vector<SystemScene>& systemScenes() {
  // As a function-local static, the vector is initialised once on the first call, and later calls
  // return that same vector.
  static const std::vector<SystemScene> scenes = {
      {"startup", "the window as start-up leaves it, as pelmaro shows it", keepStartup},
      {"older-reader", "the shelf as start-up leaves it; a book opened from it gets the older tool bar and panels",
       startOlderReader},
      {"points", "the points page, as the drawer menu presents it", startPointsScene},
      {"app-wall", "the app wall of the slot-30 house ads, as the grid shelf presents it", startAppWallScene},
      {"native-ad", "a network-B native ad in the full-screen frame", startNativeAdScene},
      {"gallery", "the album shipped with the application in the photo browser", startGalleryScene},
      {"invitations", "the invitation page, as the root of its own navigation stack", startInvitationsScene},
      {"ol-pages", "the drawer edition's OL store pages: a ranking's books, categories, search, a book page",
       startOLPagesScene},
      {"drawer", "the drawer edition's root: shelf and store flipped, the settings from its left button",
       startDrawerScene},
      {"drawer-menu", "the drawer container open on its left menu", startDrawerMenuScene},
      {"wifi", "the Wi-Fi book transfer page, its server listening (prints its address)", startWifiScene},
      {"fonts", "the font manager page, as the drawer menu's \"Font manage\" presents it", startFontsScene},
      {"font-upload", "the font manager's Wi-Fi upload panel, its server listening (prints its address)",
       startFontUploadScene},
      {"feeds-shelf", "the grouped grid shelf: the recently-read header, folders by dragging, the book animation",
       startFeedsShelfScene},
      {"list-shelf", "the drawer grid shelf's list form: the library in summary rows, swipe to delete",
       startListShelfScene},
      {"ol-store", "the OL store's root: rankings, categories and search tabs", startOLStoreScene},
      {"xr-store", "the XR store, the drawer root's store while the store is under review", startXRStoreScene},
      {"tb-store", "the TB store's root: rankings, categories and search tabs in the TB colours", startTBStoreScene},
  };
  return scenes;
}

}  // namespace uidemo
