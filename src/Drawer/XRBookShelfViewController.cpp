// The grid shelf: life cycle, the grid's tiles, opening entries, the reading screen, the book
// animation and the list mode. Editing lives in XRBookShelfViewControllerEditing.cpp, the
// network side in XRBookShelfViewControllerNetwork.cpp, files from outside and archives in
// XRBookShelfViewControllerImport.cpp.
#include "Drawer/XRBookShelfViewController.h"

#include "Ads/AppCenterViewController.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Drawer/CustomGridView.h"
#include "Drawer/DrawerPages.h"
#include "Drawer/Stores/TB/TBItemSummaryCell.h"
#include "Drawer/TutrialShelfView.h"
#include "Drawer/XRBookItemView.h"
#include "OnlineSources/OLBookSwapManager.h"
#include "ReadCore/Library/BookOpening.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/JWDownloader.h"
#include "Utilites/AppServices.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/RunLoop.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/DrawerController.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"
#include "ui/Window.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

using textutil::localized;

XRBookShelfViewController::XRBookShelfViewController() = default;

// Cancels what could still reach the controller after it goes: main-loop blocks queued with this
// controller as owner (such as the tutorial from showTotrial), the upload reload timer, the
// notification observations, each queued check request and the advertise request.
XRBookShelfViewController::~XRBookShelfViewController() {
  base::RunLoop::main().cancelPerforms(this);
  if (uploadReload_) uploadReload_->invalidate();
  observations_.clear();
  for (auto& request : checkQueue_) request->cancel();
  if (advertiseRequest_) advertiseRequest_->cancel();
}

// Casts the shared controller without a type check, so the shared controller must be this class.
// The result gives delegates and weak captures a shared handle to this controller.
std::shared_ptr<XRBookShelfViewController> XRBookShelfViewController::self() {
  return std::static_pointer_cast<XRBookShelfViewController>(sharedController());
}

// Returns null while the view is not an XRBookShelfView, for example before loadView has replaced
// the default view. The const_cast is there only because view() is non-const.
std::shared_ptr<XRBookShelfView> XRBookShelfViewController::shelfView() const {
  return std::dynamic_pointer_cast<XRBookShelfView>(const_cast<XRBookShelfViewController*>(this)->view());
}

std::shared_ptr<ui::NavigationController> XRBookShelfViewController::navContainer() { return navigationController(); }

// Falls back to the controller's own view when it has no navigation container, so toasts and
// pickers always get a host.
std::shared_ptr<ui::View> XRBookShelfViewController::navView() {
  if (auto nav = navContainer()) return nav->view();
  return view();
}

// Presents animated from the navigation container when there is one, and from this controller
// otherwise.
void XRBookShelfViewController::presentFromNav(const std::shared_ptr<ui::ViewController>& page) {
  if (auto nav = navContainer())
    nav->presentViewController(page, true);
  else
    presentViewController(page, true);
}

// ------------------------------------------------------------------------------ life cycle

void XRBookShelfViewController::loadView() {
  // The base view is made first so that its bounds can size the shelf view that replaces it.
  ui::ViewController::loadView();
  auto shelf = XRBookShelfView::initWithFrame(view()->bounds());
  shelf->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(shelf);
  // The delegate is set after setView, so the shelf already belongs to this controller when its
  // grid starts asking for tiles.
  shelf->setDelegate(self());
  setWantsFullScreenLayout(true);
}

