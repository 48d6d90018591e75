// Quitting with a book open: the program's end releases the reading screen, the caching queue,
// a toast and a running animation while the host and the animation state still live, so that
// nothing of the application is left for the destructors of statics.
#include <gtest/gtest.h>
#include <host/Exit.h>
#include <host/HeadlessHost.h>
#include <ui/Application.h>
#include <ui/Window.h>

#include "OnlineSources/OLBookSwapManager.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

// An application delegate holding what the real one holds: the window and its root.
class Holder : public ui::ApplicationDelegate {
 public:
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
};

class ProgramExit : public ReaderTest {};

TEST_F(ProgramExit, QuittingWithABookOpenCachingAToastAndAnAnimationReleasesAllWhileTheHostLives) {
  auto host = host::HeadlessHost::install();
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  auto& queue = OLBookSwapManager::manager();
  ASSERT_TRUE(queue.addSwapBook(book, 0, 0));
  ASSERT_TRUE(queue.isHaveBookDownloading());
  JWAnimationView::animationWithMessage(std::string("已加入缓存"), *reader->view(), false, true, 1.0);
  ASSERT_TRUE(JWAnimationView::current());
  ui::View::animate(5, [&] { reader->ring().current()->setAlpha(0.5); });
  runFor(0.1);
  ASSERT_TRUE(ui::animationsRunning());

  auto holder = std::make_shared<Holder>();
  holder->window = ui().window();
  holder->root = root;
  ui::Application::shared().setDelegate(holder);
  std::weak_ptr<ui::ApplicationDelegate> weakHolder = holder;
  std::weak_ptr<XRReadingViewController> weakReader = reader;
  std::weak_ptr<JWAnimationView> weakToast = JWAnimationView::current();
  holder.reset();
  reader.reset();
  nav.reset();
  root.reset();

  host::endProgram();
  EXPECT_TRUE(weakReader.expired()) << "the reading screen outlives the program's end";
  EXPECT_TRUE(weakHolder.expired()) << "the application's delegate outlives the program's end";
  EXPECT_TRUE(weakToast.expired()) << "the toast outlives the program's end";
  EXPECT_FALSE(ui::Window::keyWindow());
}

}  // namespace
