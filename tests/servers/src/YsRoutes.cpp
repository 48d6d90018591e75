/*
 * Serves a book site's two AJAX routes under a given prefix: a paged chapter list and a single
 * chapter read by sort number. Each request reloads ys/books.json from the server's catalogue
 * directory and rebuilds one Book with findBook. A book either generates its chapters from "{n}"
 * templates or lists them explicitly, and a "missing" list of sort numbers clears their content.
 * The list answers show every chapter, while the read route answers 404 for chapters without
 * content. A "bare" book gets its chapter object unwrapped.
 */
#include "standin/YsRoutes.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <base/UrlCoding.h>

#include "standin/RouteSupport.h"

namespace standin {
namespace {
using nlohmann::json;

int64_t numberOf(const json& object, const char* key, int64_t fallback = 0) {
  auto it = object.find(key);
  // A key that is missing or not a number gives the fallback.
  return it != object.end() && it->is_number() ? it->get<int64_t>() : fallback;
}

std::optional<int64_t> numberParam(const net::ServerRequest& req, const std::string& name) {
  auto value = req.param(name);
  // An absent or empty parameter gives no value, as does any parameter with trailing text ("12a")
  // or one that fails to parse.
  if (!value || value->empty()) return std::nullopt;
  try {
    size_t used = 0;
    long long n = std::stoll(*value, &used);
    if (used != value->size()) return std::nullopt;
    return n;
  } catch (...) {
    return std::nullopt;
  }
}

std::string withNumber(std::string text, int64_t n) {
  static const std::string mark = "{n}";
  // Every "{n}" is replaced, so "Chapter {n} of {n}" with 3 gives "Chapter 3 of 3"; the search
  // resumes at the replacement, whose digits cannot form another mark.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), std::to_string(n));
  return text;
}

// content stays empty for chapters listed without text or named in the book's missing list.
struct Chapter {
  std::string name;
  std::string url;
  // The number the read route looks chapters up by; it is not the chapter's place in the list.
  int64_t sort = 0;
  int64_t status = 0;
  std::optional<std::string> content;
};

struct Book {
  json record;  // the book's own keys
  std::vector<Chapter> chapters;
  // When true, the read route answers with the chapter object itself instead of wrapping it in
  // "readings".
  bool bare = false;
};

std::optional<json> loadCatalogue(const std::filesystem::path& catalogue) {
  return readBookList(catalogue / "ys" / "books.json");
}

std::optional<Book> findBook(const json& data, int64_t nid) {
  for (const auto& b : data["books"]) {
    // The first book whose nid equals the request's nid wins; a book without a numeric nid never
    // matches.
    if (!b.is_object() || numberOf(b, "nid", -1) != nid) continue;
    Book book;
    book.record = b;
    book.bare = b.contains("bare") && b["bare"].is_boolean() && b["bare"].get<bool>();
    std::vector<int64_t> missing;
    if (b.contains("missing") && b["missing"].is_array())
      for (const auto& m : b["missing"])
        if (m.is_number()) missing.push_back(m.get<int64_t>());
    if (b.contains("generate") && b["generate"].is_object()) {
      const auto& g = b["generate"];
      // Generated chapters are numbered 1..count, and a missing or non-numeric count gives no
      // chapters.
      for (int64_t n = 1; n <= numberOf(g, "count"); ++n) {
        Chapter c;
        c.name = withNumber(textOf(g, "chapterName"), n);
        c.url = withNumber(textOf(g, "chapterUrl"), n);
        c.sort = n;
        c.content = withNumber(textOf(g, "content"), n);
        book.chapters.push_back(std::move(c));
      }
    } else if (b.contains("chapters") && b["chapters"].is_array()) {
      int64_t place = 0;
      for (const auto& e : b["chapters"]) {
        // The place counts non-object entries too, so a chapter after a skipped entry still
        // defaults its sort to its 1-based position in the array.
        ++place;
        if (!e.is_object()) continue;
        Chapter c;
        c.name = textOf(e, "chapterName");
        c.url = textOf(e, "chapterUrl");
        c.sort = numberOf(e, "sort", place);
        c.status = numberOf(e, "status");
        if (e.contains("content") && e["content"].is_string()) c.content = e["content"].get<std::string>();
        book.chapters.push_back(std::move(c));
      }
    }
    // Runs after both ways of building, so missing sorts clear content for generated and listed
    // chapters alike.
    for (auto& c : book.chapters)
      if (std::find(missing.begin(), missing.end(), c.sort) != missing.end()) c.content.reset();
    // Leaves only the book's own keys in record once the chapter-building keys have been used.
    book.record.erase("chapters");
    book.record.erase("generate");
    book.record.erase("missing");
    book.record.erase("bare");
    return book;
  }
  return std::nullopt;
}

json entryOf(const Chapter& c) {
  // The list encodes chapterUrl, while the read route returns the same url unencoded as "cu".
  return json{{"chapterName", c.name}, {"chapterUrl", base::urlEncode(c.url)}, {"sort", c.sort}, {"status", c.status}};
}

}  // namespace

void installYsRoutes(StandinServer& server, const std::string& prefix) {
  const std::filesystem::path catalogue = server.catalogue();
  const std::string quoted = literalPattern(prefix);

  server.route(
      "GET", quoted + "/ta/listAjax\\.m", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
        auto data = loadCatalogue(catalogue);
        auto nid = numberParam(req, "nid");
        auto book = data && nid ? findBook(*data, *nid) : std::nullopt;
        if (!book) return answerJson(res, json{{"detail", "no such book"}}, 404);
        // The page size comes from the catalogue, defaulting to 50 and never below 1.
        const int64_t pageSize = std::max<int64_t>(1, numberOf(*data, "pageSize", 50));
        const int64_t count = static_cast<int64_t>(book->chapters.size());
        // Ceiling division, with at least one page: 120 chapters at 50 a page give a last page of
        // 3, and 0 chapters still give 1.
        const int64_t lastPage = std::max<int64_t>(1, (count + pageSize - 1) / pageSize);
        const int64_t page = std::max<int64_t>(1, numberParam(req, "p").value_or(1));
        json chapters = json::array();
        // A page past the end gives an empty chapter list, while currentPage is clamped to the
        // last page: p=5 of 3 reports 3 with no chapters.
        if (page <= lastPage) {
          for (int64_t i = (page - 1) * pageSize; i < std::min(count, page * pageSize); ++i)
            chapters.push_back(entryOf(book->chapters[static_cast<size_t>(i)]));
        }
        std::string esid = textOf(*data, "esid");
        // A catalogue esid takes priority; otherwise the request's esid is echoed back.
        if (esid.empty()) esid = req.param("esid").value_or("");
        answerJson(res, json{{"esid", esid}, {"currentPage", std::min(page, lastPage)}, {"chapters", chapters}});
      });