void XRBookShelfViewController::viewDidLoad() {
  setPageTitle(*this, localized("bookshelf"), {.width = 200});

  // Runs before the observers are added; the tutorial it may queue only appears on the next
  // run-loop turn.
  showTotrial();

  // Each observer captures only this weak pointer, so the notification center never keeps the
  // controller alive; a notice arriving after the controller is gone does nothing.
  std::weak_ptr<XRBookShelfViewController> weak = self();
  auto& center = base::NotificationCenter::defaultCenter();
  // Both helpers capture center and weak by reference, which is fine because they run only inside
  // viewDidLoad. Each closure they register copies weak and the member pointer.
  auto observe = [&](const char* name, void (XRBookShelfViewController::*action)()) {
    observations_.push_back(center.addObserver(name, nullptr, [weak, action](const base::Notification&) {
      if (auto s = weak.lock()) ((*s).*action)();
    }));
  };
  auto observeWith = [&](const char* name, void (XRBookShelfViewController::*action)(const base::Notification&)) {
    observations_.push_back(center.addObserver(name, nullptr, [weak, action](const base::Notification& n) {
      if (auto s = weak.lock()) ((*s).*action)(n);
    }));
  };
  observeWith(notify::kDownloadStateChanged, &XRBookShelfViewController::DownloadStateChanged);
  observe(notify::kBookUpload, &XRBookShelfViewController::ftpBookUploadSuccess);
  observeWith(notify::kOutFileURL, &XRBookShelfViewController::receiveOutFile);
  // Two different notices both lead to addBookToShelf.
  observe(notify::kYSBookAddToBookShelf, &XRBookShelfViewController::addBookToShelf);
  observe(notify::kOlbookAdd, &XRBookShelfViewController::addBookToShelf);
  observe(notify::kExitReading, &XRBookShelfViewController::readExited);
  observe(notify::kBookShelfEditBegin, &XRBookShelfViewController::bookShelfBegin);
  observe(notify::kBookShelfEditDone, &XRBookShelfViewController::bookShelfDone);
  observe(notify::kCheckOnlineBookUpdated, &XRBookShelfViewController::checkOnlineBookUpdated);
  observe(notify::kCheckShelf, &XRBookShelfViewController::getShelfAdvertise);
  observe(notify::kExitShelfEditMode, &XRBookShelfViewController::exitShelfEdit);
  observe(notify::kEnterLeftDraw, &XRBookShelfViewController::enterLeftNoti);
  observe(notify::kOnlineConfigFinished, &XRBookShelfViewController::onlineConfigNoti);

  // Runs the online update check once now instead of waiting for its notice.
  checkOnlineBookUpdated();
  shelfItem_ = JWBookShelfManagement::shareManager().selectedBookShelfItem();
  setNavTitleBtn();

  // The drawer container's visual state: its own effect for the side, then the shelf's blur.
  if (auto services = AppServices::current()) {
    if (auto drawer = services->mmController()) {
      // The hook replaces the container's own styling, so drawerVisualState must call
      // applyVisualStyle itself before adding the shelf's blur.
      drawer->setDrawerVisualStateHook([weak](ui::DrawerController& container, ui::DrawerSide side, double fraction) {
        if (auto s = weak.lock()) s->drawerVisualState(container, int(side), fraction);
      });
    }
  }
}

void XRBookShelfViewController::drawerVisualState(ui::DrawerController& drawer, int side, double fraction) {
  drawer.applyVisualStyle(ui::DrawerSide(side), fraction);
  auto shelf = shelfView();
  if (!shelf) return;
  // While either side is open, the drag fraction becomes the overlay's blur percent, for example
  // 0.4 halfway through a swipe. Once the drawer is closed, the overlay is hidden with 0.
  if (drawer.openSide() != ui::DrawerSide::None)
    shelf->showEffectTopView(true, fraction);
  else
    shelf->showEffectTopView(false, 0);
}

void XRBookShelfViewController::enterLeftNoti() {
  // Shows the overlay fully, as if the left drawer were completely open.
  if (auto shelf = shelfView()) shelf->showEffectTopView(true, 1.0);
}

void XRBookShelfViewController::showTotrial() {
  auto services = AppServices::current();
  // Runs only on a first install. The drawer gesture stays off until the tutorial's enter button
  // turns it back on.
  if (!services || !services->bFirstInstall()) return;
  setDrawerGesture(false);
  base::UserDefaults::standard().setBool("firshRead", true);
  // The shelf is in no window while its view loads: the hint and the page come on the next
  // turn. The page is presented without animation; its enter button closes it and gives the
  // drawer back, and the hint stays until its own button closes it.
  std::weak_ptr<XRBookShelfViewController> weak = self();
  // Queued with this controller as owner, so the destructor's cancelPerforms drops it if the
  // controller dies first.
  base::RunLoop::main().performAfter(this, 0, [weak] {
    auto s = weak.lock();
    if (!s) return;
    auto nav = s->navContainer();
    // The hint covers the navigation view at the shelf's size, and is added only when there is a
    // navigation container.
    if (nav) nav->view()->addSubview(TutrialShelfView::initWithFrame(s->view()->bounds()));
    auto tutorial = DrawerPages::firstUseTutorial([](ui::ViewController& page) {
      if (auto presenter = page.presentingViewController()) presenter->dismissViewController(true);
      setDrawerGesture(true);
    });
    if (!tutorial) return;
    if (nav)
      nav->presentViewController(tutorial, false);
    else
      s->presentViewController(tutorial, false);
  });
}

