// Answers the drawer edition's older stores read: the ZS ranking list by gender with its brand
// names, a ZS ranking's books, the ZS and the maker's category groups, the maker's older
// catalogue pages, the rankings of the TB store and its book pages, the ZS store's book lists
// and pages, and the YS search and suggestions.
#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/Requests/CatalogueRequests.h"
#include "Drawer/Stores/Requests/MakerRankRequests.h"
#include "Drawer/Stores/Requests/YSSearchRequests.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(fuzz::text(data, size));

  auto gender = ZSRankListRequest::create();
  gender->setReceiveData(body);
  if (auto groups = gender->rankGroups())
    for (const auto& section : OLBookStoreRankListViewController::sectionsOf(*groups))
      for (const auto& rank : section) rank->proxyForJson();
  auto ranking = ZSBookRankRequest::create("r1");
  ranking->setReceiveData(body);
  if (auto rank = ranking->ranking()) rank->proxyForJson();
  auto cats = ZSCategoryRequest::create();
  cats->setReceiveData(body);
  cats->genderGroups();
  auto makerCats = VQOLCategoryRequest::create(0);
  makerCats->setReceiveData(body);
  makerCats->groups();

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
