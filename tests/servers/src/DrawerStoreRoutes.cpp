/*
 * Serves three store APIs from the generated catalogue in Catalogue.cpp. The maker service gets
 * rankings, catalogue pages and categories. The ZS service gets rankings, categories, book lists,
 * book pages and covers under zsPrefix. The YS service gets search and suggestions under ysPrefix,
 * read from ys/books.json. Books are passed around as their index in storeCatalogue().books, and
 * the row helpers turn a book into each service's shape. ZS answers carry a weak ETag and turn
 * into 304 when the client sends that tag back.
 */
#include "standin/DrawerStoreRoutes.h"

#include <algorithm>

#include <base/Hash.h>

#include "standin/Catalogue.h"
#include "standin/RouteSupport.h"

namespace standin {
namespace {
using nlohmann::json;

const std::vector<std::pair<std::string, std::string>> kRankTypes = {{"hot", "人气榜"}, {"new", "新书榜"}};

// A row of the older catalogue.
json catalogueRow(const json& book, const std::string& host) {
  // Every row gets the same publication date. The cover is made absolute by prefixing the
  // request's host.
  return json{{"id", book["_id"]},
              {"name", book["title"]},
              {"pub_time", "2015-03-01"},
              {"intro", book["shortIntro"]},
              {"cover_url", host + book["cover"].get<std::string>()},
              {"author_name", book["author"]}};
}

// A row of the ZS service's lists, named by the book's ZS id.
json zsRow(const json& book) {
  // The cover stays a relative path; the cover route below serves it under zsPrefix + "/img".
  return json{{"_id", book["zs_alias"]},
              {"title", book["title"]},
              {"author", book["author"]},
              {"shortIntro", book["shortIntro"]},
              {"cover", book["cover"]}};
}

// Copies every store field except the three the maker service does not show, and makes the cover
// absolute.
json makerRow(const json& book, const std::string& host) {
  json row = book;
  row.erase("zs_alias");
  row.erase("longIntro");
  row.erase("booksites");
  row["cover"] = host + book["cover"].get<std::string>();
  return row;
}

// Matches substrings of the UTF-8 bytes of title or author, in catalogue order. An empty query
// matches nothing rather than everything.
std::vector<size_t> booksMatching(const std::string& q) {
  std::vector<size_t> found;
  const auto& c = storeCatalogue();
  for (size_t i = 0; i < c.books.size() && !q.empty(); ++i) {
    const json& b = c.books[i];
    if (b["title"].get<std::string>().find(q) != std::string::npos ||
        b["author"].get<std::string>().find(q) != std::string::npos)
      found.push_back(i);
  }
  return found;
}

// Matches the sub-category name exactly; each name appears only once in the table.
std::vector<size_t> booksOfCategory(const std::string& name) {
  std::vector<size_t> found;
  const auto& c = storeCatalogue();
  for (size_t i = 0; i < c.books.size(); ++i)
    if (c.books[i]["category"] == name) found.push_back(i);
  return found;
}

// The sub-categories in order, with their 1-based ids.
std::vector<std::string> subCategories() {
  // For example, id 1 is "玄幻" and id 8 is "古代言情", the first sub-category after the seven male
  // ones.
  std::vector<std::string> out;
  for (const auto& top : storeCatalogue().categories)
    for (const auto& sub : top["subcate"]) out.push_back(sub.get<std::string>());
  return out;
}

// page is 1-based, and callers clamp psize to at least 1. With 360 books and psize 20, page 18
// holds positions 340 to 359 and has no "next", since 18*20 is not below 360. Links carry only the
// page number, and a page past the end has no results but still links to the previous page.
json cataloguePage(const std::vector<size_t>& found, int64_t page, int64_t psize, const std::string& host,
                   const std::string& path) {
  json results = json::array();
  const auto from = static_cast<size_t>((page - 1) * psize);
  for (size_t k = from; k < found.size() && k < from + static_cast<size_t>(psize); ++k)
    results.push_back(catalogueRow(storeCatalogue().books[found[k]], host));
  json answer = {{"count", found.size()}, {"next", nullptr}, {"previous", nullptr}, {"results", results}};
  if (static_cast<size_t>(page * psize) < found.size())
    answer["next"] = host + path + "?page=" + std::to_string(page + 1);
  if (page > 1) answer["previous"] = host + path + "?page=" + std::to_string(page - 1);
  return answer;
}

// Answers a ZS value with its ETag, or 304 when the client holds that ETag already.
void answerWithETag(const net::ServerRequest& req, net::ServerResponse& res, const json& value) {
  const std::string body = value.dump();
  // The tag changes whenever the body's size or hash changes. It is sent on a 304 answer as well.
  const std::string etag = "W/\"" + std::to_string(body.size()) + "-" + base::hashString(body) + "\"";
  res.headers.emplace_back("ETag", etag);
  // The header must equal the tag exactly; a missing header never matches.
  if (req.header("If-None-Match") == etag) {
    res.status = 304;
    res.body.clear();
    return;
  }
  res.status = 200;
  res.contentType = "application/json";
  res.body = body;
}

json rankingPage(const std::string& id) {
  const auto& c = storeCatalogue();
  auto it = c.rankingBooks.find(id);
  // An unknown id answers {"ok": false} with status 200.
  if (it == c.rankingBooks.end()) return json{{"ok", false}};
  std::string title;
  // The title comes from the gender lists. The XR hot ranking is in neither list, so its title
  // stays empty.
  for (const auto* g : {&c.male, &c.female})
    for (const auto& rank : *g)
      if (rank["_id"] == id) title = rank["title"].get<std::string>();
  json books = json::array();
  for (size_t i : it->second) books.push_back(zsRow(c.books[i]));
  return json{
      {"ok", true},
      {"ranking",
       {{"_id", id}, {"title", title}, {"tag", "zs"}, {"updated", "2015-06-01T12:30:00.000Z"}, {"books", books}}}};
}

void installMakerPart(StandinServer& server) {
  server.route("GET", "/t/rank_type/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    json out = json::array();
    // The OL store's types (0) and the TB store's (10) share the rankings.
    const std::string bookType = req.param("book_type").value_or("0");
    // Any other book type gets an empty list.
    if (bookType == "0" || bookType == "10")
      for (const auto& [id, name] : kRankTypes) out.push_back(json{{"rank_id", id}, {"rank_name", name}});
    answerJson(res, out);
  });

