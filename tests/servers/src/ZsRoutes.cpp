#include "standin/ZsRoutes.h"

#include <optional>
#include <regex>

#include <nlohmann/json.hpp>

#include <base/Files.h>
#include <base/Json.h>
#include <base/UrlCoding.h>

#include "standin/TextGenerator.h"

namespace standin {
namespace {
using nlohmann::json;

void answerJson(net::ServerResponse& res, const json& value, int status = 200) {
  res.status = status;
  res.contentType = "application/json";
  res.body = value.dump();
}

std::string textOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<json> loadBooks(const std::filesystem::path& catalogue) {
  auto file = catalogue / "zs" / "books.json";
  if (!base::fileExists(file)) return std::nullopt;
  auto text = base::readFile(file);
  auto data = text ? base::parseJsonLenient(*text) : std::nullopt;
  if (!data || !data->is_object() || !data->contains("books") || !(*data)["books"].is_array()) return std::nullopt;
  return data;
}

const json* findBook(const json& data, const std::string& id) {
  for (const auto& b : data["books"]) {
    if (b.is_object() && textOf(b, "_id") == id) return &b;
  }
  return nullptr;
}

const json* findSource(const json& data, const std::string& id) {
  for (const auto& b : data["books"]) {
    if (!b.is_object() || !b.contains("sources") || !b["sources"].is_array()) continue;
    for (const auto& s : b["sources"]) {
      if (s.is_object() && textOf(s, "_id") == id) return &s;
    }
  }
  return nullptr;
}

// The first group of a pattern matched against the whole path (empty when it does not match).
std::string firstGroup(const std::regex& pattern, const std::string& path) {
  std::smatch m;
  return std::regex_match(path, m, pattern) && m.size() > 1 ? m[1].str() : std::string();
}

// The generated chapters of a site or source holding "generated" ({"seed", "chapters",
// "length"}), under its "link".
std::optional<GeneratedBook> generatedBookOf(const json& site) {
  if (!site.is_object() || !site.contains("generated") || !site["generated"].is_object()) return std::nullopt;
  const json& g = site["generated"];
  GeneratedBook book;
  book.seed = g.value("seed", uint64_t{1});
  book.chapters = g.value("chapters", 0);
  book.length = g.value("length", 3000);
  book.link = textOf(site, "link");
  if (book.chapters <= 0 || book.link.empty()) return std::nullopt;
  return book;
}

json chaptersOf(const json& source) {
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
  const std::string quoted = std::regex_replace(prefix, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");

  server.route("GET", quoted + "/api/toc", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto data = loadBooks(catalogue);
    json sources = json::array();
    const json* book = data ? findBook(*data, req.param("book").value_or("")) : nullptr;
    if (book && book->contains("sources") && (*book)["sources"].is_array()) {
      for (auto s : (*book)["sources"]) {
        if (!s.is_object()) continue;
        json chapters = chaptersOf(s);
        s["chaptersCount"] = chapters.size();
        if (!s.contains("lastChapter") && !chapters.empty()) s["lastChapter"] = textOf(chapters.back(), "title");
        s.erase("chapters");
        s.erase("generated");
        sources.push_back(s);
      }
    }
    answerJson(res, sources);
  });

  const std::regex tocPattern(quoted + "/api/toc/([^/]+)");
  server.route("GET", quoted + "/api/toc/([^/]+)",
               [catalogue, tocPattern](const net::ServerRequest& req, net::ServerResponse& res) {
                 auto data = loadBooks(catalogue);
                 const json* source = data ? findSource(*data, firstGroup(tocPattern, req.path)) : nullptr;
                 if (!source) return answerJson(res, json{{"detail", "no such source"}}, 404);
                 answerJson(res, json{{"_id", textOf(*source, "_id")},
                                      {"link", textOf(*source, "link")},
                                      {"name", textOf(*source, "name")},
                                      {"chapters", chaptersOf(*source)}});
               });

  const std::regex bookPattern(quoted + "/api/book/([^/]+)");
  server.route("GET", quoted + "/api/book/([^/]+)",
               [catalogue, bookPattern](const net::ServerRequest& req, net::ServerResponse& res) {
                 auto data = loadBooks(catalogue);
                 const json* book = data ? findBook(*data, firstGroup(bookPattern, req.path)) : nullptr;
                 if (!book) return answerJson(res, json{{"detail", "no such book"}}, 404);
                 json page = *book;
                 page.erase("sources");
                 answerJson(res, page);
               });

  const std::string chapterMark = prefix + "/chapter/";
  server.route(
      "GET", quoted + "/chapter/.+", [catalogue, chapterMark](const net::ServerRequest& req, net::ServerResponse& res) {
        // The decoded path would split an encoded "/" of the link: use the path as sent.
        std::string raw = req.rawPath;
        auto at = raw.find(chapterMark);
        std::optional<std::string> link;
        if (at != std::string::npos) link = base::urlDecode(raw.substr(at + chapterMark.size()));
        auto data = loadBooks(catalogue);
        if (!link || !data) return answerJson(res, json{{"ok", false}});
        if (data->contains("chapters") && (*data)["chapters"].is_object()) {
          auto it = (*data)["chapters"].find(*link);
          if (it != (*data)["chapters"].end() && it->is_object())
            return answerJson(
                res, json{{"ok", true}, {"chapter", {{"title", textOf(*it, "title")}, {"body", textOf(*it, "body")}}}});
        }
        if (auto generated = generatedChapter(*data, *link))
          return answerJson(res, json{{"ok", true}, {"chapter", *generated}});
        answerJson(res, json{{"ok", false}});
      });
}

}  // namespace standin
