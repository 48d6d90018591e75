// The requests and records of the older stores: the maker's rankings and follow report, the
// older catalogue, the YS search, the ZS store interface with its ETag store, and the ZS
// ranking holder.
#include <filesystem>

#include "Drawer/Stores/Records/OLWebBanner.h"
#include "Drawer/Stores/Records/VQBookList.h"
#include "Drawer/Stores/Records/YSBookSearchList.h"
#include "Drawer/Stores/Records/ZSBookList.h"
#include "Drawer/Stores/Requests/CatalogueRequests.h"
#include "Drawer/Stores/Requests/MakerRankRequests.h"
#include "Drawer/Stores/Requests/YSSearchRequests.h"
#include "Drawer/Stores/Requests/ZSRankListManage.h"
#include "Drawer/Stores/Requests/ZSRequestETagManage.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "Store/StoreRequests.h"
#include "Store/Records/VQBook.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "src/Drawer/Stores/StoresTestSupport.h"

using nlohmann::json;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// Store-request tests against the test server. run() keeps the last request and whether it
// completed in `last`.
class StoreRequests : public storestest::DrawerStoreTest {
 protected:
  // Runs the request and checks the stand-in saw exactly `params` beside the common arguments
  // (or, with `common` false, nothing else at all).
  void expectSent(const std::shared_ptr<JWRequest>& request, const std::string& path, const Params& params,
                  bool common = true) {
    SCOPED_TRACE(path);
    // Clears the log, so only() can insist on exactly one hit at this path.
    server.clearJournal();
    ASSERT_TRUE(request);
    ASSERT_TRUE(run(request));
    EXPECT_TRUE(last.completed);
    auto hit = only(path);
    EXPECT_EQ(hit.method, "GET");
    // Checks each expected argument by key. A missing argument shows as nullopt and fails with the
    // key in the message.
    for (const auto& [key, value] : params) EXPECT_EQ(hit.param(key), std::optional<std::string>(value)) << key;
    if (common) {
      EXPECT_EQ(hit.param("appid"), std::optional<std::string>("nokaru_rd1"));
      // The maker's requests add eight common arguments, appid among them. /t/rank_type/ with
      // book_type therefore reaches 9.
      EXPECT_EQ(hit.params.size(), params.size() + 8);
    } else {
      // With common false the request must carry exactly the given arguments, and no format
      // argument.
      EXPECT_EQ(hit.params.size(), params.size());
      EXPECT_EQ(hit.param("format"), std::nullopt);
    }
  }
};

TEST_F(StoreRequests, MakerRankingRequestsAndTheFollowReportSendTheirPathsAndArguments) {
  expectSent(VQOLRankListRequest::create(0), "/t/rank_type/", {{"book_type", "0"}});
  // The rank-type answer lists two types, the first with id "hot".
  auto types = std::static_pointer_cast<VQOLRankListRequest>(last.request)->rankList();
  ASSERT_TRUE(types);
  ASSERT_EQ(types->size(), 2u);
  EXPECT_EQ((*types)[0]->rankId(), "hot");
  EXPECT_EQ((*types)[0]->title(), "人气榜");

  expectSent(VQOLZSRankRequest::create(), "/t/zs_rankings/", {});
  auto books = VQOLRankBookListRequest::create("hot", 0);
  books->setPage(2);
  // setPage changes the page argument; the page size is fixed at 30.
  expectSent(books, "/t/book_rank/", {{"page", "2"}, {"psize", "30"}, {"rank_type", "hot"}, {"book_type", "0"}});
  EXPECT_EQ(books->page(), 2);
  EXPECT_EQ(books->pSize(), 30);

  // The bare id: every prefix up to the last "vq_" is cut; no trailing "/".
  for (const std::string id : {"vq_123", "vq_vq_123", "123"}) {
    SCOPED_TRACE(id);
    auto follow = VQOLAnalysisBookFollowRequest::create(id);
    // Each id form reduces to the same bare "123" path on the maker's host.
    EXPECT_EQ(follow->urlString(), ToolUtility::vaquelHostURL() + "/t/follow_book/123");
    expectSent(follow, "/t/follow_book/123", {});
  }
}