void XRBookShelfViewController::viewWillAppear(bool) {
  ui::StatusBar::shared().setStyle(ui::StatusBarStyle::LightContent);
  if (auto nav = navContainer()) nav->setNavigationBarHidden(false, false);
  // With a group open, the status bar stays hidden and the navigation bar is moved up again
  // without animation, as it was when the group opened.
  if (bGroupOpen_) {
    ui::StatusBar::shared().setHidden(true);
    hideNavigationBarWithAnimation(false);
  } else {
    ui::StatusBar::shared().setHidden(false);
  }
  // The drawer gesture is on only while the shelf is showing; viewWillDisappear turns it off.
  setDrawerGesture(true);
  reloadData();
}

void XRBookShelfViewController::viewWillDisappear(bool) { setDrawerGesture(false); }

void XRBookShelfViewController::reloadData() {
  if (auto shelf = shelfView()) shelf->reloadData();
}

void XRBookShelfViewController::showNavigationBarWithAnimation(bool animated) {
  auto nav = navContainer();
  if (!nav) return;
  auto bar = nav->navigationBar();
  // The move is relative, so show and hide must come in pairs. For example, a centre at y 42 goes
  // to -22 after a hide and back to 42 after a show.
  auto move = [bar] { bar->setCenter({bar->center().x, bar->center().y + 64}); };
  animated ? ui::View::animate(0.5, move) : move();
}

void XRBookShelfViewController::hideNavigationBarWithAnimation(bool animated) {
  auto nav = navContainer();
  if (!nav) return;
  auto bar = nav->navigationBar();
  auto move = [bar] { bar->setCenter({bar->center().x, bar->center().y - 64}); };
  animated ? ui::View::animate(0.5, move) : move();
}

// ------------------------------------------------------------------------------ the grid

int64_t XRBookShelfViewController::numOfItems() {
  auto& library = JWBookManager::manager();
  // On the all-books shelf, downloads come first as extra tiles: 10 books and 2 downloads give 12
  // tiles. A named shelf counts only the books with its flag, and 0 when the library gives no
  // array.
  if (allBooksShelf()) return library.bookCount() + downloadingBookNum_;
  auto books = library.getBookArrayWithFlag(shelfFlag());
  return books ? int64_t(books->size()) : 0;
}

std::shared_ptr<XRBook> XRBookShelfViewController::bookAtTile(int64_t index) const {
  auto& library = JWBookManager::manager();
  if (allBooksShelf()) {
    // Tiles before downloadingBookNum_ are downloads and have no book. With 2 downloads, tile 5
    // maps to library index 3.
    if (index < downloadingBookNum_) return nullptr;
    return library.bookAtIndex(index - downloadingBookNum_);
  }
  return library.getBookAtIndex(index, shelfFlag());
}

std::shared_ptr<XRGridMoveItem> XRBookShelfViewController::xrGridMoveViewItemAtIndex(XRGridMoveView&, int64_t index) {
  auto item = XRBookItemView::initWithSize({84, 150});
  item->setBShowPoint(false);
  if (allBooksShelf()) {
    if (index < downloadingBookNum_) {
      // Downloads fill the first tiles, so a tile's index is also the index of its download
      // request.
      item->setDownloadRequest(JWDownloader::donwloader().requestAtIndex(index));
    } else if (auto book = bookAtTile(index)) {
      item->requestLayoutWithBook(book);
    }
    return item;
  }
  // On a named shelf the tile is laid out even when no book is found at that index.
  item->requestLayoutOnNamedShelf(bookAtTile(index));
  return item;
}