  server.route("GET", "/t/book_rank/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    const std::string type = req.param("rank_type").value_or("");
    const int64_t page = std::max<int64_t>(1, intParam(req, "page", 1));
    const int64_t psize = std::max<int64_t>(1, intParam(req, "psize", 30));
    std::vector<size_t> found;
    // "hot" lists 90 distinct books at positions 0, 7, 14 and so on, modulo 360 (7 and 360 share
    // no factor). "new" lists the last 45 books from the newest down. Any other type gives no
    // results.
    if (type == "hot")
      for (size_t i = 0; i < 90; ++i) found.push_back((i * 7) % c.books.size());
    else if (type == "new")
      for (size_t i = 0; i < 45; ++i) found.push_back(c.books.size() - 1 - i);
    json results = json::array();
    const auto from = static_cast<size_t>((page - 1) * psize);
    for (size_t k = from; k < found.size() && k < from + static_cast<size_t>(psize); ++k)
      results.push_back(makerRow(c.books[found[k]], hostOf(req)));
    json answer = {{"results", results}};
    // Unlike in cataloguePage, "next" here is a bare page number.
    if (static_cast<size_t>(page * psize) < found.size()) answer["next"] = page + 1;
    answerJson(res, answer);
  });

  server.route("GET", "/t/zs_rankings/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    json all = json::array();
    for (const auto* g : {&c.male, &c.female})
      for (auto rank : *g) {
        rank["cover"] = hostOf(req) + rank["cover"].get<std::string>();
        all.push_back(rank);
      }
    answerJson(res, json{{"ok", true}, {"rankings", all}});
  });

  server.route("GET", "/api/books/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    std::vector<size_t> all(storeCatalogue().books.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    answerJson(res, cataloguePage(all, std::max<int64_t>(1, intParam(req, "page", 1)),
                                  std::max<int64_t>(1, intParam(req, "psize", 20)), hostOf(req), "/api/books/"));
  });

  server.route("GET", "/api/books/search/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    auto found = booksMatching(req.param("q").value_or(""));
    // Every match goes into one page; psize stays at least 1 when nothing matches.
    answerJson(res, cataloguePage(found, 1, std::max<size_t>(1, found.size()), hostOf(req), "/api/books/search"));
  });

  server.route("GET", "/api/categorys/?", [](const net::ServerRequest&, net::ServerResponse& res) {
    json results = json::array();
    auto subs = subCategories();
    for (size_t i = 0; i < subs.size(); ++i)
      results.push_back(json{{"id", i + 1},
                             {"name", subs[i]},
                             {"gmt_create", "2015-01-0" + std::to_string(1 + i % 9) + " 08:00:00"},
                             {"book_count", booksOfCategory(subs[i]).size()}});
    answerJson(res, json{{"count", results.size()}, {"next", nullptr}, {"previous", nullptr}, {"results", results}});
  });

  server.route("GET", "/api/categorys/([0-9]{1,6})/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    auto subs = subCategories();
    // The pattern allows at most six digits, so the number always fits. Id 0 and ids past the last
    // sub-category answer 404.
    const size_t id = std::stoul(firstGroup(req));
    if (id < 1 || id > subs.size()) return notFound(res);
    auto found = booksOfCategory(subs[id - 1]);
    answerJson(res, cataloguePage(found, 1, std::max<size_t>(1, found.size()), hostOf(req), req.path));
  });
}