TEST_F(StoreRequests, OlderCatalogueRequestsAndTheirPages) {
  // The arguments are page 2, size 30 and sort 10, plus ext=all.
  expectSent(VQBookListRequest::create(2, 30, 10), "/api/books/",
             {{"page", "2"}, {"psize", "30"}, {"ext", "all"}, {"sort", "10"}});
  auto page = std::static_pointer_cast<VQBookListRequest>(last.request)->bookList();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->result().size(), 30u);
  EXPECT_TRUE(page->next() && page->previous());
  // With only a page given, no size argument is sent and sort defaults to "0".
  expectSent(VQBookListRequest::create(1), "/api/books/", {{"page", "1"}, {"ext", "all"}, {"sort", "0"}});
  auto list = VQBookListRequest::create(1);
  list->setPageIndex(4);  // stored only
  list->setPageSize(15);  // a separate "pSize"
  // Even after setPageIndex(4), the arguments still carry the page given at creation.
  EXPECT_EQ(list->getArguments().at("page"), "1");
  EXPECT_EQ(list->getArguments().at("pSize"), "15");

  expectSent(VQBookCategorysRequest::create(), "/api/categorys/", {});
  auto categories = std::static_pointer_cast<VQBookCategorysRequest>(last.request)->categoryList();
  ASSERT_TRUE(categories);
  ASSERT_FALSE(categories->result().empty());
  EXPECT_EQ(categories->result()[0]->categoryName(), "玄幻");

  expectSent(VQBookCategoryBookListRequest::create(12), "/api/categorys/12", {{"ext", "all"}});
  // Blanks and Chinese travel unchanged (the request layer encodes them).
  expectSent(VQBookSearchRequest::create("星河 旧梦"), "/api/books/search", {{"q", "星河 旧梦"}});
  auto found = std::static_pointer_cast<VQBookSearchRequest>(last.request)->bookList();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->result().size(), 0u);
}

// Each record reads only values of the expected JSON kind and skips or zeroes the rest.
TEST_F(StoreRequests, CatalogueRecordsTakeOnlyValuesOfTheirKind) {
  auto empty = JWBaseDataObject::withDictionary<VQBookList>(
      json::parse(R"({"count": 0, "next": null, "previous": null, "results": []})"));
  EXPECT_EQ(empty->count(), 0);
  EXPECT_FALSE(empty->next() || empty->previous());
  EXPECT_TRUE(empty->result().empty());

  auto mixed = JWBaseDataObject::withDictionary<VQBookList>(
      json::parse(R"({"count": "7", "next": 3, "results": [{"id": 1, "name": "甲"}, 5, {"id": 2, "name": "乙"}]})"));
  // A string "7" for count reads as 0, and a number for next reads as absent.
  EXPECT_EQ(mixed->count(), 0);
  EXPECT_FALSE(mixed->next());
  // The bare 5 in results is skipped, so two books remain and "乙" is the second.
  ASSERT_EQ(mixed->result().size(), 2u);
  EXPECT_EQ(mixed->result()[1]->bookName(), "乙");
  // The record writes its books back out under "result", not "results".
  EXPECT_EQ(mixed->proxyForJson()->at("result").size(), 2u);

  auto category =
      JWBaseDataObject::withDictionary<VQCategory>(json::parse(R"({"id": 12, "name": "武侠", "book_count": 30})"));
  EXPECT_EQ(category->categoryID(), 12);
  EXPECT_EQ(category->categoryName(), "武侠");
  EXPECT_FALSE(category->categoryCreateTime());
  EXPECT_EQ(category->categoryBookCount(), 30);

  auto list = JWBaseDataObject::withDictionary<ZSBookList>(json::parse(R"({"_id": "x1", "title": 3, "cover": "/c"})"));
  // The numeric title is written back as an empty string; keys come out in sorted order.
  EXPECT_EQ(list->proxyForJson()->dump(), R"({"_id":"x1","cover":"/c","title":""})");
  auto banner = JWBaseDataObject::withDictionary<OLWebBanner>(json::parse(R"({"ip4": 1, "ip5": "yes"})"));
  // The test pins the flag reading: 1 reads as shown, while the string "yes" does not.
  EXPECT_TRUE(banner->ip4Show());
  EXPECT_FALSE(banner->ip5Show());
}