void XRBookShelfViewController::clickedItemAtIndex(XRGridMoveView* view, int64_t index) {
  const bool allBooks = allBooksShelf();
  int64_t position = index;
  // Turns a tile index into a library position: with 1 download, tile 4 becomes position 3. On the
  // all-books shelf, a download tile is only answered with an alert outside edit mode.
  if (allBooks && downloadingBookNum_ >= 1) {
    if (index < downloadingBookNum_) {
      if (view && view->editMode()) return;  // a download tile selects nothing
      alert(localized("Please read after downloaded"));
      return;
    }
    position = index - downloadingBookNum_;
  }
  auto& library = JWBookManager::manager();
  auto book = library.getBookAtIndex(position, shelfFlag());
  if (!book) return;

  if (view && view->editMode()) {
    // The grid has toggled the tile's selection already: follow it, by library position.
    auto item = view->itemAtIndex(index);
    // Selections are keyed by the book's library index rather than the tile index, so key and
    // value are the same number. A book the library cannot find (negative index) is ignored.
    const int64_t libraryIndex = library.indexOfBook(*book);
    if (libraryIndex < 0) return;
    if (item && item->isSelected())
      removeBookDic_[libraryIndex] = libraryIndex;
    else
      removeBookDic_.erase(libraryIndex);
    return;
  }

  prepareForReading(book, position);
  // On the all-books shelf, tile 0 is already at the front. With any download present, a book tile
  // is never below 1, so only a shelf without downloads skips the move.
  if (allBooks && index < 1) return;
  // Moves the opened book to the front of its shelf, for example position 3 to 0, and reloads so
  // the grid shows the new order.
  library.shiftBookAtIndexToIndexWithFlag(position, 0, shelfFlag());
  reloadData();
}

std::vector<int64_t> XRBookShelfViewController::selection() const {
  std::vector<int64_t> out;
  // Returns the selected library indices in the map's iteration order; the keys are not used.
  for (const auto& [key, value] : removeBookDic_) out.push_back(value);
  return out;
}

// ------------------------------------------------------------------------------ opening

void XRBookShelfViewController::prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index) {
  if (!book) return;
  // bookOpening decides how the entry opens. Each case either opens something, alerts, or does
  // nothing.
  switch (bookOpening(*book, ShelfEntries::All)) {
    case BookOpening::ArchivePicker:
      openArchive(book);
      return;
    case BookOpening::SourcePicker:
      showSourcePicker(book);
      return;
    case BookOpening::ReadOnline:
      openReading(book);
      // Clears the book's updated flag and writes it back at index, so index must be the book's
      // position on the current flag's shelf. Callers from the grouped grid pass 0.
      book->setBUpdated(false);
      JWBookManager::manager().updateBookInfoAtIndexWithFlag(*book, index, shelfFlag());
      return;
    case BookOpening::ReadFile:
      openReading(book);
      return;
    case BookOpening::HouseAd:
      openHouseAd(book, false);
      return;
    case BookOpening::BrokenFile:
      alert(localized("This book is broken, Please remove it"));
      return;
    case BookOpening::Nothing:
      return;
  }
}

void XRBookShelfViewController::showSourcePicker(const std::shared_ptr<XRBook>& book) {
  auto host = navView();
  if (!host) return;
  // The picker is made once and reused. Its callback opens the book it hands back, which may be a
  // different object from the one shown.
  if (!sourcePicker_) {
    std::weak_ptr<XRBookShelfViewController> weak = self();
    sourcePicker_ = OLShelfSourcePicker::create([weak](const std::shared_ptr<XRBook>& fresh) {
      if (auto s = weak.lock()) s->openReading(fresh);
    });
  }
  sourcePicker_->show(*book, *host);
}

void XRBookShelfViewController::openHouseAd(const std::shared_ptr<XRBook>& entry, bool fromList) {
  // Wraps a page in a navigation container that can be dragged back, with the drag animation on.
  auto wrap = [](const std::shared_ptr<ui::ViewController>& page) {
    auto holder = MCNavigationController::create(page);
    holder->setCanDragBack(true);
    holder->setShowDragAnimation(true);
    return holder;
  };
  switch (entry->adType()) {
    case 0:
      presentFromNav(MCNavigationController::create(std::make_shared<AppCenterViewController>()));
      return;
    case 20:
    case 40:
      if (auto page = DrawerPages::webPage(entry->bookPath(), entry->bookName())) presentFromNav(wrap(page));
      return;
    case 30:
      presentFromNav(wrap(DrawerPages::appWall()));
      return;
    case 80:
      // This entry opens only from the grid, never from the list.
      if (!fromList) openDynamicAd();
      return;
    case 500: {
      auto page = DrawerPages::points();
      if (!page) return;
      if (fromList) {
        presentFromNav(wrap(page));
        return;
      }
      // From the grid, this page is presented over the window's root controller; it falls back to
      // the navigation container when there is no window or root.
      auto services = AppServices::current();
      auto window = services ? services->window() : nullptr;
      auto root = window ? ui::rootViewController(*window) : nullptr;
      if (root)
        root->presentViewController(wrap(page), true);
      else
        presentFromNav(wrap(page));
      return;
    }
    default:
      return;
  }
}

