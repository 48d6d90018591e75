// The reading screen's jumps, bookmarks and slide drags, driven headless against the
// loopback stand-in on a 320-point-wide screen.
#include <algorithm>

#include <base/TextCodec.h>
#include <gtest/gtest.h>

#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/BookMarkLogoView.h"
#include "Reader/DrawAddMarkView.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

class ReaderMarks : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // The screen is set after the base setup, so every test here measures against a 320-point
    // width; the slide threshold and the strip frames checked below follow from that width.
    useScreen(320, 568);
  }
  bool openMaker() {
    book_ = addOnlineBook(kMakerBook);
    return open(*book_);
  }
  size_t markCount() {
    // The manager can hand back no array for a book without marks, and that case counts as zero.
    auto marks = ReadBehaveManager::shareManager().getMarkArray(book_->bookPath(), true);
    return marks ? marks->size() : 0;
  }
  // The chapter index of the visible page; the jump tests compare it with the chapter or mark
  // position they asked for.
  int64_t section() const { return reader->textReader()->getVisiableSection(); }
  // The ring is the page views in the view, nothing else, and all lie below the pull strip.
  void expectCleanRing() {
    // Empty ring slots are skipped, so the count compared below is the number of pages the ring
    // actually holds.
    std::vector<std::shared_ptr<XRReadingView>> ring;
    for (const auto& page : {reader->ring().prev(), reader->ring().current(), reader->ring().next()}) {
      if (page) ring.push_back(page);
    }
    auto shown = pageViews();
    // Equal counts plus each ring page being present means the shown page views are exactly the
    // ring, with no page left over from an earlier layout.
    EXPECT_EQ(shown.size(), ring.size());
    for (const auto& page : ring) EXPECT_NE(std::find(shown.begin(), shown.end(), page), shown.end());
    const auto& subs = reader->view()->subviews();
    // Each page must come earlier in the subview list than the pull strip, so the strip is drawn
    // over the pages.
    const auto strip = std::find(subs.begin(), subs.end(), reader->addMarkView());
    for (const auto& page : shown) EXPECT_LT(std::find(subs.begin(), subs.end(), page), strip);
  }
  // Taps in the page zones of the narrow screen.
  void turnNext() {
    // x = 300 lies in the right-hand zone of the 320-point screen and turns forward; x = 20 in
    // turnPrev lies in the left-hand zone and turns back.
    ui().tap({300, 300});
    settle();
  }
  void turnPrev() {
    ui().tap({20, 300});
    settle();
  }
  void pull(double dy) {
    // The stroke first moves 10 points down to start the drag, then goes on to 100 + dy, so dy is
    // the full pull from the start point; the extra 0.4 seconds let the strip and page finish
    // springing back before frames are read.
    stroke({160, 100}, {{161, 110}, {160, 100 + dy}});
    settle();
    runFor(0.4);
  }
  // Set by openMaker; markCount reads marks by this book's path.
  std::shared_ptr<XRBook> book_;
};

TEST_F(ReaderMarks, PercentContentsAndBookmarkJumpsRebuildTheRing) {
  ASSERT_TRUE(openMaker());
  ASSERT_EQ(reader->view()->bounds().width(), 320);
  ASSERT_EQ(reader->titleArray().size(), static_cast<size_t>(kChapters));
  // Kept so the test can show that each jump removes every old page view rather than reusing it.
  const auto before = pageViews();

  reader->updateWithTitile(reader->titleArray()[3]);
  ASSERT_TRUE(settle());
  EXPECT_EQ(section(), 3);
  // The first line of the new page is chapter 3's title, so the jump lands at the start of that
  // chapter.
  EXPECT_EQ(reader->ring().current()->customTextView()->lines().front()->lineText, base::utf8ToUtf16(chapterTitle(3)));
  expectCleanRing();
  for (const auto& old : before) EXPECT_EQ(old->superview(), nullptr);

  const auto chapterPages = pageViews();
  reader->updateWithPercent(0);
  ASSERT_TRUE(settle());
  expectCleanRing();
  for (const auto& old : chapterPages) EXPECT_EQ(old->superview(), nullptr);

  // A mark at position 2 with offset 0 should land on the start of section 2.
  auto mark = std::make_shared<JWBookMark>();
  mark->setPos(2);
  mark->setOffset(0);
  reader->updateWithMark(mark);
  ASSERT_TRUE(settle());
  EXPECT_EQ(section(), 2);
  expectCleanRing();
}