// The YS search sends exactly its eight arguments, with none of the maker's common ones.
TEST_F(StoreRequests, YSSearchSendsExactlyItsEightArgumentsAndReadsItsPage) {
  expectSent(
      YSSearchRequest::create("雾", 3, "e-1"), "/ysvc/ta/searchAjax.m",
      {{"esid", "e-1"}, {"q", "雾"}, {"f", "0"}, {"attb", "0"}, {"tp", "500"}, {"tpg", "3"}, {"sty", "1"}, {"s", "0"}},
      false);
  expectSent(
      YSSearchRequest::create("雾", 1, ""), "/ysvc/ta/searchAjax.m",
      {{"esid", ""}, {"q", "雾"}, {"f", "0"}, {"attb", "0"}, {"tp", "500"}, {"tpg", "1"}, {"sty", "1"}, {"s", "0"}},
      false);
  auto page = std::static_pointer_cast<YSSearchRequest>(last.request)->searchList();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->total(), 1);
  EXPECT_EQ(page->totalPage(), 1);
  // The answer carries an esid, which later requests can pass back.
  EXPECT_FALSE(page->esid().empty());
  ASSERT_EQ(page->bookList().size(), 1u);
  EXPECT_EQ(page->bookList()[0]->bookName(), "雾港来信");

  // No esid held: the argument still travels, empty.
  expectSent(YSSearchSuggestRequest::create("雾", ""), "/ysvc/ta/tsAjax.m", {{"esid", ""}, {"k", "雾"}}, false);
  EXPECT_EQ(std::static_pointer_cast<YSSearchSuggestRequest>(last.request)->suggestions(),
            std::vector<std::string>{"雾港来信"});

  auto list = JWBaseDataObject::withDictionary<YSBookSearchList>(json::parse(
      R"({"total": 25, "page": 1, "totalPage": 3, "esid": "abc", "searchResultBos": [{"nid": 1}, 2, {"nid": 3}]})"));
  EXPECT_EQ(list->total(), 25);
  EXPECT_EQ(list->esid(), "abc");
  EXPECT_EQ(list->bookList().size(), 2u);
  // An empty object reads as a list with no books, not a failure.
  EXPECT_TRUE(JWBaseDataObject::withDictionary<YSBookSearchList>(json::object())->bookList().empty());
}

