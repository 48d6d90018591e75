// Answers the drawer edition's older stores read: the relayed ranking list by gender with its
// brand names, a relayed ranking's books, the maker's older catalogue pages, the rankings of
// the TB store and its book pages, the ZS store's book lists and pages, and the YS search and
// suggestions.
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"
#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/Requests/CatalogueRequests.h"
#include "Drawer/Stores/Requests/MakerRankRequests.h"
#include "Drawer/Stores/Requests/YSSearchRequests.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(fuzz::text(data, size));

  auto gender = JWRequest::create("http://maker.example/t/zs_rankings/gender/");
  gender->setReceiveData(body);
  if (auto sections = OLBookStoreRankListViewController::sectionsOf(gender->parseResult()))
    for (const auto& section : *sections)
      for (const auto& rank : section) rank->proxyForJson();
  olRankingBooksOf(gender->parseResult());

  auto books = VQBookListRequest::create(1, 30, 10);
  books->setReceiveData(body);
  if (auto page = books->bookList()) page->proxyForJson();
  auto categories = VQBookCategorysRequest::create();
  categories->setReceiveData(body);
  if (auto page = categories->categoryList()) page->proxyForJson();

  auto ranks = VQOLRankListRequest::create(10);
  ranks->setReceiveData(body);
  if (auto list = ranks->rankList())
    for (const auto& rank : *list) rank->proxyForJson();
  auto rankBooks = VQOLRankBookListRequest::create("hot", 10);
  rankBooks->setReceiveData(body);
  if (auto list = rankBooks->books())
    for (const auto& book : *list) FUZZ_CHECK(book != nullptr);
  rankBooks->hasNext();

  auto zsSearch = ZSBookSearchRequest::create("雾");
  zsSearch->setReceiveData(body);
  if (auto list = zsSearch->books())
    for (const auto& book : *list) book->proxyForJson();
  auto zsCategory = ZSBookCategoryRequest::create("玄幻", 0);
  zsCategory->setReceiveData(body);
  zsCategory->books();
  auto zsPage = ZSBookDetailRequest::create("book-1");
  zsPage->setReceiveData(body);
  if (auto page = zsPage->detail()) page->proxyForJson();

  auto search = YSSearchRequest::create("雾", 1, "");
  search->setReceiveData(body);
  if (auto page = search->searchList()) page->proxyForJson();
  auto suggest = YSSearchSuggestRequest::create("雾", "");
  suggest->setReceiveData(body);
  suggest->suggestions();
  return 0;
}
