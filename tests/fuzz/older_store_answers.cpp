// Answers the drawer edition's older stores read: the relayed ranking list by gender with its
// brand names, a relayed ranking's books, the maker's older catalogue pages, the rankings of
// the TB store, and the YS search and suggestions.
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"
#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/Requests/CatalogueRequests.h"
#include "Drawer/Stores/Requests/MakerRankRequests.h"
#include "Drawer/Stores/Requests/YSSearchRequests.h"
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
  for (const auto& rank : ranks->rankList()) rank->proxyForJson();

  auto search = YSSearchRequest::create("雾", 1, "");
  search->setReceiveData(body);
  if (auto page = search->searchList()) page->proxyForJson();
  auto suggest = YSSearchSuggestRequest::create("雾", "");
  suggest->setReceiveData(body);
  suggest->suggestions();
  return 0;
}