// The ZS requests send only their own arguments.
TEST_F(StoreRequests, ZSStoreRequestsSendTheirPathsAndArguments) {
  const std::string rank = "54d42d92321052167dfb75e3";
  expectSent(ZSRankListRequest::create(), "/zsvcbook/api/ranking/gender", {}, false);
  expectSent(ZSBookRankRequest::create(rank), "/zsvcbook/api/ranking/" + rank, {{"start", "0"}, {"limit", "100"}},
             false);
  expectSent(ZSCategoryRequest::create(), "/zsvcbook/api/cats", {}, false);
  expectSent(ZSCategoryRequest::createWithCategoryType(2), "/zsvcbook/api/cats", {{"gender", "female"}}, false);
  expectSent(ZSBookCategoryRequest::create("武侠", 0), "/zsvcbook/api/book/by-cat",
             {{"cat", "武侠"}, {"start", "0"}, {"limit", "50"}}, false);
  expectSent(ZSBookSearchRequest::create("星河"), "/zsvcbook/api/book/fuzzy-search",
             {{"query", "星河"}, {"start", "0"}, {"limit", "100"}}, false);
  expectSent(ZSBookListRequest::create(1), "/zsvcbook/api/book-list", {{"sort", "created"}, {"duration", "all"}},
             false);
  // Sort 1 asks for the newest lists of all time; sort 0 and 2 both ask for the most collected of
  // the last seven days.
  for (int sort : {0, 2})
    expectSent(ZSBookListRequest::create(sort), "/zsvcbook/api/book-list",
               {{"sort", "collectorCount"}, {"duration", "last-seven-days"}}, false);
  expectSent(ZSBookListDetailRequest::create("l1"), "/zsvcbook/api/book-list/l1", {}, false);
  expectSent(ZSBookDetailRequest::create("5c00000000000000000c3501"), "/zsvcbook/api/book/5c00000000000000000c3501", {},
             false);

  // A negative start, an empty ranking id or an empty query makes create return null.
  EXPECT_FALSE(ZSBookCategoryRequest::create("武侠", -1));
  EXPECT_FALSE(ZSBookRankRequest::create(""));
  EXPECT_FALSE(ZSBookSearchRequest::create(""));
  // Without a gender type, or with type 3, the ETag key is "(null)_tag"; type 1 gives "male_tag".
  EXPECT_EQ(ZSCategoryRequest::create()->getEtagKey(), "(null)_tag");
  EXPECT_EQ(ZSCategoryRequest::createWithCategoryType(1)->getEtagKey(), "male_tag");
  EXPECT_EQ(ZSCategoryRequest::createWithCategoryType(3)->getEtagKey(), "(null)_tag");
}

TEST_F(StoreRequests, ETagFileIsMadeOnFirstUseRewrittenOnlyOnChangeAndAnUnreadableOneIsSetAside) {
  namespace fs = std::filesystem;
  const fs::path file = ZSRequestETagManage::etagFilePath();
  // The folder does not exist yet: the store makes it.
  ASSERT_FALSE(fs::exists(file.parent_path()));
  // The first shareManage creates the folder, writes "{}" to the ETag file and makes the body
  // folder.
  auto& store = ZSRequestETagManage::shareManage();
  EXPECT_EQ(base::readFile(file), std::optional<std::string>("{}"));
  EXPECT_TRUE(fs::is_directory(ZSRequestETagManage::bodyFolder()));

  store.setTag("W/\"1\"", "ranking");
  EXPECT_EQ(base::readFile(file), std::optional<std::string>(R"({"ranking":"W/\"1\""})"));
  // An equal ETag leaves the file as it stands (here: written by hand, with blanks).
  base::writeFile(file, R"({ "ranking": "W/\"1\"" })");
  store.setTag("W/\"1\"", "ranking");
  EXPECT_EQ(base::readFile(file), std::optional<std::string>(R"({ "ranking": "W/\"1\"" })"));
  store.setTag("W/\"2\"", "(null)_tag");
  // A new key rewrites the file. It is compared as parsed JSON because the hand-written spacing is
  // gone.
  EXPECT_EQ(json::parse(*base::readFile(file)), json({{"ranking", "W/\"1\""}, {"(null)_tag", "W/\"2\""}}));

  // An unreadable file counts as empty and is kept aside; the store works on.
  ZSRequestETagManage::destroy();
  base::writeFile(file, "not json");
  // Reading the broken file must log an error mentioning "etag".
  expectErrorLog("etag");
  auto& again = ZSRequestETagManage::shareManage();
  EXPECT_FALSE(again.getTagWithRequestId("ranking"));
  again.setTag("W/\"3\"", "ranking");
  EXPECT_EQ(again.getTagWithRequestId("ranking"), std::optional<std::string>("W/\"3\""));
  bool setAside = false;
  // The broken file is moved to a name beginning "etag.broken" in the same folder.
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    setAside |= entry.path().filename().string().rfind("etag.broken", 0) == 0;
  EXPECT_TRUE(setAside);
}