void XRBookShelfViewController::openReading(const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  // The previous screen and its container go before the new ones are made.
  if (navReading_ && navReading_->presentingViewController())
    navReading_->presentingViewController()->dismissViewController(false);
  readingVC_.reset();
  navReading_.reset();
  readingVC_ = DrawerPages::reading(book);
  // If no reading page can be made, nothing is presented and both readingVC_ and navReading_ stay
  // empty.
  if (!readingVC_) return;
  navReading_ = ui::NavigationController::create(readingVC_);
  if (auto nav = navContainer())
    nav->presentViewController(navReading_, false);
  else
    presentViewController(navReading_, false);
  // The page is registered with the app services, the enter notice is posted, and reading mode is
  // set. readExited undoes these steps.
  if (auto services = AppServices::current()) services->setReadingVC(readingVC_);
  base::NotificationCenter::defaultCenter().post(notify::kEnterReading);
  JWBookShelfManagement::shareManager().setBReadingMode(true);
  svc::Analytics::event("reading");
}

void XRBookShelfViewController::readExited() {
  if (auto services = AppServices::current()) services->releaseReadingVC();
  JWBookShelfManagement::shareManager().setBReadingMode(false);
  navReading_.reset();
  // When the book was opened with the grid's animation, bOpen_ is cleared first so the same
  // animation runs in the closing direction from the cover cell. readingVC_ is kept because the
  // animation uses its view.
  if (bOpen_) {
    bOpen_ = false;
    if (readingVC_ && cellView_) {
      showOpenBookAnimationWithCoverView(cellView_, beOpenBook_ ? beOpenBook_->coverImg() : gfx::Image{});
      return;  // the animation's end lets the screen go
    }
  }
  readingVC_.reset();
}

void XRBookShelfViewController::removeSwapBook(const XRBook& book) {
  // Only online books with a non-empty id have a swap record to remove.
  if (book.isOnlineBook() && !book.bookId().empty()) OLBookSwapManager::manager().removeSwapBook(book.bookId(), true);
}

void XRBookShelfViewController::alert(const std::string& message) {
  // An alert with the shared title and a single OK button.
  auto a = std::make_shared<ui::AlertView>(kTitle, message, localized("OK"), std::vector<std::string>{});
  a->show();
}

void XRBookShelfViewController::showToast(const std::string& text, double seconds) {
  if (auto host = navView()) JWAnimationView::animationWithMessage(text, *host, false, true, seconds);
}

// ------------------------------------------------------------------------------ book animation

void XRBookShelfViewController::showOpenBookAnimationWithCoverView(const std::shared_ptr<ui::View>& coverView,
                                                                   const gfx::Image& coverImage) {
  auto services = AppServices::current();
  std::shared_ptr<ui::View> window = services ? services->window() : nullptr;
  // The window background is cleared, and the reading page's view is passed as the content. bOpen_
  // tells the animation whether it is opening or closing.
  if (window) window->setBackgroundColor(gfx::Color::clear());
  std::shared_ptr<ui::View> content = readingVC_ ? readingVC_->view() : nullptr;
  XRBookOpenAnimationView::showBookAnimationInContext(self(), window, coverView, gfx::Image{}, std::nullopt, content,
                                                      bOpen_, coverImage);
}

void XRBookShelfViewController::bookAnimationDidStop() {
  if (bOpen_) {
    // At the end of an opening, the book is opened for real. openReading replaces the reading page
    // made for the animation with a fresh one, and the bars are hidden over it.
    if (beOpenBook_) prepareForReading(beOpenBook_, 0);
    ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::Fade);
    if (auto nav = navContainer()) nav->setNavigationBarHidden(true, false);
    // For a book opened from the grid's header, the cell view is put back at the header's first
    // item frame.
    if (bFromHeader_ && gridOperater_ && cellView_) cellView_->setFrame(gridOperater_->headerFirstItemFrame());
    return;
  }
  // At the end of a closing, the animated book, its cell and the reading page are released.
  beOpenBook_.reset();
  cellView_.reset();
  readingVC_.reset();
}

