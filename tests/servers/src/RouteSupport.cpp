#include "standin/RouteSupport.h"

#include <regex>

#include <base/Files.h>
#include <base/Json.h>

namespace standin {
using nlohmann::json;

void answerJson(net::ServerResponse& res, const json& value, int status) {
  res.status = status;
  res.contentType = "application/json";
  res.body = value.dump();
}

void notFound(net::ServerResponse& res) {
  res.status = 404;
  res.contentType = "application/json";
  res.body = R"({"detail": "not found"})";
}

// A missing, empty or unparsable value gives the fallback. Leading digits still parse, e.g.
// "12abc" gives 12.
int64_t intParam(const net::ServerRequest& req, const std::string& name, int64_t fallback) {
  auto v = req.param(name);
  if (!v || v->empty()) return fallback;
  try {
    return std::stoll(*v);
  } catch (...) {
    return fallback;
  }
}

std::string hostOf(const net::ServerRequest& req) { return "http://" + req.header("Host").value_or("127.0.0.1"); }

std::string textOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Gives nullopt when the file is missing or unreadable; otherwise it gives whatever the lenient
// parser yields.
std::optional<json> readCatalogueJson(const std::filesystem::path& file) {
  if (!base::fileExists(file)) return std::nullopt;
  auto text = base::readFile(file);
  if (!text) return std::nullopt;
  return base::parseJsonLenient(*text);
}

std::optional<json> readBookList(const std::filesystem::path& file) {
  auto data = readCatalogueJson(file);
  if (!data || !data->is_object() || !data->contains("books") || !(*data)["books"].is_array()) return std::nullopt;
  return data;
}

// matches is filled from the custom route's regex, so this is empty when the pattern has no
// capture group.
std::string firstGroup(const net::ServerRequest& req) {
  return req.matches.size() > 1 ? req.matches[1] : std::string();
}

// Puts a backslash before each regex special character, e.g. "a.b" becomes "a\.b".
std::string literalPattern(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The seed defaults to 1 and the length to 3000. A chapter count of 0 or less, or a site without a
// link, yields nullopt.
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

}  // namespace standin