TEST_F(StoreRequests, ANotModifiedAnswerReadsTheBodyKeptForItsKey) {
  // Each send uses a fresh request on the ETag road and a cleared log, so only() sees just that
  // request.
  auto send = [&] {
    auto request = ZSCategoryRequest::create();
    request->prepareETag();
    server.clearJournal();
    EXPECT_TRUE(run(request));
    return request;
  };
  // Nothing kept: no "If-None-Match", not even the built-in default.
  auto first = send();
  EXPECT_EQ(only("/zsvcbook/api/cats").header("If-None-Match"), std::nullopt);
  auto groups = first->genderGroups();
  ASSERT_TRUE(groups && !(*groups)[0].names.empty());
  // rememberAnswer keeps this body and ETag under the request's key; the next request then finds
  // the ETag.
  first->rememberAnswer();
  ASSERT_TRUE(first->noneMatch());

  auto second = send();
  EXPECT_EQ(only("/zsvcbook/api/cats").header("If-None-Match"), first->noneMatch());
  EXPECT_TRUE(last.completed);
  // The 304 has an empty body, yet the groups below come out equal, read from the body kept for
  // this key.
  EXPECT_TRUE(second->receiveData().empty());  // 304
  auto kept = second->genderGroups();
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), groups->size());
  for (size_t i = 0; i < kept->size(); ++i) EXPECT_EQ((*kept)[i].names, (*groups)[i].names);

  // An empty answer to a request sent without the ETag road reads nothing, nor does one whose
  // key has no body kept.
  auto plain = ZSCategoryRequest::create();
  // Without prepareETag, an empty answer reads nothing.
  EXPECT_FALSE(plain->genderGroups());
  auto other = ZSRankListRequest::create();
  // The gender-ranking key has no kept body, so this request reads nothing.
  other->prepareETag();
  EXPECT_FALSE(other->rankGroups());
}

TEST_F(StoreRequests, RankingHolderSortsRankingsAndRetriesABadAnswerThreeTimesAtMost) {
  auto titled = [](const std::string& t) {
    ZSRank r;
    r.setTitle(t);
    return r;
  };
  EXPECT_TRUE(ZSRankListManage::isHotRank(titled("追书最热榜")));
  EXPECT_FALSE(ZSRankListManage::isHotRank(titled("追书留存率榜")));
  EXPECT_TRUE(ZSRankListManage::isKeepRank(titled("追书留存率榜")));

  // The holder loads the gender rankings on first use; wait for that answer.
  auto& holder = ZSRankListManage::shareManger();
  ASSERT_TRUE(waitFor([&] { return !holder.rankArray().empty(); }));
  ASSERT_TRUE(holder.getHotRank());
  EXPECT_EQ(holder.getHotRank()->title(), "追书口碑榜");  // the last hot one wins
  ASSERT_TRUE(holder.keepRank());
  EXPECT_EQ(holder.keepRank()->title(), "女频留存率榜");
  // The test server's gender answer yields eight rankings in all.
  EXPECT_EQ(holder.rankArray().size(), 8u);

  // From here every gender answer is bad, so each try fails and schedules the next.
  server.setJson("/zsvcbook/api/ranking/gender", R"({"ok": false})");
  server.clearJournal();
  holder.beginGetRanking();
  // Each bad answer schedules one more try, after 2, 4 and 8 s.
  int k = 0;
  // Each pause doubles: 2, 4, 8 s. Running past each pause must bring exactly one more hit.
  for (double pause : {2.0, 4.0, 8.0}) {
    ++k;
    ASSERT_TRUE(waitFor([&] { return holder.retryCount() == k; })) << pause;
    EXPECT_EQ(holder.lastRetryDelay(), pause);
    const int before = server.hits("/zsvcbook/api/ranking/gender");
    runFor(pause + 0.1);
    ASSERT_TRUE(waitFor([&] { return server.hits("/zsvcbook/api/ranking/gender") == before + 1; })) << pause;
  }
  // A minute later no further try has been sent: one first try plus kMaxRetries retries.
  runFor(60);
  runUntilIdle();
  EXPECT_EQ(server.hits("/zsvcbook/api/ranking/gender"), 1 + ZSRankListManage::kMaxRetries);
}

}  // namespace
