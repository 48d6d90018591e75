// The shelf opens a tapped online book: at once when it has a source, through the source
// picker otherwise; local books open nothing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>
#include <standin/MakerRoutes.h>
#include <ui/Label.h>
#include <ui/NavigationController.h>

#include "OnlineSources/OLBookSourceView.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfVC.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

// The shelf with the reader's opening recorded instead.
class RecordingShelf : public HVZBookShelfVC {
 public:
  // Captures each book the shelf asks to open instead of presenting a reader, so tests count
  // openings by the size of opened and check the exact record the shelf handed over.
  void openReading(const std::shared_ptr<XRBook>& book) override { opened.push_back(book); }
  std::vector<std::shared_ptr<XRBook>> opened;
};

// Each test starts with the maker routes on the server, three books in the library and the
// recording shelf at the window's root inside its own navigation controller.
class ShelfOpeningTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    auto& library = JWBookManager::manager();
    // vq_9002 has both a source id and a source address and carries the updated badge, so it
    // should open at once; vq_9001 has neither, so it must go through the picker.
    library.addBook(online("vq_9002", "雨后的渡口", "601", "http://books.example.org/ferry/", true));
    library.addBook(online("vq_9001", "山间灯火", "", "", false));
    auto local = std::make_shared<XRBook>();
    local->setBookName("本地书");
    local->setBookPath("Documents/本地书.txt");
    library.addBook(local);
    // Library order: 本地书, 山间灯火, 雨后的渡口.
    shelf = std::make_shared<RecordingShelf>();
    nav = ui::NavigationController::create(shelf);
    // The shelf is handed the navigation controller itself; the picker is later attached over this
    // controller's view, filling its bounds.
    shelf->setNavController(nav);
    ui::setRootViewController(*ui().window(), nav);
    ui().window()->layoutIfNeeded();
    ui().advance(0.1);
  }
  void TearDown() override {
    // JWAnimationView::current() outlives a test, so the busy indicator is stopped here to keep
    // one test's indicator from showing up in the next.
    JWAnimationView::stopAnimation();
    StandinTest::TearDown();
  }

  // Empty sourceId and source strings mean the book has no source; updated sets the badge flag
  // that opening a book with a source clears.
  static std::shared_ptr<XRBook> online(const std::string& id, const std::string& name, const std::string& sourceId,
                                        const std::string& source, bool updated) {
    auto book = std::make_shared<XRBook>();
    book->setBookId(id);
    book->setBookName(name);
    book->setIsOnlineBook(true);
    book->setIsVQOnlineBook(true);
    book->setBookSourceId(sourceId);
    book->setBookSource(source);
    book->setBUpdated(updated);
    return book;
  }

  // Taps the cover above the book's name.
  void tapCover(const std::string& name) {
    auto label = ui().findByText(name);
    ASSERT_TRUE(label) << name;
    // The point is 30 points above the middle of the name label, converted to window coordinates
    // by the null target, which lands on the cover drawn above the name.
    const gfx::Point p = label->convertPointTo({label->bounds().width() / 2, -30}, nullptr);
    ui().tap(p);
  }

  std::shared_ptr<RecordingShelf> shelf;
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ShelfOpeningTest, ABookWithoutASourceOpensThroughThePickerThenTheReader) {
  tapCover("山间灯火");
  auto picker = shelf->bookSourceView();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->superview(), nav->view());
  EXPECT_EQ(picker->frame(), nav->view()->bounds());
  EXPECT_EQ(picker->bookId(), "vq_9001");
  EXPECT_TRUE(shelf->opened.empty());
  // The picker loads its list of sources from the server routes asynchronously, so the loop runs
  // until both rows are in, giving up after 10 seconds.
  ASSERT_TRUE(runUntil([&] { return picker->numberOfSources() == 2; }, 10));
  ui().advance(0.5);
  ui().screenshot("shelf-source-picker");

  auto row = ui().findByText("溪声书馆", picker.get());
  ASSERT_TRUE(row);
  // Picking 溪声书馆 stores its id 501 and its address on the library record before the shelf opens
  // the reader with it.
  ui().tap(*row);
  ASSERT_TRUE(runUntil([&] { return !shelf->opened.empty(); }, 10));
  ASSERT_EQ(shelf->opened.size(), 1u);
  // The reader gets the record as the picker left it in the library.
  EXPECT_EQ(shelf->opened[0]->bookId(), "vq_9001");
  EXPECT_EQ(shelf->opened[0]->bookSourceId(), "501");
  EXPECT_EQ(shelf->opened[0]->bookSource(), "http://books.example.org/lamp/");
  EXPECT_FALSE(shelf->bookSourceView());
  EXPECT_FALSE(JWAnimationView::current());
  // bookSourceView is cleared as soon as a source is picked, but the view fades out first and
  // leaves its superview only after kFadeSeconds.
  ui().advance(OLBookSourceView::kFadeSeconds + 0.1);
  EXPECT_FALSE(picker->superview());

  // Now it has a source: once the shelf shows the library again (as it does when the reader
  // closes), the next tap opens it at once.
  shelf->doReloadShelf();
  tapCover("山间灯火");
  EXPECT_FALSE(shelf->bookSourceView());
  EXPECT_EQ(shelf->opened.size(), 2u);
}

