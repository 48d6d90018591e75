#include "standin/DownloadRoutes.h"

#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include <base/Files.h>
#include <base/Json.h>
#include <base/TextCodec.h>

#include "standin/RouteSupport.h"

namespace standin {
namespace {
using nlohmann::json;

// The bytes named by "fixture_font" (a file of tests/fixtures/fonts, beside the catalogue),
// by "file" (catalogue path, never leaving it) or given as "body".
std::string bytesOf(const std::filesystem::path& catalogue, const json& entry) {
  // Sources are tried in order: the font fixture, then the catalogue file, then the literal
  // "body". A name that fails its check, or a file that cannot be read, falls through to the next
  // source, ending in an empty string when nothing is given.
  const std::string font = textOf(entry, "fixture_font");
  if (!font.empty() && font.find('/') == std::string::npos && font.find("..") == std::string::npos) {
    if (auto bytes = base::readFile(catalogue.parent_path() / "fonts" / font)) return *bytes;
  }
  const std::string file = textOf(entry, "file");
  if (!file.empty() && file.find("..") == std::string::npos) {
    if (auto bytes = base::readFile(catalogue / file)) return *bytes;
  }
  return textOf(entry, "body");
}

// Only paths beginning with "/" become URLs on this server; full addresses and empty text pass
// through unchanged.
std::string absolute(const StandinServer& server, const std::string& address) {
  return !address.empty() && address[0] == '/' ? server.url(address) : address;
}

const std::set<std::string> kStandinKeys = {"file",       "body", "fixture_font", "served_name", "location_gb2312",
                                            "disposition"};

json publicForm(const json& entry) {
  json out = json::object();
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (!kStandinKeys.count(it.key())) out[it.key()] = it.value();
  }
  return out;
}

// For example, name "书" and format "txt" give "书.txt", unless "served_name" is set.
std::string servedName(const json& book) {
  std::string name = textOf(book, "served_name");
  return name.empty() ? textOf(book, "name") + "." + textOf(book, "format") : name;
}

}  // namespace

void installDownloadRoutes(StandinServer& server) {
  const std::filesystem::path catalogue = server.catalogue();
  json books = json::array();
  json fonts = json::array();
  // A missing or malformed file, or lists of the wrong type, leave books and fonts empty. The
  // routes are still installed and then answer not found or an empty list.
  if (auto text = base::readFile(catalogue / "maker" / "download_books.json")) {
    if (auto parsed = base::parseJsonLenient(*text); parsed && parsed->is_object()) {
      if (parsed->contains("books") && (*parsed)["books"].is_array()) books = (*parsed)["books"];
      if (parsed->contains("fonts") && (*parsed)["fonts"].is_array()) fonts = (*parsed)["fonts"];
    }
  }
  // Compares the integer id as decimal text, so "/api/books/7" finds id 7 while "/api/books/007"
  // finds nothing. Entries without an integer id are never found.
  auto findBook = [books](const std::string& id) -> std::optional<json> {
    for (const auto& b : books) {
      if (b.contains("id") && b["id"].is_number_integer() && std::to_string(b["id"].get<int64_t>()) == id) return b;
    }
    return std::nullopt;
  };

  // The files behind the redirects, under their UTF-8 and (for GB names) their GB 18030 paths.
  for (const auto& b : books) {
    if (!b.contains("id") || !b["id"].is_number_integer()) continue;
    const std::string prefix = "/download/file/" + std::to_string(b["id"].get<int64_t>()) + "/";
    const std::string name = servedName(b);
    const std::string bytes = bytesOf(catalogue, b);
    server.setBody(prefix + name, bytes, "application/octet-stream");
    // Names that encode to the same bytes, such as plain ASCII, are registered once. Other names
    // are served under both spellings, so either form of the redirect resolves.
    if (auto gb = base::encodeFromUtf8(name, base::TextEncoding::Gb18030); gb && *gb != name)
      server.setBody(prefix + *gb, bytes, "application/octet-stream");
    // The large cover the book page shows.
    const std::string cover = textOf(b, "cover_url");
    // For example, "/images/12.png" is read from catalogue/images/12.png and served at
    // "/images/12_l.jpg", still labeled image/png.
    if (cover.size() > 4 && cover[0] == '/' && cover.rfind("/images/", 0) == 0) {
      if (auto image = base::readFile(catalogue / cover.substr(1)))
        server.setBody(cover.substr(0, cover.size() - 4) + "_l.jpg", *image, "image/png");
    }
  }
  for (const auto& f : fonts) {
    const std::string url = textOf(f, "res_url");
    if (!url.empty() && url[0] == '/') server.setBody(url, bytesOf(catalogue, f), "application/octet-stream");
  }

  // The handler keeps a reference to server, so the server must outlive its routes.
  server.route("GET", "/api/books/([0-9]+)/?",
               [&server, findBook](const net::ServerRequest& req, net::ServerResponse& res) {
                 auto book = findBook(req.matches.at(1));
                 if (!book) return notFound(res);
                 json detail = publicForm(*book);
                 if (detail.contains("cover_url") && detail["cover_url"].is_string())
                   detail["cover_url"] = absolute(server, detail["cover_url"].get<std::string>());
                 answerJson(res, detail);
               });

  server.route("GET", "/download/book/([0-9]+)/?", [findBook](const net::ServerRequest& req, net::ServerResponse& res) {
    auto book = findBook(req.matches.at(1));
    if (!book) return notFound(res);
    std::string location = "/download/file/" + req.matches.at(1) + "/" + servedName(*book);
    res.status = 302;
    res.body = "moved";
    res.contentType = "text/html; charset=utf-8";
    // With "location_gb2312", the Location header carries GB 18030 bytes and the body is labeled
    // gb2312; the file loop above registered that spelling.
    if (book->value("location_gb2312", false)) {
      if (auto gb = base::encodeFromUtf8(location, base::TextEncoding::Gb18030)) location = *gb;
      res.contentType = "text/html; charset=gb2312";
    }
    res.setHeader("Location", location);
    const std::string disposition = textOf(*book, "disposition");
    if (!disposition.empty()) res.setHeader("Content-Disposition", disposition);
  });

  server.route("GET", "/api/res/?", [&server, fonts](const net::ServerRequest&, net::ServerResponse& res) {
    json results = json::array();
    for (const auto& f : fonts) {
      json font = publicForm(f);
      for (const char* key : {"res_url", "preview_url"}) {
        if (font.contains(key) && font[key].is_string()) font[key] = absolute(server, font[key].get<std::string>());
      }
      results.push_back(font);
    }
    // All fonts come in a single page, so "next" and "previous" are always null.
    answerJson(res, json{{"count", results.size()}, {"next", nullptr}, {"previous", nullptr}, {"results", results}});
  });
}

}  // namespace standin
