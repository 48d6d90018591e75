/*
 * Serves the book store's JSON and cover routes from the shared store catalogue: gender rankings,
 * single rankings, categories, paged search, hot words, suggestions, a follow stub and cover
 * images. The catalogue holds cover paths that each handler prefixes with the request's host, so
 * every answer carries absolute cover links. List rows are built by two helpers: searchRow keeps a
 * book's own keys, and rankingRow renames the book by its ZS alias. Cover bytes come from
 * storeCoverPng, either directly by number or by pulling the number out of a proxied cover URL.
 */
#include "standin/StoreRoutes.h"

#include <algorithm>
#include <regex>

#include <nlohmann/json.hpp>

#include "standin/Catalogue.h"
#include "standin/RouteSupport.h"

namespace standin {
namespace {
using nlohmann::json;

// A list row of the maker's search: the book object without its page-only keys.
json searchRow(const json& book, const std::string& host) {
  // Copies the whole book and then drops the page-only keys, so any other key added to a catalogue
  // book also shows up in search rows.
  json row = book;
  row.erase("zs_alias");
  row.erase("longIntro");
  row.erase("booksites");
  row["cover"] = host + book["cover"].get<std::string>();
  return row;
}

// A row of a relayed ranking: a ZS book, named by its ZS id.
json rankingRow(const json& book, const std::string& host) {
  return json{{"_id", book["zs_alias"]},
              {"author", book["author"]},
              {"title", book["title"]},
              {"shortIntro", book["shortIntro"]},
              {"cover", host + book["cover"].get<std::string>()}};
}

// True only when q equals a sub-category name exactly; top-level names never match, so such a
// query falls back to a title and author search.
bool isSubCategory(const std::string& q) {
  for (const auto& top : storeCatalogue().categories)
    for (const auto& sub : top["subcate"])
      if (sub == q) return true;
  return false;
}

void serveCover(int64_t number, net::ServerResponse& res) {
  // A number with no cover answers 404 rather than an empty image.
  auto png = storeCoverPng(number);
  if (!png) return notFound(res);
  res.status = 200;
  res.contentType = "image/png";
  res.body = *png;
}

}  // namespace

void installStoreRoutes(StandinServer& server) {
  server.route("GET", "/t/zs_rankings/gender/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    json male = c.male, female = c.female;
    // Works on copies of the catalogue lists, so the shared catalogue keeps its host-free cover
    // paths between requests.
    for (auto* g : {&male, &female})
      for (auto& rank : *g) rank["cover"] = hostOf(req) + rank["cover"].get<std::string>();
    answerJson(res, json{{"ok", true}, {"male", male}, {"female", female}});
  });