// ------------------------------------------------------------------------------ list mode

int XRBookShelfViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // The list shows every book in the library, with no shelf flag and no download rows.
  return int(JWBookManager::manager().bookCount());
}

std::shared_ptr<ui::TableViewCell> XRBookShelfViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TBItemSummaryCell>(table.dequeueReusableCellWithIdentifier("tbCell"));
  if (!cell) cell = std::make_shared<TBItemSummaryCell>(ui::TableViewCellStyle::Default, "tbCell");
  const bool coloured = base::UserDefaults::standard().boolForKey("MutiColorMode");
  cell->setBMutiColor(coloured);
  auto book = JWBookManager::manager().bookAtIndex(indexPath.row);
  // Each coloured row is handed the colour of the row laid out just before it, and avoids it.
  auto colour = cell->requestLayoutWithBook(book, coloured ? lColorHex_ : std::nullopt);
  if (coloured && colour) lColorHex_ = colour;
  return cell;
}

std::optional<double> XRBookShelfViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath&) {
  // Rows are 120 points high on a pad and 80 elsewhere.
  return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? 120.0 : 80.0;
}

void XRBookShelfViewController::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                             ui::TableViewCellEditingStyle style,
                                                                             const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  auto& library = JWBookManager::manager();
  auto book = library.bookAtIndex(indexPath.row);
  if (!book) return;
  removeSwapBook(*book);
  // The library shrinks before the row is deleted, so the table's new row count matches.
  library.deleteBookByIndex(indexPath.row);
  table.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
}

void XRBookShelfViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                                       const ui::IndexPath& to) {
  // Keeps the library order the same as the row order after a drag.
  JWBookManager::manager().shiftBookAtIndexToIndex(from.row, to.row);
}

void XRBookShelfViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
  auto shelf = shelfView();
  if (!shelf || shelf->getShelfEditMode()) return;
  // A pull past 50 points shows the edit bar with a 50-point inset, and any smaller pull hides it:
  // an offset of -60 shows it, -30 hides it. This does nothing in shelf edit mode.
  shelf->setTableInsetsForEdit(scrollView.contentOffset().y <= -50, 50);
}

void XRBookShelfViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto& library = JWBookManager::manager();
  const int64_t row = indexPath.row;
  auto book = library.bookAtIndex(row);
  if (!book) return;
  // The list opens online books and house-ad tiles only.
  switch (bookOpening(*book, ShelfEntries::OnlineOnly)) {
    case BookOpening::HouseAd:
      openHouseAd(book, true);
      break;
    case BookOpening::ReadOnline:
      openReading(book);
      book->setBUpdated(false);
      library.updateBookInfoAtIndex(*book, row);
      break;
    case BookOpening::SourcePicker:
      showSourcePicker(book);
      return;  // the entry stays where it is
    default:
      break;
  }
  // Every entry other than a source pick moves to the top, even one that opened nothing, and the
  // table reloads to show it.
  library.shiftBookAtIndexToIndex(row, 0);
  table.reloadData();
}

void XRBookShelfViewController::showListMode() {
  // The controller serves as both data source and delegate. The call does nothing once the shelf
  // has already taken a form.
  if (auto shelf = shelfView()) shelf->showTableView(self(), self());
}

// ------------------------------------------------------------------------------ the grouped shelf's owner

void XRBookShelfViewController::showGroupedShelf() {
  auto shelf = shelfView();
  if (!shelf) return;
  // Made only while the shelf may still take another form.
  shelf->showFeedsGrid([this, &shelf] {
    auto operater = std::make_shared<JWGridViewOperater>();
    const gfx::Rect bounds = shelf->bounds();
    // The grid starts 64 points down and is 64 points shorter than the shelf.
    auto grid = CustomGridView::make<CustomGridView>(gfx::Rect{0, 64, bounds.width(), bounds.height() - 64});
    grid->setIsVerticalScroll(true);
    grid->setBackgroundColor(shelf->backgroundColor());
    grid->setDataSource(operater);
    grid->setDelegate(operater);
    // The grid hears taps and long presses, and a lifted book follows the finger.
    grid->setCanTap(true);
    grid->setCanResponseLongPressGesture(true);
    grid->setCanDrag(true);
    // The operater is the grid's data source and delegate and holds the grid. gridOperater_ keeps
    // the operater for bookAnimationDidStop.
    operater->setJwGridView(grid);
    operater->setDelegate(self());
    gridOperater_ = operater;
    return grid;
  });
}

