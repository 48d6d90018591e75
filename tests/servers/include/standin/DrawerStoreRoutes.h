#pragma once
// The routes of the drawer edition's older stores in the stand-in, over the generated store
// catalogue (standin/Catalogue.h) and the YS books (<catalogue>/ys/books.json):
// the maker's "t/" API (same host):
//   GET /t/rank_type/?book_type=    [{"rank_id", "rank_name"}] (type 0; [] for other types)
//   GET /t/book_rank/?page=&psize=&rank_type=&book_type=
//                                   {"results": [book], "next": page + 1 while more remain};
//                                   the rank types "hot" and "new"; {"results": []} otherwise
//   GET /t/zs_rankings/             {"ok": true, "rankings": [rank]} (both groups)
// the maker's older catalogue ("api/", same host), rows {"id", "name", "pub_time", "intro",
// "cover_url", "author_name"}, pages {"count", "next", "previous", "results"}:
//   GET /api/books/?page=&psize=&ext=&sort=   20 books a page unless "psize" says otherwise
//   GET /api/categorys/             the sub-categories {"id" (from 1), "name", "gmt_create",
//                                   "book_count"}
//   GET /api/categorys/<id>         the books of a category
//   GET /api/books/search?q=        books whose title or author holds q
// the ZS service's store interface under <zs prefix>/api (ZS rows {"_id" (the book's ZS id),
// "title", "author", "shortIntro", "cover" (a path on this server)}); every answer carries
// "ETag: W/"<size>-<hash>"" and a request whose "If-None-Match" equals it gets 304 with an
// empty body:
//   GET ranking/gender              {"ok": true, "male", "female", "rankings" (both groups)}
//   GET ranking/<id>                {"ok": true, "ranking": {"_id", "title", "tag", "updated",
//                                   "books"}}; {"ok": false} for an unknown id
//   GET cats                        {"male": [{"name"}], "female": [{"name"}]}
//   GET book/by-cat?cat=&start=&limit=        {"books": [row]} of a sub-category
//   GET book/fuzzy-search?query=&start=&limit= {"books": [row]} by title or author
//   GET book/<ZS id of a catalogue book>       the book page ("longIntro", "isSerial",
//                                   "lastChapter", "updated")
//   GET book-list?sort=&duration=   {"ok": true, "bookLists": [{"_id", "title", "cover"}]}
//   GET book-list/<id>              {"ok": true, "bookList": {"_id", "title", "books"}}
// the YS service under <ys prefix>:
//   GET ta/searchAjax.m?esid=&q=&f=&attb=&tp=&tpg=&sty=&s=
//                                   {"total", "page", "totalPage", "esid", "searchResultBos":
//                                   [book]} of the books whose name or author holds q, 10 a page
//   GET ta/tsAjax.m?esid=&k=        [names and authors holding k]
// Install these before the ZS routes (standin/ZsRoutes.h), whose book page answers only the
// books of its own file.
#include <string>

#include "standin/StandinServer.h"

namespace standin {

void installDrawerStoreRoutes(StandinServer& server, const std::string& zsPrefix = "/zsvcbook",
                              const std::string& ysPrefix = "/ysvc");

}  // namespace standin