TEST_F(ReaderMarks, ContentsJumpOfflineNeedsTheCachedChapterAndNeverIndexesPastTheList) {
  ASSERT_TRUE(openMaker());
  auto past = std::make_shared<JWBookTitle>();
  past->setName("第十章");
  // The position lies four entries past the end of the contents list.
  past->setPos(kChapters + 4);
  // With the network: an entry past the list moves nothing and starts no worker.
  reader->updateWithTitile(past);
  EXPECT_FALSE(reader->isWorking());
  EXPECT_EQ(section(), 0);

  // The status reader and the stored status are both set to 0, which the rest of this test treats
  // as having no network.
  JWNetworkStatusManagement::setStatusReader([] { return 0u; });
  JWNetworkStatusManagement::shareManager().setNetworkStatus(0);
  // Both an uncached chapter and the entry past the list give the not-cached toast, start no
  // worker and leave the reader on chapter 0.
  for (const auto& title : {reader->titleArray()[5], past}) {
    JWAnimationView::stopAnimation();
    reader->updateWithTitile(title);
    EXPECT_FALSE(reader->isWorking());
    EXPECT_TRUE(ui().findByText(XRReadingViewController::kChapterNotCachedToast));
    EXPECT_EQ(section(), 0);
  }
  // Chapter 0 was fetched when the book opened: the jump there works offline.
  JWAnimationView::stopAnimation();
  // Moving to 40 percent first makes the later jump to chapter 0 an actual move, so ending on
  // section 0 proves the jump ran.
  reader->updateWithPercent(40);
  ASSERT_TRUE(settle());
  reader->updateWithTitile(reader->titleArray()[0]);
  ASSERT_TRUE(settle());
  EXPECT_EQ(section(), 0);
}

TEST_F(ReaderMarks, PullDownAddsAndRemovesTheBookmarkPastEightyEightPoints) {
  ASSERT_TRUE(openMaker());
  turnNext();
  // Taken after one turn, so the mark lands on a page other than the first; the same text after
  // the pull shows the pull never turns the page.
  const std::u16string page(reader->ring().current()->customTextView()->lines().front()->lineText);
  // 87 points stays below the threshold: no mark, no ribbon, the page back at y = 0 and the strip
  // parked 44 points above the view.
  pull(87);
  EXPECT_EQ(markCount(), 0u);
  EXPECT_EQ(reader->markLogoView()->alpha(), 0);
  EXPECT_EQ(reader->ring().current()->frame().origin.y, 0);
  EXPECT_EQ(reader->addMarkView()->frame(), gfx::Rect(0, -44, 320, 44));

  pull(100);
  ASSERT_EQ(markCount(), 1u);
  EXPECT_TRUE(reader->ring().current()->isHaveMark());
  EXPECT_EQ(reader->markLogoView()->alpha(), 1);
  EXPECT_EQ(reader->ring().current()->customTextView()->lines().front()->lineText, page);

  // The ribbon follows the page: gone on the next page, back on the marked one.
  turnNext();
  runFor(0.4);
  EXPECT_EQ(reader->markLogoView()->alpha(), 0);
  turnPrev();
  runFor(0.4);
  EXPECT_TRUE(reader->ring().current()->isHaveMark());
  EXPECT_EQ(reader->markLogoView()->alpha(), 1);
  // A full redraw must keep the ribbon on the marked page.
  reader->updateView();
  runFor(0.4);
  EXPECT_EQ(reader->markLogoView()->alpha(), 1);

  // A second pull past the threshold on a marked page removes the mark again.
  pull(100);
  EXPECT_EQ(markCount(), 0u);
  EXPECT_FALSE(reader->ring().current()->isHaveMark());
  EXPECT_EQ(reader->markLogoView()->alpha(), 0);
}