void XRBookShelfViewController::jwGridOperaterItemClickedWithBook(const std::shared_ptr<XRBook>& book,
                                                                  const std::shared_ptr<ui::View>& cellView,
                                                                  bool fromHeader) {
  if (!book) return;
  const int64_t type = book->bookType();
  // For these entries the reading page is made before the animation, because the animation shows
  // that page's view, and bookAnimationDidStop then opens the book.
  const bool animated = type == 0 || type == 1 || (type == 3 && book->haveSourceSelected() && book->isVQOnlineBook());
  if (animated) {
    bOpen_ = true;
    bFromHeader_ = fromHeader;
    readingVC_.reset();
    readingVC_ = DrawerPages::reading(book);
    beOpenBook_ = book;
    cellView_ = cellView;
    showOpenBookAnimationWithCoverView(cellView, book->coverImg());
    return;
  }
  const bool zsOnline = book->isOnlineBook() && !book->isVQOnlineBook() && book->extType() != 0;
  // Only such books that have a source or an id of at least two characters get the alert; any
  // other book falls through to prepareForReading.
  if (zsOnline && (book->haveSourceSelected() || book->bookId().size() >= 2)) {
    // Books of the ZS service are not opened from this grid.
    std::string message = "书籍信息出错，请重新去书城下载。可长按删除这本书。";
    if (book->haveSourceSelected()) {
      if (auto mark = ReadBehaveManager::shareManager().getReadEnv(book->bookPath(), true)) {
        char percent[32];
        // The read position is written with two decimals, so 12.3 becomes "12.30%".
        std::snprintf(percent, sizeof percent, "%.2f%%", mark->percent());
        message =
            "书籍信息出错，请重新去书城下载这本书。\n您当前已经阅读到[" + mark->section() + "], 进度[" + percent + "]";
      }
    }
    auto a = std::make_shared<ui::AlertView>(kTitle, message, "确定", std::vector<std::string>{});
    a->show();
    reloadData();
    return;
  }
  prepareForReading(book, 0);
}

void XRBookShelfViewController::jwGridOperaterStartLongPressed() {
  auto shelf = shelfView();
  // doEdit toggles, so this check keeps a long press from switching shelf edit mode off. The
  // drawer gesture goes off and the enter notice is posted together with it.
  if (!shelf || shelf->getShelfEditMode()) return;
  shelf->doEdit();
  setDrawerGesture(false);
  base::NotificationCenter::defaultCenter().post(notify::kEnterShelfEditMode);
}

void XRBookShelfViewController::jwGridOperaterGroupWillOpen() {
  // The status bar and navigation bar leave as the group starts opening, and the mask goes over
  // the shelf.
  ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::Fade);
  hideNavigationBarWithAnimation(true);
  if (auto shelf = shelfView()) shelf->setGroupMaskView();
}

void XRBookShelfViewController::jwGridOperaterGroupDidOpen() {
  // bGroupOpen_ becomes true only once the group is fully open; viewWillAppear then keeps the bars
  // hidden.
  bGroupOpen_ = true;
  if (auto shelf = shelfView()) shelf->showOutLabel(true);
}

void XRBookShelfViewController::jwGridOperaterGroupClosed() {
  // Reverses jwGridOperaterGroupWillOpen and jwGridOperaterGroupDidOpen, and the show here pairs
  // with their hide.
  ui::StatusBar::shared().setHidden(false, ui::StatusBarAnimation::Fade);
  showNavigationBarWithAnimation(true);
  bGroupOpen_ = false;
  if (auto shelf = shelfView()) shelf->showOutLabel(false);
}

void XRBookShelfViewController::jwGridOperaterNoItem(bool none) {
  // The operater reports whether the shelf is now empty, and the shelf shows or hides its empty
  // view to match.
  if (auto shelf = shelfView()) shelf->showNoItemView(none);
}