void installZsPart(StandinServer& server, const std::string& zsPrefix) {
  const std::string api = literalPattern(zsPrefix + "/api/");

  server.route("GET", api + "ranking/gender", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    json all = c.male;
    for (const auto& r : c.female) all.push_back(r);
    // "rankings" holds the male rankings followed by the female ones.
    answerWithETag(req, res, json{{"ok", true}, {"male", c.male}, {"female", c.female}, {"rankings", all}});
  });

  server.route("GET", api + "ranking/([^/]+)", [](const net::ServerRequest& req, net::ServerResponse& res) {
    answerWithETag(req, res, rankingPage(firstGroup(req)));
  });

  server.route("GET", api + "cats", [](const net::ServerRequest& req, net::ServerResponse& res) {
    json male = json::array(), female = json::array();
    for (const auto& top : storeCatalogue().categories)
      for (const auto& sub : top["subcate"]) (top["name"] == "女生" ? female : male).push_back(json{{"name", sub}});
    answerWithETag(req, res, json{{"male", male}, {"female", female}});
  });

  auto listOf = [](const std::vector<size_t>& found, const net::ServerRequest& req, int64_t limitFallback) {
    // start defaults to 0 and limit to the route's fallback. Negative values are clamped to 0, so
    // a limit of 0 gives an empty list.
    const auto start = static_cast<size_t>(std::max<int64_t>(0, intParam(req, "start", 0)));
    const auto limit = static_cast<size_t>(std::max<int64_t>(0, intParam(req, "limit", limitFallback)));
    json books = json::array();
    for (size_t k = start; k < found.size() && k < start + limit; ++k)
      books.push_back(zsRow(storeCatalogue().books[found[k]]));
    return json{{"books", books}, {"ok", true}};
  };

  server.route("GET", api + "book/by-cat", [listOf](const net::ServerRequest& req, net::ServerResponse& res) {
    answerWithETag(req, res, listOf(booksOfCategory(req.param("cat").value_or("")), req, 50));
  });

  server.route("GET", api + "book/fuzzy-search", [listOf](const net::ServerRequest& req, net::ServerResponse& res) {
    answerWithETag(req, res, listOf(booksMatching(req.param("query").value_or("")), req, 100));
  });

  server.route("GET", api + "book/(5c[0-9a-f]{22})", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    // Only the 24-character alias reaches this handler; find maps it to the book's position.
    auto at = c.find(firstGroup(req));
    if (!at) return answerJson(res, json{{"detail", "no such book"}}, 404);
    const json& b = c.books[*at];
    json page = zsRow(b);
    page["longIntro"] = b["longIntro"];
    page["isSerial"] = b["publishStatus"].get<std::string>().find("连") != std::string::npos;
    // For example, position 0 gives "第12章 星河旧梦".
    page["lastChapter"] = "第" + std::to_string(12 + *at % 60) + "章 " + b["title"].get<std::string>();
    page["updated"] = "2015-06-0" + std::to_string(1 + *at % 9) + "T10:20:30.000Z";
    page["type"] = "book";
    answerWithETag(req, res, page);
  });

  server.route("GET", literalPattern(zsPrefix + "/img/store/covers/") + "([0-9]{1,9})\\.png",
               [](const net::ServerRequest& req, net::ServerResponse& res) {
                 // The group has at most nine digits, so stoll cannot overflow. Numbers outside
                 // the catalogue answer 404.
                 auto png = storeCoverPng(std::stoll(firstGroup(req)));
                 if (!png) return notFound(res);
                 res.status = 200;
                 res.contentType = "image/png";
                 res.body = *png;
               });

  server.route("GET", api + "book-list", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const bool created = req.param("sort").value_or("") == "created";
    json lists = json::array();
    // There are always five lists, and only their title wording depends on sort=created. Their
    // covers point at books 800001, 800012 and so on up to 800045.
    for (int i = 0; i < 5; ++i)
      lists.push_back(json{{"_id", "5d0000000000000000000" + std::to_string(100 + i)},
                           {"title", std::string(created ? "新建书单 " : "热门书单 ") + std::to_string(i + 1)},
                           {"cover", "/store/covers/" + std::to_string(800001 + i * 11) + ".png"}});
    answerWithETag(req, res, json{{"ok", true}, {"bookLists", lists}});
  });

  server.route("GET", api + "book-list/([^/]+)", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    json books = json::array();
    // Every list id answers the same eight books, at positions 0, 13 and so on up to 91, and
    // echoes the id back.
    for (size_t i = 0; i < 8; ++i) books.push_back(json{{"book", zsRow(c.books[i * 13])}});
    answerWithETag(req, res,
                   json{{"ok", true}, {"bookList", {{"_id", firstGroup(req)}, {"title", "书单"}, {"books", books}}}});
  });
}