  server.route("GET", "/t/zs_ranking/([^/]+)", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    const std::string id = firstGroup(req);
    // rankingBooks maps a ranking id to indexes into c.books; an id it does not list answers ok
    // false even if a gender list names it.
    auto it = c.rankingBooks.find(id);
    if (it == c.rankingBooks.end()) return answerJson(res, json{{"ok", false}});
    std::string title;
    // The title comes from the last entry with this id across male then female, and stays empty
    // when no entry names it.
    for (const auto* g : {&c.male, &c.female})
      for (const auto& rank : *g)
        if (rank["_id"] == id) title = rank["title"].get<std::string>();
    json books = json::array();
    for (size_t i : it->second) books.push_back(rankingRow(c.books[i], hostOf(req)));
    answerJson(res, json{{"ok", true},
                         {"ranking",
                          {{"_id", id},
                           {"title", title},
                           {"tag", "zs"},
                           {"updated", "2015-06-01T12:30:00.000Z"},
                           {"books", books}}}});
  });

  server.route("GET", "/t/categorys", [](const net::ServerRequest& req, net::ServerResponse& res) {
    // A missing type counts as "0", the full nested category tree; any type other than "0" or "10"
    // gets an empty array.
    const std::string type = req.param("type").value_or("0");
    if (type == "10") {
      // The TB store's categories: the plain names of the sub-categories.
      json names = json::array();
      for (const auto& top : storeCatalogue().categories)
        for (const auto& sub : top["subcate"]) names.push_back(sub);
      return answerJson(res, names);
    }
    if (type != "0") return answerJson(res, json::array());
    answerJson(res, storeCatalogue().categories);
  });

  server.route("GET", "/t/search/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    const std::string q = req.param("q").value_or("");
    // Page and page size are clamped to at least 1, so p=0 or a negative psize still returns the
    // first page.
    const int64_t page = std::max<int64_t>(1, intParam(req, "p", 1));
    const int64_t psize = std::max<int64_t>(1, intParam(req, "psize", 30));
    std::vector<size_t> found;
    const bool category = isSubCategory(q);
    // An empty q skips the scan, so it always yields no results and no "next".
    for (size_t i = 0; i < c.books.size() && !q.empty(); ++i) {
      const json& b = c.books[i];
      // A sub-category query matches on category equality; any other query is a byte substring
      // match on title or author.
      const bool match = category ? b["category"] == q
                                  : b["title"].get<std::string>().find(q) != std::string::npos ||
                                        b["author"].get<std::string>().find(q) != std::string::npos;
      if (match) found.push_back(i);
    }
    json results = json::array();
    // For 65 matches at psize 30, page 3 starts at 60 and returns rows 60 to 64; pages 1 and 2
    // carry next 2 and 3, page 3 carries none.
    const auto from = static_cast<size_t>((page - 1) * psize);
    for (size_t k = from; k < found.size() && k < from + static_cast<size_t>(psize); ++k)
      results.push_back(searchRow(c.books[found[k]], hostOf(req)));
    json answer = {{"results", results}};
    if (static_cast<size_t>(page * psize) < found.size()) answer["next"] = page + 1;
    answerJson(res, answer);
  });

  server.route("GET", "/t/search_hot_word/?",
               [](const net::ServerRequest&, net::ServerResponse& res) { answerJson(res, storeCatalogue().hotWords); });

  server.route("GET", "/t/book_suggest/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const std::string q = req.param("q").value_or("");
    json words = json::array();
    for (const auto& b : storeCatalogue().books) {
      // Stops once ten distinct words are collected; the inner size check also keeps a book's
      // author out when its title filled the tenth place.
      if (q.empty() || words.size() >= 10) break;
      for (const char* key : {"title", "author"}) {
        const std::string text = b[key].get<std::string>();
        // A title and an author that share the same text are listed once.
        if (text.find(q) != std::string::npos && std::find(words.begin(), words.end(), text) == words.end() &&
            words.size() < 10)
          words.push_back(text);
      }
    }
    answerJson(res, words);
  });

  server.route("GET", "/t/suggest_books/([^/]+)/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    const auto& c = storeCatalogue();
    auto at = c.find(firstGroup(req));
    // An unknown id answers status true with a message, while a known book answers status false
    // with its rows.
    if (!at) return answerJson(res, json{{"status", true}, {"detail", "unknown book"}});
    json detail = json::array();
    // Steps through the catalogue in strides of 7 from the book's own index: with 20 books and the
    // book at 5, rows come from 12, 19 and 6. A one-book catalogue gives an empty list.
    for (size_t k = 1; k < c.books.size() && detail.size() < 3; ++k) {
      const json& b = c.books[(*at + k * 7) % c.books.size()];
      detail.push_back(searchRow(b, hostOf(req)));
    }
    answerJson(res, json{{"status", false}, {"detail", detail}});
  });

  server.route("GET", "/t/follow_book/([^/]+)/?", [](const net::ServerRequest&, net::ServerResponse& res) {
    answerJson(res, json{{"ok", true}});
  });

  server.route("GET", "/t/cache_img/?", [](const net::ServerRequest& req, net::ServerResponse& res) {
    // The whole url must match, and the number is limited to nine digits, so stoll cannot
    // overflow.
    static const std::regex cover(".*/store/covers/([0-9]{1,9})\\.png");
    std::smatch m;
    const std::string url = req.param("url").value_or("");
    if (!std::regex_match(url, m, cover)) return notFound(res);
    serveCover(std::stoll(m[1].str()), res);
  });

  server.route("GET", "/store/covers/([0-9]{1,9})\\.png", [](const net::ServerRequest& req, net::ServerResponse& res) {
    // The route pattern admits only one to nine digits, so the captured group always parses.
    serveCover(std::stoll(firstGroup(req)), res);
  });
}

}  // namespace standin
