#pragma once
// The store's routes of the maker's "t/" API in the stand-in, over the generated catalogue
// (standin/Catalogue.h); covers and list rows carry absolute addresses on this server:
//   GET /t/zs_rankings/gender/        {"ok": true, "male": [rank], "female": [rank]}
//   GET /t/zs_ranking/<rank id>       {"ok": true, "ranking": {"_id", "title", "tag", "updated",
//                                     "books": [ZS row]}}; {"ok": false} for an unknown id
//   GET /t/categorys?type=0           [{"name", "subcate"}]
//   GET /t/search/?q=&type=&p=&psize= {"results": [book], "next": page + 1 while more remain};
//                                     q a sub-category name lists that category, else books
//                                     whose title or author contains q
//   GET /t/search_hot_word/           [text]
//   GET /t/book_suggest/?q=&type=     up to 10 titles and authors containing q
//   GET /t/suggest_books/<id>         {"status": false, "detail": [3 books of the same category]}
//   GET /t/follow_book/<id>           {"ok": true}
//   GET /t/cache_img/?url=<address>   the drawn cover the address names; 404 otherwise
//   GET /store/covers/<n>.png         the drawn cover of book n
// The book pages, source sites and chapters of the catalogue are served by the maker routes
// (standin/MakerRoutes.h), which take the catalogue's books as their own.
#include "standin/StandinServer.h"

namespace standin {

void installStoreRoutes(StandinServer& server);

}  // namespace standin
