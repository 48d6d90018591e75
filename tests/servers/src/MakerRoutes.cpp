/*
 * Serves a maker-style API on a StandinServer. installMakerRoutes sets the server's scrambler to
 * makerScramble and registers several kinds of route: per-name params files, a type-filtered and
 * paged house-ad list, fixed invite and ad-removal answers, and no-op statistics endpoints. It
 * then adds the online-book and store routes. The online-book handlers reload the catalogue on
 * every request through OnlineCatalogue, which merges maker/online_books.json with the generated
 * store catalogue's books and resolves books, sites, chapter lists and chapter texts, including
 * chapters derived from a site's generated seed. makerScramble shifts printable ASCII by an amount
 * set by text length and position and reads its constants from Settings.
 */
#include "standin/MakerRoutes.h"

#include <ctime>
#include <optional>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include <base/Files.h>
#include <base/Json.h>
#include <base/Settings.h>

#include "standin/RouteSupport.h"
#include "standin/Catalogue.h"
#include "standin/StoreRoutes.h"
#include "standin/TextGenerator.h"

namespace standin {
namespace {
using nlohmann::json;

// Gives a result in [0, m) for positive m even when a is negative, e.g. a = -3, m = 94 gives 91.
int64_t positiveMod(int64_t a, int64_t m) {
  int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// The online books of the catalogue: books, their sites with chapters, chapter texts by link.
struct OnlineCatalogue {
  json data;
  // When the file is missing, unreadable or not an object, an empty books array stands in, so this
  // always yields a catalogue. Store books are appended only when "books" is an array.
  static std::optional<OnlineCatalogue> load(const std::filesystem::path& catalogue) {
    auto data = readCatalogueJson(catalogue / "maker" / "online_books.json");
    if (!data || !data->is_object()) data = json{{"books", json::array()}};
    // The generated store catalogue's books are online books as well.
    if (data->contains("books") && (*data)["books"].is_array())
      for (const auto& book : storeCatalogue().books) (*data)["books"].push_back(book);
    return OnlineCatalogue{*data};
  }
  // Compares id with the JSON dump of "_id", so a numeric _id 12 matches "12", while a string _id
  // matches only its quoted form. An alias match needs a non-empty id. The first book in file
  // order wins.
  const json* book(const std::string& id) const {
    if (!data.contains("books") || !data["books"].is_array()) return nullptr;
    for (const auto& b : data["books"]) {
      if (!b.is_object()) continue;
      if (b.contains("_id") && b["_id"].dump() == id) return &b;
      if (textOf(b, "zs_alias") == id && !id.empty()) return &b;
    }
    return nullptr;
  }
  // Searches every booksite of every book, comparing siteId with the JSON dump of the site's "id".
  // The first match wins.
  const json* site(const std::string& siteId) const {
    if (!data.contains("books") || !data["books"].is_array()) return nullptr;
    for (const auto& b : data["books"]) {
      if (!b.is_object() || !b.contains("booksites") || !b["booksites"].is_array()) continue;
      for (const auto& s : b["booksites"]) {
        if (s.is_object() && s.contains("id") && s["id"].dump() == siteId) return &s;
      }
    }
    return nullptr;
  }
  // A site with a valid "generated" spec yields chapters 1 to its chapter count, titled and linked
  // from the seed, and any listed "chapters" are ignored. Otherwise listed chapters are used:
  // non-object entries are skipped, and a missing title or link becomes an empty string.
  static json chaptersOf(const json& site) {
    json out = json::array();
    if (auto generated = generatedBookOf(site)) {
      for (int i = 1; i <= generated->chapters; ++i)
        out.push_back(
            json{{"title", generatedChapterTitle(generated->seed, i)}, {"link", generatedChapterLink(*generated, i)}});
      return out;
    }
    if (site.contains("chapters") && site["chapters"].is_array()) {
      for (const auto& c : site["chapters"]) {
        if (c.is_object()) out.push_back(json{{"title", textOf(c, "title")}, {"link", textOf(c, "link")}});
      }
    }
    return out;
  }
  // The top-level "chapters" map, keyed by link, is consulted first. After that, each generated
  // site is asked whether the link names one of its chapters, and the first that does supplies
  // text built from its seed, the chapter number and its length.
  std::optional<std::string> chapterText(const std::string& link) const {
    if (data.contains("chapters") && data["chapters"].is_object()) {
      auto it = data["chapters"].find(link);
      if (it != data["chapters"].end() && it->is_string()) return it->get<std::string>();
    }
    if (!data.contains("books") || !data["books"].is_array()) return std::nullopt;
    for (const auto& b : data["books"]) {
      if (!b.is_object() || !b.contains("booksites") || !b["booksites"].is_array()) continue;
      for (const auto& site : b["booksites"]) {
        auto generated = generatedBookOf(site);
        if (!generated) continue;
        if (auto chapter = generatedChapterOfLink(*generated, link))
          return generatedChapterText(generated->seed, *chapter, generated->length);
      }
    }
    return std::nullopt;
  }
};

// Each handler captures the catalogue path by value and reloads the catalogue per request, so
// edits to the JSON files show up on the next request.
void installOnlineBookRoutes(StandinServer& server) {
  const std::filesystem::path catalogue = server.catalogue();

  server.route("GET", "/t/book/([^/]+)/?", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto online = OnlineCatalogue::load(catalogue);
    // The captured group is a book's _id or its zs_alias.
    const json* book = online ? online->book(firstGroup(req)) : nullptr;
    if (!book) return notFound(res);
    json page = *book;
    // The alias serves only for lookup and is dropped from the answer.
    page.erase("zs_alias");
    std::string host = req.header("Host").value_or("127.0.0.1");
    std::string cover = textOf(page, "cover");
    if (!cover.empty() && cover[0] == '/') page["cover"] = "http://" + host + cover;
    if (page.contains("booksites") && page["booksites"].is_array()) {
      for (auto& site : page["booksites"]) {
        if (!site.is_object()) continue;
        // The chapter list and the generated spec are replaced by chapter_count. The last
        // chapter's name and link are filled in only when the site does not already give them.
        json chapters = OnlineCatalogue::chaptersOf(site);
        site.erase("chapters");
        site.erase("generated");
        site["chapter_count"] = chapters.size();
        if (!chapters.empty()) {
          if (!site.contains("last_chapter_name")) site["last_chapter_name"] = chapters.back()["title"];
          if (!site.contains("last_chapter_link")) site["last_chapter_link"] = chapters.back()["link"];
        }
      }
    }
    answerJson(res, page);
  });

  server.route("GET", "/t/booksite/([^/]+)/?", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto online = OnlineCatalogue::load(catalogue);
    // Answers 404 when no booksite has that id.
    const json* site = online ? online->site(firstGroup(req)) : nullptr;
    if (!site) return notFound(res);
    answerJson(res, OnlineCatalogue::chaptersOf(*site));
  });