TEST_F(ShelfOpeningTest, ABookWithASourceOpensAtOnceAndLosesItsBadge) {
  tapCover("雨后的渡口");
  ASSERT_EQ(shelf->opened.size(), 1u);
  EXPECT_EQ(shelf->opened[0]->bookId(), "vq_9002");
  EXPECT_FALSE(shelf->bookSourceView());
  EXPECT_FALSE(JWBookManager::manager().getBookFromBookId("vq_9002")->bUpdated());
}

TEST_F(ShelfOpeningTest, HalfASourceStillAsksForOne) {
  // The first pass clears the source address and keeps the id; the second clears the id on the
  // record the first pass saved, so by then both halves are empty.
  for (bool keepId : {true, false}) {
    auto book = JWBookManager::manager().getBookFromBookId("vq_9002");
    auto index = JWBookManager::manager().indexOfBook(*book);
    if (keepId)
      book->setBookSource("");
    else
      book->setBookSourceId("");
    JWBookManager::manager().updateBookInfoAtIndex(*book, index);
    shelf->prepareForReading(book, index);
    EXPECT_TRUE(shelf->bookSourceView());
    EXPECT_TRUE(shelf->opened.empty());
  }
}

TEST_F(ShelfOpeningTest, LocalBooksOpenNothing) {
  tapCover("本地书");
  ui().advance(0.5);
  EXPECT_TRUE(shelf->opened.empty());
  EXPECT_FALSE(shelf->bookSourceView());
}

TEST_F(ShelfOpeningTest, ANewPickerReplacesTheOldOneAndABookDeletedMeanwhileOpensNothing) {
  tapCover("山间灯火");
  auto first = shelf->bookSourceView();
  ASSERT_TRUE(first);
  // Index 1 is vq_9001's place in the library order; asking again while a picker is shown replaces
  // it and removes the first one from its superview.
  shelf->prepareForReading(JWBookManager::manager().getBookFromBookId("vq_9001"), 1);
  auto second = shelf->bookSourceView();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(first->superview());

  ASSERT_TRUE(runUntil([&] { return second->numberOfSources() == 2; }, 10));
  ui().advance(0.5);
  ui().window()->layoutIfNeeded();
  // The book is deleted while its picker is still showing, so picking a row afterwards closes the
  // picker but opens no reader.
  JWBookManager::manager().deleteBookByBook(*JWBookManager::manager().getBookFromBookId("vq_9001"));
  auto row = ui().findByText("溪声书馆", second.get());
  ASSERT_TRUE(row);
  ui().tap(*row);
  ASSERT_TRUE(runUntil([&] { return !shelf->bookSourceView(); }, 10));
  EXPECT_TRUE(shelf->opened.empty());
}

}  // namespace
