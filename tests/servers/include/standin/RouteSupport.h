#pragma once
// What the stand-in's service routes share: JSON answers, the catalogue's JSON files, a route
// prefix as a pattern, and the generated books catalogue entries describe.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include <net/HttpServer.h>

#include "standin/TextGenerator.h"

namespace standin {

// Answers `value` as "application/json".
void answerJson(net::ServerResponse& res, const nlohmann::json& value, int status = 200);

// Answers 404 with the maker's "not found" detail.
void notFound(net::ServerResponse& res);

// The query parameter `name` as a whole number; `fallback` when it is missing, empty or no number.
int64_t intParam(const net::ServerRequest& req, const std::string& name, int64_t fallback);

// The "http://host:port" the request was sent to, from its Host header.
std::string hostOf(const net::ServerRequest& req);

// The string under `key` of a JSON object; empty when it is missing or no string.
std::string textOf(const nlohmann::json& object, const char* key);

// A JSON file of the catalogue, read leniently; nullopt when it is missing or unreadable.
std::optional<nlohmann::json> readCatalogueJson(const std::filesystem::path& file);

// A catalogue file that lists books: an object with an array "books"; nullopt otherwise.
std::optional<nlohmann::json> readBookList(const std::filesystem::path& file);

// The first group of the pattern a route was registered with (empty when it has none).
std::string firstGroup(const net::ServerRequest& req);

// `text` as a route pattern that matches it literally.
std::string literalPattern(const std::string& text);

// The generated chapters of a site or source holding "generated" ({"seed", "chapters",
// "length"}), under its "link".
std::optional<GeneratedBook> generatedBookOf(const nlohmann::json& site);

}  // namespace standin