  server.route("GET", "/t/parser/?", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto online = OnlineCatalogue::load(catalogue);
    // A missing url parameter is looked up as the empty link.
    auto text = online ? online->chapterText(req.param("url").value_or("")) : std::nullopt;
    if (!text) return notFound(res);
    res.status = 200;
    res.contentType = "text/plain; charset=utf-8";
    res.body = *text;
  });

  // Expects a JSON array of {"id", "chapter_count"} and answers only the sites that now have more
  // chapters than the client holds.
  server.route("POST", "/t/check_site_update/?", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto online = OnlineCatalogue::load(catalogue);
    auto asked = base::parseJsonLenient(req.body);
    // load always yields a catalogue, so the 400 comes from a body that is not a JSON array.
    if (!online || !asked || !asked->is_array()) {
      res.status = 400;
      res.contentType = "application/json";
      res.body = R"({"detail": "expected a JSON array"})";
      return;
    }
    json news = json::array();
    for (const auto& entry : *asked) {
      if (!entry.is_object() || !entry.contains("id")) continue;
      // Dumping the asked id lets a numeric id in the request match a numeric site id.
      const json* site = online->site(entry["id"].dump());
      if (!site) continue;
      json chapters = OnlineCatalogue::chaptersOf(*site);
      // A missing or non-integer chapter_count counts as 0, so any site with at least one chapter
      // is reported.
      int64_t held = entry.contains("chapter_count") && entry["chapter_count"].is_number_integer()
                         ? entry["chapter_count"].get<int64_t>()
                         : 0;
      if (static_cast<int64_t>(chapters.size()) <= held) continue;
      news.push_back(json{{"id", (*site)["id"]}, {"chapter_count", chapters.size()}, {"chapter_infos", chapters}});
    }
    answerJson(res, news);
  });
}
}  // namespace

// Settings are read on every call, with defaults 3, 17 and 5.
ScramblerValues makerScramblerValues() {
  ScramblerValues v;
  v.baseFactor = static_cast<int64_t>(base::Settings::number("scrambler_base_factor", 3));
  v.trailerOffset = static_cast<int64_t>(base::Settings::number("scrambler_trailer_offset", 17));
  v.fixedStep = static_cast<int64_t>(base::Settings::number("scrambler_fixed_step", 5));
  return v;
}

std::string makerScramble(std::string_view text) { return makerScramble(text, makerScramblerValues()); }

// Only characters from '!' to '~' (94 printable, space excluded) change, each by t = baseFactor *
// n + i * fixedStep, where n is the input length. With defaults and input "A~" (n = 2): 'A' is
// offset 32, t = 6, giving 38, which is 'G'.
std::string makerScramble(std::string_view text, const ScramblerValues& v) {
  std::string out(text);
  const int64_t n = static_cast<int64_t>(out.size());
  for (int64_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c < '!' || c > '~') continue;
    int64_t p = c - '!';
    int64_t t = v.baseFactor * n + i * v.fixedStep;
    // A sum above 93 has 93 taken off before the modulus, so a sum of 94 lands on offset 1. For
    // '~' at i = 1 (offset 93, t = 11), the sum 104 gives 11, which is ','.
    int64_t q = p + t <= 93 ? p + t : positiveMod(p + t - 93, 94);
    out[i] = static_cast<char>('!' + q);
  }
  // One trailer character is appended, so the output is one byte longer than the input. With
  // defaults it is '!' + 22, which is '7'.
  out.push_back(static_cast<char>('!' + positiveMod(v.fixedStep + v.trailerOffset, 94)));
  return out;
}