void installYsPart(StandinServer& server, const std::string& ysPrefix) {
  const std::filesystem::path catalogue = server.catalogue();
  const std::string ta = literalPattern(ysPrefix + "/ta/");
  auto matching = [catalogue](const std::string& q) {
    json found = json::array();
    auto data = readBookList(catalogue / "ys" / "books.json");
    if (!data || q.empty()) return found;
    for (auto b : (*data)["books"]) {
      if (!b.is_object()) continue;
      if (textOf(b, "novelName").find(q) == std::string::npos && textOf(b, "author").find(q) == std::string::npos)
        continue;
      b.erase("chapters");
      b.erase("generate");
      b.erase("missing");
      b.erase("bare");
      found.push_back(b);
    }
    return found;
  };
  auto esidOf = [catalogue] {
    auto data = readBookList(catalogue / "ys" / "books.json");
    return data ? textOf(*data, "esid") : std::string();
  };

  server.route(
      "GET", ta + "searchAjax\\.m", [matching, esidOf](const net::ServerRequest& req, net::ServerResponse& res) {
        json found = matching(req.param("q").value_or(""));
        const int64_t page = std::max<int64_t>(1, intParam(req, "tpg", 1));
        const int64_t perPage = 10;
        json rows = json::array();
        // Ten rows per page, starting at (tpg - 1) * 10. For example, 23 matches give totalPage 3,
        // and page 3 holds three rows.
        for (size_t k = static_cast<size_t>((page - 1) * perPage); k < found.size() && rows.size() < perPage; ++k)
          rows.push_back(found[k]);
        answerJson(res, json{{"total", found.size()},
                             {"page", page},
                             {"totalPage", (static_cast<int64_t>(found.size()) + perPage - 1) / perPage},
                             {"esid", esidOf()},
                             {"searchResultBos", rows}});
      });

  server.route("GET", ta + "tsAjax\\.m", [matching](const net::ServerRequest& req, net::ServerResponse& res) {
    json words = json::array();
    // Suggestions are the names of every matching book, with no paging.
    for (const auto& b : matching(req.param("k").value_or(""))) words.push_back(b["novelName"]);
    answerJson(res, words);
  });
}

}  // namespace

void installDrawerStoreRoutes(StandinServer& server, const std::string& zsPrefix, const std::string& ysPrefix) {
  installMakerPart(server);
  installZsPart(server, zsPrefix);
  installYsPart(server, ysPrefix);
}

}  // namespace standin
