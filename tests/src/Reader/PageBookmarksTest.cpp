// The page's bookmarks over a real ring and the open book's bookmark file, with a stand-in for
// the reading screen and no window: which bookmark flags which page of the ring, and that a
// removal right after an add takes the new bookmark and no other.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/PageBookmarks.h"
#include "Reader/PageRing.h"
#include "Reader/ReadingSession.h"
#include "Reader/XRReadingView.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

// The screen as the bookmarks see it: a ring and nothing built yet.
class MarksStubHost : public PageBookmarks::Host {
 public:
  PageRing& ring() override { return ring_; }
  void syncRing() override {}
  std::shared_ptr<BookMarkLogoView> ribbon() override { return nullptr; }
  std::shared_ptr<ui::Button> markButton() override { return nullptr; }
  std::shared_ptr<ui::Button> arrow() override { return nullptr; }
  void openSidePanel() override {}
  void toast(const std::string& message) override { toasts.push_back(message); }
  void dismissPopUp() override {}
  void present(const std::shared_ptr<ui::ViewController>&) override {}
  void jumpToMark(const std::shared_ptr<JWBookMark>&, std::function<void()>) override {}
  std::shared_ptr<void> screen() override { return screen_; }

  std::vector<std::string> toasts;

 private:
  PageRing ring_;
  std::shared_ptr<int> screen_ = std::make_shared<int>();
};

class PageMarks : public ReaderTest {
 protected:
  void TearDown() override {
    if (session) runUntil([&] { return !session->isWorking(); }, 20);
    marks.reset();
    session.reset();
    ReaderTest::TearDown();
  }
  bool openSession() {
    session = ReadingSession::create(*addOnlineBook(kMakerBook));
    bool opened = false;
    session->open(gfx::Rect(0, 0, 375, 667), [&](const ReadingSession::Opening&) { opened = true; });
    marks = std::make_unique<PageBookmarks>(host, session);
    return runUntil([&] { return opened && !session->isWorking(); }, 30) && session->reader();
  }
  void save(float percent) {
    auto mark = std::make_shared<JWBookMark>();
    mark->setPercent(percent);
    ReadBehaveManager::shareManager().saveBookMark(mark, session->filePath(), true);
  }
  std::vector<float> savedPercents() {
    std::vector<float> percents;
    if (auto list = ReadBehaveManager::shareManager().getMarkArray(session->filePath(), true)) {
      for (const auto& mark : *list) percents.push_back(mark->percent());
    }
    return percents;
  }
  static std::shared_ptr<XRReadingView> pageAt(float percent) {
    auto page = XRReadingView::create(gfx::Rect(0, 0, 375, 667));
    page->setSectionStr(std::string(), percent);
    return page;
  }

  // A page's flag with its bookmark's index.
  static std::optional<int64_t> flagOf(const XRReadingView& page) {
    return page.isHaveMark() ? std::optional<int64_t>(page.markIndex()) : std::nullopt;
  }

  MarksStubHost host;
  std::shared_ptr<ReadingSession> session;
  std::unique_ptr<PageBookmarks> marks;
};

TEST_F(PageMarks, APageCarriesTheLowestBookmarkFromItsStartUpToTheNextPage) {
  ASSERT_TRUE(openSession());
  struct Case {
    const char* what;
    std::vector<float> saved;
    bool hasNext;
    std::optional<int64_t> before, shown;
  };
  // The page before starts at 10, the page shown at 20, the page after at 30 (on the book's last
  // page, none: the page shown runs to the end).
  const Case cases[] = {
      {"no bookmarks", {}, true, std::nullopt, std::nullopt},
      {"at the page's start", {20}, true, std::nullopt, 0},
      {"at the next page's start", {30}, true, std::nullopt, std::nullopt},
      {"the lowest of the page's two", {15, 27, 22}, true, 0, 2},
      {"the last page runs to the end", {95}, false, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadBehaveManager::shareManager().deleteAllMark(session->filePath(), true);
    for (float p : c.saved) save(p);
    auto& ring = host.ring();
    ring.set(PageRing::kBefore, pageAt(10));
    ring.set(PageRing::kShown, pageAt(20));
    ring.set(PageRing::kAfter, c.hasNext ? pageAt(30) : nullptr);
    // Stale flags from a page's earlier life are overwritten.
    ring.prev()->setIsHaveMark(true);
    ring.current()->setIsHaveMark(true);
    marks->flagRing();
    EXPECT_EQ(flagOf(*ring.prev()), c.before);
    EXPECT_EQ(flagOf(*ring.current()), c.shown);
    EXPECT_EQ(marks->shownPageMarked(), c.shown.has_value());
    EXPECT_EQ(marks->bookHasMarks(), !c.saved.empty());
  }
}

TEST_F(PageMarks, ARemovalRightAfterAnAddRemovesTheNewBookmarkOnly) {
  ASSERT_TRUE(openSession());
  marks->manage();
  EXPECT_EQ(host.toasts, std::vector<std::string>{PageBookmarks::kNoBookMarkToast});
  save(60);
  save(40);
  host.ring().set(PageRing::kShown, pageAt(0));
  marks->toggle();
  ASSERT_EQ(savedPercents().size(), 3u);
  EXPECT_TRUE(host.ring().current()->isHaveMark());
  EXPECT_EQ(host.ring().current()->markIndex(), 2);
  marks->toggle();
  EXPECT_FALSE(host.ring().current()->isHaveMark());
  EXPECT_EQ(savedPercents(), (std::vector<float>{60, 40}));
}

}  // namespace
