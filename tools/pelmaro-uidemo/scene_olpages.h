#pragma once
// pelmaro-uidemo's "ol-pages" scene: the OL pages of the drawer edition's stores (a ranking's
// books, the categories, the search and a book page), reached from a small menu page at the
// root of a navigation stack. The pages talk to the maker's server and the ZS service as
// configured (the stand-in in sessions).
#include <memory>

#include <string>

namespace ui {
class NavigationController;
}
namespace host {
class HeadlessHost;
}

namespace uidemo {

// The navigation stack of the scene, its menu page at the root.
std::shared_ptr<ui::NavigationController> buildOLPagesScene();

// Headless: starts a stand-in on a free loopback port with the catalogue, points the maker's,
// the ZS and the YS bases at it (data under a fresh folder), shows the scene in a key window and
// opens each page in turn, writing "<stem>-<page>.png" beside `screenshot` (rank, categories,
// category-books, search, search-results, book) and the book page as `screenshot` itself.
// False (with a line on stderr) when a page did not load.
bool runOLPagesScene(host::HeadlessHost& host, const std::string& screenshot);

}  // namespace uidemo
