// The shelf opening books: an online book with a source opens the reading screen
// presented in a navigation controller of its own; a local file and a book without a source
// open no reading screen.
#include <gtest/gtest.h>
#include <ui/NavigationController.h>
#include <ui/Window.h>

#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Shelf/HVZBookShelfVC.h"
#include "Shelf/HZVBookShelfCollectionCell.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

class ShelfOpening : public ReaderTest {
 protected:
  // Uses the real shelf, not a recording one, so a tap goes all the way to presenting the reading
  // screen.
  std::shared_ptr<HVZBookShelfVC> showShelf() {
    auto shelf = std::make_shared<HVZBookShelfVC>();
    auto shelfNav = ui::NavigationController::create(shelf);
    shelf->setNavController(shelfNav);
    ui::setRootViewController(*ui().window(), shelfNav);
    ui().window()->layoutIfNeeded();
    runFor(0.1);
    return shelf;
  }
  // The reading screen the shelf's navigation controller presents, if any.
  static std::shared_ptr<XRReadingViewController> presentedReader(const HVZBookShelfVC& shelf) {
    // The reader is presented wrapped in a navigation controller; this returns null when nothing
    // is presented, when the presented controller is not a navigation controller, or when its
    // stack is empty.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(shelf.navController()->presentedViewController());
    if (!presented || presented->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<XRReadingViewController>(presented->viewControllers().front());
  }
};

TEST_F(ShelfOpening, TappedOnlineBookWithASourceOpensTheReadingScreen) {
  auto book = addOnlineBook(kMakerBook);
  auto shelf = showShelf();
  // The first tile of the grid is the book's.
  auto cell = std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(
      shelf->shelfView()->shelfCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  ASSERT_TRUE(cell);
  ui().tap(*cell->bookCover());
  auto opened = presentedReader(*shelf);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->bPush());
  EXPECT_FALSE(shelf->readingVC()) << "the presenting navigation controller keeps the screen, not the shelf";
  EXPECT_EQ(opened->book()->bookId(), kMakerBook.bookId);
  // The shelf manager's reading mode is on while the reader is shown and must go off again once it
  // is dismissed.
  EXPECT_TRUE(JWBookShelfManagement::shareManager().bReadingMode());
  ASSERT_TRUE(runUntil([&] { return opened->textReader() && !opened->isWorking(); }, 30));
  EXPECT_TRUE(opened->ring().current());
  // Only a weak reference is kept and the test's strong one is dropped right after, so expiry
  // proves that the app itself let the screen go.
  std::weak_ptr<XRReadingViewController> closed = opened;
  opened->doBack();
  opened.reset();
  runFor(0.2);
  EXPECT_FALSE(shelf->navController()->presentedViewController());
  EXPECT_FALSE(JWBookShelfManagement::shareManager().bReadingMode());
  // The release can come some time after the dismissal, so the loop waits for it for up to 30
  // seconds.
  runUntil([&] { return closed.expired(); }, 30);
  EXPECT_TRUE(closed.expired()) << "the closed reading screen is released";
}

TEST_F(ShelfOpening, BookWithoutASourceOrLocalFileOpensNoReadingScreen) {
  auto online = std::make_shared<XRBook>();
  online->setBookId("vq_9102");
  online->setBookName("无源");
  online->setIsOnlineBook(true);
  online->setIsVQOnlineBook(true);
  auto local = std::make_shared<XRBook>();
  local->setBookName("本地");
  local->setBookPath("Documents/local.txt");
  auto shelf = showShelf();
  // Neither book is added to the library; the online one has no source id and no address, and the
  // indices are passed as they are.
  shelf->prepareForReading(online, 0);
  shelf->prepareForReading(local, 1);
  EXPECT_FALSE(shelf->navController()->presentedViewController());
}

}  // namespace