void installMakerRoutes(StandinServer& server) {
  // Knob sets with scramble enabled run response bodies through this.
  server.setScrambler([](const std::string& text) { return makerScramble(text); });
  const std::filesystem::path catalogue = server.catalogue();

  server.route("GET", "/params/[A-Za-z0-9_-]+/nokaru_rd1",
               [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
                 // The route pattern has no capture group, so the handler matches again to pull
                 // out the name. The name may contain only letters, digits, '_' and '-', so it
                 // cannot name a path outside the params folder.
                 static const std::regex pattern("/params/([A-Za-z0-9_-]+)/nokaru_rd1");
                 std::smatch m;
                 std::string path = req.path;
                 if (!std::regex_match(path, m, pattern)) return notFound(res);
                 auto file = catalogue / "params" / (m[1].str() + ".json");
                 if (!base::fileExists(file)) return notFound(res);
                 auto text = base::readFile(file);
                 if (!text) return notFound(res);
                 res.status = 200;
                 res.contentType = "application/json";
                 res.body = *text;
               });

  server.route("GET", "/api/generalize", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto file = catalogue / "maker" / "generalize.json";
    auto all = readCatalogueJson(file);
    if (!all || !all->is_array()) return notFound(res);
    std::set<int64_t> types;
    // The type list is split on commas, and empty or unparsable items are dropped, e.g. "1,,x,3"
    // gives {1, 3}. stoll reads leading digits, so "2x" counts as 2.
    std::string typeList = req.param("type").value_or("");
    size_t start = 0;
    // Using <= lets a trailing comma yield a final empty item, which is skipped.
    while (start <= typeList.size()) {
      size_t comma = typeList.find(',', start);
      std::string item = typeList.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!item.empty()) {
        try {
          types.insert(std::stoll(item));
        } catch (...) {
        }
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    std::string host = req.header("Host").value_or("127.0.0.1");
    json matching = json::array();
    for (auto ad : *all) {
      if (!ad.is_object()) continue;
      // An ad without gen_type counts as -1 and appears only when -1 is asked for.
      if (!types.count(ad.value("gen_type", int64_t{-1}))) continue;
      for (const char* key : {"cover", "link"}) {
        if (!ad.contains(key) || !ad[key].is_string()) continue;
        std::string value = ad[key].get<std::string>();
        // Root-relative cover and link values get the request's Host.
        if (!value.empty() && value[0] == '/') ad[key] = "http://" + host + value;
      }
      matching.push_back(ad);
    }
    // page and psize are clamped to at least 1, and the slice covers indices [(page-1)*psize,
    // page*psize). For page 2 and psize 10 that is 10 to 19. count is the total number of matches,
    // not the page's length.
    int64_t page = std::max<int64_t>(1, intParam(req, "page", 1));
    int64_t psize = std::max<int64_t>(1, intParam(req, "psize", 100));
    json results = json::array();
    for (int64_t i = (page - 1) * psize; i < static_cast<int64_t>(matching.size()) && i < page * psize; ++i) {
      results.push_back(matching[static_cast<size_t>(i)]);
    }
    answerJson(res, json{{"count", matching.size()}, {"results", results}});
  });

  // The ad-free state: a fixed invitation code, and a period that is over (ads are shown).
  server.route("GET", "/api/invite_code/", [](const net::ServerRequest&, net::ServerResponse& res) {
    answerJson(res, json{{"status", 0}, {"invite_code", 100001}, {"ad_show_type", 0}});
  });
  server.route("GET", "/api/adremove_time/[^/]+", [](const net::ServerRequest&, net::ServerResponse& res) {
    const auto now = static_cast<int64_t>(std::time(nullptr));
    // The window starts one day before now and ended one hour before now.
    answerJson(res, json{{"status", 0}, {"cur_time", now}, {"start_time", now - 86400}, {"end_time", now - 3600}});
  });

  // One shared handler accepts each statistics post and answers ok without reading the body.
  auto ok = [](const net::ServerRequest&, net::ServerResponse& res) { answerJson(res, json{{"ok", true}}); };
  for (const char* path :
       {"/api/advertise_statistics", "/api/ad_show_statistics", "/api/chapter_statistics", "/api/user_report/"}) {
    server.route("POST", path, ok);
  }
  server.route("GET", "/api/banner_statistics", ok);

  // Custom routes are tried in registration order, so the routes above win over later online-book
  // or store routes with overlapping patterns.
  installOnlineBookRoutes(server);
  installStoreRoutes(server);
}

}  // namespace standin