TEST_F(ReaderMarks, PullStripArmsAtTheThresholdAndAPullBackAboveTheStartFlipsNothing) {
  ASSERT_TRUE(openMaker());
  // Raw touches keep the finger down, so positions can be read mid-drag.
  ui().touchDown({160, 100});
  ui().advance(0.02);
  ui().touchMove({161, 110});
  ui().advance(0.02);
  ui().touchMove({160, 160});
  runFor(0.35);
  // 60 points of finger travel put the page 30 points down, with the 44-point strip sitting right
  // above it.
  EXPECT_EQ(reader->ring().current()->frame().origin.y, 30);
  EXPECT_EQ(reader->addMarkView()->frame(), gfx::Rect(0, 30 - 44, 320, 44));
  EXPECT_TRUE(reader->addMarkView()->actionMode());
  EXPECT_FALSE(reader->addMarkView()->isAddMark());
  ui().touchMove({160, 200});
  runFor(0.35);
  // At 100 points of travel the strip reaches the top of the view and arms the add.
  EXPECT_EQ(reader->addMarkView()->frame(), gfx::Rect(0, 0, 320, 44));
  EXPECT_TRUE(reader->addMarkView()->isAddMark());
  EXPECT_EQ(reader->markLogoView()->alpha(), 1);  // the ribbon previews the release
  // The hint is the table's text, and a longer one shrinks into the 100-point label uncut.
  reader->addMarkView()->layoutIfNeeded();
  auto hint = reader->addMarkView()->messageLabel();
  EXPECT_EQ(hint->text(), "松开添加书签");
  EXPECT_FALSE(hint->isTruncated());
  hint->setText("Release to remove mark");
  EXPECT_FALSE(hint->isTruncated());
  // The finger goes back to y = 60, above the start at y = 100, before it lifts, so nothing is
  // added and the previewed ribbon goes away.
  ui().touchMove({160, 60});
  ui().advance(0.02);
  ui().touchUp({160, 60});
  settle();
  runFor(0.4);
  EXPECT_EQ(markCount(), 0u);
  EXPECT_EQ(reader->markLogoView()->alpha(), 0);
}

TEST_F(ReaderMarks, SlideDragCompletesFromASixthOfTheWidth) {
  ASSERT_TRUE(openMaker());
  // One forward turn first, so the backward drags have a previous page to go to.
  turnNext();
  const std::u16string start(reader->ring().current()->customTextView()->lines().front()->lineText);
  struct Case {
    double dx;
    bool forward;
    bool turns;
  };
  // w = 320: a sixth is 53.33 points.
  const Case cases[] = {{-53, true, false}, {-54, true, true}, {53, false, false}, {54, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    const auto before = reader->ring().current();
    const std::u16string text(before->customTextView()->lines().front()->lineText);
    // The first move of 10 points sets the drag's direction, and the second brings the total
    // movement to dx.
    stroke({200, 300}, {{c.forward ? 190.0 : 210.0, 300}, {200 + c.dx, 300}});
    // Mid-drag the page follows the finger.
    settle();
    runFor(0.4);
    const std::u16string after(reader->ring().current()->customTextView()->lines().front()->lineText);
    EXPECT_EQ(after != text, c.turns);
    // After each drag, turned or not, the current page rests at the full screen frame and no drag
    // view remains.
    EXPECT_EQ(reader->ring().current()->frame(), gfx::Rect(0, 0, 320, 568));
    EXPECT_FALSE(reader->turnPageAnimationView());
    expectCleanRing();
  }
  EXPECT_EQ(reader->ring().current()->customTextView()->lines().front()->lineText, start);
}

TEST_F(ReaderMarks, DraggedPageFollowsTheFingerAndTheFirstPageRefusesABackwardDrag) {
  ASSERT_TRUE(openMaker());
  ui().touchDown({200, 300});
  ui().advance(0.02);
  ui().touchMove({190, 300});
  ui().advance(0.02);
  ui().touchMove({150, 300});
  // A 50-point drag to the left moves the current page to x = -50.
  EXPECT_EQ(reader->ring().current()->frame().origin.x, -50);
  ASSERT_TRUE(reader->turnPageAnimationView());
  EXPECT_EQ(reader->turnPageAnimationView(), reader->ring().next());
  // The next page follows at 320 - 50 = 270, so it touches the right edge of the current page.
  EXPECT_EQ(reader->ring().next()->frame().origin.x, 270);
  // 50 points is below a sixth of the width, so the release leaves the first page current for the
  // backward drag below.
  ui().touchUp({150, 300});
  settle();
  runFor(0.4);

  // A rightward drag on the first page gives the first-page toast and leaves the page where it
  // was.
  stroke({100, 300}, {{110, 300}, {180, 300}});
  settle();
  EXPECT_TRUE(ui().findByText(XRReadingViewController::kFirstPageToast));
  EXPECT_EQ(reader->ring().current()->frame().origin.x, 0);
  EXPECT_TRUE(reader->textReader()->isHead());
}

}  // namespace
