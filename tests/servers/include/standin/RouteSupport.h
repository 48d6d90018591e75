#pragma once
// What the stand-in's service routes share: JSON answers, the catalogue's JSON files, a route
// prefix as a pattern, and the generated books catalogue entries describe.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include <net/HttpServer.h>

#include "standin/TextGenerator.h"

namespace standin {

// Answers `value` as "application/json".
void answerJson(net::ServerResponse& res, const nlohmann::json& value, int status = 200);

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
