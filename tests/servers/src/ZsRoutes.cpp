/*
 * Serves a ZS-style book API under a given prefix: a book's sources with chapter counts, one
 * source's chapter list, a book's page and a chapter body by link. Each request reloads
 * zs/books.json from the server's catalogue directory. A source's chapters are either listed in
 * the catalogue or generated by TextGenerator from the source's generated-book settings. The
 * chapter route first looks for the link in the catalogue's top-level "chapters" object, then in
 * the generated chapters of every source.
 */
#include "standin/ZsRoutes.h"

#include <optional>

#include <base/UrlCoding.h>

#include "standin/RouteSupport.h"

namespace standin {
namespace {
using nlohmann::json;

std::optional<json> loadBooks(const std::filesystem::path& catalogue) {
  return readBookList(catalogue / "zs" / "books.json");
}

const json* findBook(const json& data, const std::string& id) {
  // Matches the first book whose _id text equals id.
  for (const auto& b : data["books"]) {
    if (b.is_object() && textOf(b, "_id") == id) return &b;
  }
  return nullptr;
}

const json* findSource(const json& data, const std::string& id) {
  // Searches the sources of every book and returns the first source with the id, whatever book
  // holds it.
  for (const auto& b : data["books"]) {
    if (!b.is_object() || !b.contains("sources") || !b["sources"].is_array()) continue;
    for (const auto& s : b["sources"]) {
      if (s.is_object() && textOf(s, "_id") == id) return &s;
    }
  }
  return nullptr;
}

json chaptersOf(const json& source) {
  // A generated source makes its list from the seed and never uses a "chapters" array it may also
  // carry.
  if (auto generated = generatedBookOf(source)) {
    json out = json::array();
    for (int i = 1; i <= generated->chapters; ++i)
      out.push_back(json{{"title", generatedChapterTitle(generated->seed, i)},
                         {"link", generatedChapterLink(*generated, i)},
                         {"unreadble", false}});
    return out;
  }
  return source.contains("chapters") && source["chapters"].is_array() ? source["chapters"] : json::array();
}

// A generated chapter of any source of the catalogue: {"title", "body"}.
std::optional<json> generatedChapter(const json& data, const std::string& link) {
  for (const auto& b : data["books"]) {
    if (!b.is_object() || !b.contains("sources") || !b["sources"].is_array()) continue;
    for (const auto& s : b["sources"]) {
      auto generated = generatedBookOf(s);
      if (!generated) continue;
      // The first generated source whose link format accepts this link answers, so two sources
      // sharing a link prefix resolve to the earlier one.
      if (auto chapter = generatedChapterOfLink(*generated, link))
        return json{{"title", generatedChapterTitle(generated->seed, *chapter)},
                    {"body", generatedChapterText(generated->seed, *chapter, generated->length)}};
    }
  }
  return std::nullopt;
}
}  // namespace

void installZsRoutes(StandinServer& server, const std::string& prefix) {
  const std::filesystem::path catalogue = server.catalogue();
  const std::string quoted = literalPattern(prefix);

  server.route("GET", quoted + "/api/toc", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto data = loadBooks(catalogue);
    json sources = json::array();
    // An unknown book, or one without a sources array, answers an empty array instead of a 404.
    const json* book = data ? findBook(*data, req.param("book").value_or("")) : nullptr;
    if (book && book->contains("sources") && (*book)["sources"].is_array()) {
      // Takes each source by value, so adding counts and removing keys changes only the answer and
      // not the loaded data.
      for (auto s : (*book)["sources"]) {
        if (!s.is_object()) continue;
        json chapters = chaptersOf(s);
        s["chaptersCount"] = chapters.size();
        // A source's own lastChapter is kept; otherwise it comes from the last chapter's title,
        // and a source with no chapters gets none.
        if (!s.contains("lastChapter") && !chapters.empty()) s["lastChapter"] = textOf(chapters.back(), "title");
        s.erase("chapters");
        s.erase("generated");
        sources.push_back(s);
      }
    }
    answerJson(res, sources);
  });

  server.route("GET", quoted + "/api/toc/([^/]+)",
               [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
                 auto data = loadBooks(catalogue);
                 // The id is looked up across all books' sources, so no book id is needed here.
                 const json* source = data ? findSource(*data, firstGroup(req)) : nullptr;
                 if (!source) return answerJson(res, json{{"detail", "no such source"}}, 404);
                 answerJson(res, json{{"_id", textOf(*source, "_id")},
                                      {"link", textOf(*source, "link")},
                                      {"name", textOf(*source, "name")},
                                      {"chapters", chaptersOf(*source)}});
               });

  server.route("GET", quoted + "/api/book/([^/]+)",
               [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
                 auto data = loadBooks(catalogue);
                 const json* book = data ? findBook(*data, firstGroup(req)) : nullptr;
                 if (!book) return answerJson(res, json{{"detail", "no such book"}}, 404);
                 json page = *book;
                 // The book page leaves out its sources, which the toc routes serve.
                 page.erase("sources");
                 answerJson(res, page);
               });

  // The unescaped prefix is used here because it is searched for in the raw path, not matched as a
  // pattern.
  const std::string chapterMark = prefix + "/chapter/";
  server.route(
      "GET", quoted + "/chapter/.+", [catalogue, chapterMark](const net::ServerRequest& req, net::ServerResponse& res) {
        // The decoded path would split an encoded "/" of the link: use the path as sent.
        std::string raw = req.rawPath;
        // Takes everything after the first occurrence of the mark as the encoded link.
        auto at = raw.find(chapterMark);
        std::optional<std::string> link;
        if (at != std::string::npos) link = base::urlDecode(raw.substr(at + chapterMark.size()));
        auto data = loadBooks(catalogue);
        if (!link || !data) return answerJson(res, json{{"ok", false}});
        // A link in the catalogue's "chapters" object wins over a generated chapter with the same
        // link.
        if (data->contains("chapters") && (*data)["chapters"].is_object()) {
          auto it = (*data)["chapters"].find(*link);
          if (it != (*data)["chapters"].end() && it->is_object())
            return answerJson(
                res, json{{"ok", true}, {"chapter", {{"title", textOf(*it, "title")}, {"body", textOf(*it, "body")}}}});
        }
        if (auto generated = generatedChapter(*data, *link))
          return answerJson(res, json{{"ok", true}, {"chapter", *generated}});
        // A link that matches neither still answers ok false, as a missing link or catalogue does.
        answerJson(res, json{{"ok", false}});
      });
}

}  // namespace standin