  server.route(
      "GET", quoted + "/ta/showAjax\\.m", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
        auto data = loadCatalogue(catalogue);
        auto nid = numberParam(req, "nid");
        auto sort = numberParam(req, "st");
        auto book = data && nid ? findBook(*data, *nid) : std::nullopt;
        if (!book || !sort) return answerJson(res, json{{"detail", "no such book"}}, 404);
        const auto& chapters = book->chapters;
        // Looks up the first chapter whose sort equals st, not the st-th chapter.
        auto it = std::find_if(chapters.begin(), chapters.end(), [&](const Chapter& c) { return c.sort == *sort; });
        // A chapter with no content, such as one in the missing list, answers 404 even though the
        // list route still shows it.
        if (it == chapters.end() || !it->content) return answerJson(res, json{{"detail", "no such chapter"}}, 404);
        // Neighbours are chosen by position in the list, not by sort; outside the list the url is
        // empty.
        auto urlAt = [&](std::ptrdiff_t offset) -> std::string {
          auto at = (it - chapters.begin()) + offset;
          return at >= 0 && at < static_cast<std::ptrdiff_t>(chapters.size()) ? chapters[static_cast<size_t>(at)].url
                                                                              : std::string();
        };
        // Found a chapter above, so the list is not empty here.
        const Chapter& last = chapters.back();
        json text{{"chapterName", it->name},
                  {"content", *it->content},
                  {"cu", it->url},
                  {"sort", it->sort},
                  {"nextChapter", it + 1 != chapters.end()},
                  {"previewChapter", it != chapters.begin()},
                  {"nextChapterUrl", urlAt(1)},
                  {"nextTwoChapterUrl", urlAt(2)},
                  {"preChapterUrl", urlAt(-1)},
                  {"lastChapterName", last.name},
                  {"lastChapterSort", last.sort}};
        answerJson(res, book->bare ? text : json{{"readings", json::array({text})}});
      });
}

}  // namespace standin
