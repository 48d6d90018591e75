#include "base/Shared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Instance {
  std::function<void()> atEnd;
  ~Instance() {
    if (atEnd) atEnd();
  }
};

// Defined in this order on purpose: the process destroys the later definition first, so an
// instance kept in `gEarlier` that reaches `gLater` as it ends would find that slot gone.
base::SharedSlot<Instance> gEarlier;
base::SharedSlot<Instance> gLater;

TEST(SharedInstances, AtExitTheyEndNewestFirstWhileEverySlotStands) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gLater.get([] {
          auto later = std::make_shared<Instance>();
          later->atEnd = [] { std::fprintf(stderr, "later ended\n"); };
          return later;
        });
        gEarlier.get([] {
          auto earlier = std::make_shared<Instance>();
          earlier->atEnd = [] {
            std::fprintf(stderr, "earlier ended, later %s\n", gLater.peek() ? "still there" : "gone");
          };
          return earlier;
        });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "earlier ended, later still there\nlater ended");
}

// A list kept in a function's static and emptied by the reset, as the platform's registries are.
int gEntriesEnded = 0;
struct Entry {
  ~Entry() {
    if (++gEntriesEnded > 1) std::abort();  // ended twice: the list was emptied after it was gone
    std::fprintf(stderr, "entry ended\n");
  }
};
std::vector<std::unique_ptr<Entry>>& registry() {
  static std::vector<std::unique_ptr<Entry>> list;
  base::registerSharedReset(&list, [] { list.clear(); });
  return list;
}

TEST(SharedInstances, AtExitAListMadeAfterTheFirstSlotIsEmptiedBeforeItIsDestroyed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gLater.get([] { return std::make_shared<Instance>(); });
        registry().push_back(std::make_unique<Entry>());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "entry ended");
}

TEST(SharedInstances, ResetEndsThemNewestFirstAndForgetsThem) {
  std::string order;
  gLater.get([&] {
    auto later = std::make_shared<Instance>();
    later->atEnd = [&] { order += "later "; };
    return later;
  });
  gEarlier.get([&] {
    auto earlier = std::make_shared<Instance>();
    earlier->atEnd = [&] { order += gLater.peek() ? "earlier(later there) " : "earlier(later gone) "; };
    return earlier;
  });
  base::resetSharedInstances();
  EXPECT_EQ(order, "earlier(later there) later ");
  EXPECT_FALSE(gEarlier.peek());
  EXPECT_FALSE(gLater.peek());
}

}  // namespace
