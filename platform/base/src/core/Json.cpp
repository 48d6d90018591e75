#include "base/Json.h"

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Log.h"

namespace base {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads \uXXXX at text[i] (i points at the backslash); -1 when it is not one.
int escapeAt(std::string_view text, size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int v = 0;
  for (size_t k = 2; k < 6; ++k) {
    int h = hexValue(text[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Rewrites what nlohmann refuses but files in the wild contain: lone surrogate escapes
// (replaced by U+FFFD), and raw U+2028/2029 (kept, escaped). Only inside strings.
std::string repairText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!inString) {
      if (c == '"') inString = true;
      out += c;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += c;
      continue;
    }
    if (c == '\\' && i + 1 < text.size()) {
      int v = escapeAt(text, i);
      if (v >= 0xD800 && v <= 0xDBFF) {
        int low = escapeAt(text, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          out.append(text.substr(i, 12));
          i += 11;
        } else {
          out += "\\uFFFD";
          i += 5;
        }
        continue;
      }
      if (v >= 0xDC00 && v <= 0xDFFF) {
        out += "\\uFFFD";
        i += 5;
        continue;
      }
      out += c;
      out += text[i + 1];
      ++i;
      continue;
    }
    // Raw control characters inside strings are escaped rather than rejected.
    if (static_cast<unsigned char>(c) < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::optional<Json> parseJsonStrict(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::optional<Json> parseJsonLenient(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  std::string repaired = repairText(text);
  Json result;
  nlohmann::detail::json_sax_dom_parser<Json> sax(result, false);
  bool ok = false;
  try {
    ok = Json::sax_parse(repaired, &sax, Json::input_format_t::json, false, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || sax.is_errored()) return std::nullopt;
  return result;
}

Json readJsonObjectFile(const std::filesystem::path& path) {
  auto text = readFile(path);
  if (!text) return Json::object();
  auto j = parseJsonLenient(*text);
  if (!j || !j->is_object()) {
    setAsideBrokenFile(path);
    return Json::object();
  }
  return std::move(*j);
}

std::string writeJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string writeJsonPretty(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace base
