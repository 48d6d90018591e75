#pragma once
// The online sources' stand-in with the YS service's routes as well, the YS host pointed at
// it, the YS parser registered, and helpers for YS books of the stand-in's catalogue.
#include <atomic>
#include <memory>
#include <string>

#include <base/Notifications.h>
#include <base/Settings.h>
#include <standin/YsRoutes.h>

#include "OnlineSources/Records/YSBookChapterList.h"
#include "OnlineSources/Records/YSBookText.h"
#include "OnlineSources/YSOnlineParser.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "src/OnlineSources/OnlineTestSupport.h"
#include "Utilites/NotificationNames.h"

namespace ystest {

// The catalogue's books.
constexpr uint64_t kFogNid = 7001;   // 3 chapters with HTML in their texts and addresses
constexpr uint64_t kLongNid = 7100;  // 100 chapters "第{n}章"; chapter 63 has no text
constexpr uint64_t kGapNid = 7200;   // chapters numbered 1, 2, 5, 6 without addresses
constexpr const char* kShowPath = "/ysvc/ta/showAjax.m";
constexpr const char* kListPath = "/ysvc/ta/listAjax.m";

class YSTest : public onlinetest::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    standin::installYsRoutes(server, "/ysvc");
    base::Settings::set("ys_host_base", server.url("/ysvc/"));
    JWOnlineBookParser::setYSParser([] { return YSOnlineParser::onlineParser(); });
    JWOnlineBookParser::setYSDestroy([] { YSOnlineParser::destroy(); });
  }

  // A YS book record as the library keeps it.
  static std::shared_ptr<XRBook> ysBook(uint64_t nid, int64_t chapterCount, uint64_t gid = 302) {
    auto book = std::make_shared<XRBook>();
    book->setBookName("书 " + std::to_string(nid));
    book->setIsOnlineBook(true);
    book->setNid(nid);
    book->setGid(gid);
    book->setChapterCount(chapterCount);
    return book;
  }
  // Stores a list of `count` chapters numbered 1..count named and addressed as the long book's.
  static void storeLongList(int64_t count, uint64_t nid = kLongNid) {
    YSBookChapterList list;
    list.setCurrentPage(1);
    for (int64_t n = 1; n <= count; ++n) {
      auto c = std::make_shared<YSBookChapterDetail>();
      c->setChapterName("第" + std::to_string(n) + "章");
      c->setChapterUrl("http://changjuan.example.com/7100/" + std::to_string(n) + ".html");
      c->setSort(n);
      list.chapterList().push_back(c);
    }
    JWBookManager::manager().saveOnlineBookChapterListWithNid(list, static_cast<int64_t>(nid));
  }
  static bool isStored(int64_t sort, uint64_t nid = kLongNid) {
    return JWBookManager::manager().getOnlineBookTextInSort(sort, static_cast<int64_t>(nid)) != nullptr;
  }
  // The chapter numbers asked for ("st") since the journal was last cleared, in order.
  std::vector<int64_t> askedSorts() const {
    std::vector<int64_t> out;
    for (const auto& e : server.journalFor(kShowPath))
      if (auto st = e.param("st")) out.push_back(std::stoll(*st));
    return out;
  }

  // Counts the parser's two notifications.
  struct NotiCounter {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    base::Observation a, b;
    NotiCounter() {
      a = base::NotificationCenter::defaultCenter().addObserver(notify::kYSDownloadingChapter, nullptr,
                                                                [this](const base::Notification&) { ++started; });
      b = base::NotificationCenter::defaultCenter().addObserver(notify::kYSDownloadingFinished, nullptr,
                                                                [this](const base::Notification&) { ++finished; });
    }
  };
};

}  // namespace ystest
