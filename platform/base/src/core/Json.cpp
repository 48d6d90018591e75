#include "base/Json.h"

#include <vector>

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

// Builds the value like the library's own reader, and stops the reading (as an error) at
// the first object or array nested deeper than kMaxJsonDepth: such values are refused whole,
// since copying, comparing or writing them recurses once per level.
// With limits, it also stops at an array longer than allowed or at the value past the total.
class DepthLimitedReader {
 public:
  explicit DepthLimitedReader(Json& result, const JsonLimits& limits = {}) : dom_(result, false), limits_(limits) {}
  bool null() { return count() && dom_.null(); }
  bool boolean(bool v) { return count() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return count() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return count() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return count() && dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return count() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return count() && dom_.binary(v); }
  bool start_object(std::size_t n) { return count() && enter(false) && dom_.start_object(n); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  bool end_object() {
    leave();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return count() && enter(true) && dom_.start_array(n); }
  bool end_array() {
    leave();
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    failed_ = true;
    return dom_.parse_error(position, token, e);
  }
  bool ok() const { return !failed_ && !tooDeep_ && !tooMany_ && !dom_.is_errored(); }

 private:
  bool enter(bool array) {
    if (++depth_ > kMaxJsonDepth) {
      tooDeep_ = true;
      return false;
    }
    // Elements are counted per open array; objects take a place that counts nothing.
    elements_.push_back(array ? 0 : SIZE_MAX);
    return true;
  }
  void leave() {
    --depth_;
    if (!elements_.empty()) elements_.pop_back();
  }
  // One more value, in the array that is open (if it is one).
  bool count() {
    if (++values_ > limits_.maxValues) tooMany_ = true;
    if (!elements_.empty() && elements_.back() != SIZE_MAX && ++elements_.back() > limits_.maxArrayElements)
      tooMany_ = true;
    return !tooMany_;
  }
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  JsonLimits limits_;
  std::vector<size_t> elements_;
  size_t values_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  bool tooDeep_ = false;
  bool tooMany_ = false;
};

std::optional<Json> readWithDepthLimit(std::string_view text, bool strict, bool comments,
                                       const JsonLimits& limits = {}) {
  Json result;
  DepthLimitedReader reader(result, limits);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, strict, comments);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || !reader.ok()) return std::nullopt;
  return result;
}

}  // namespace

std::optional<Json> parseJsonStrict(std::string_view text) { return readWithDepthLimit(text, true, false); }

std::optional<Json> parseJsonLenient(std::string_view text) { return parseJsonLenient(text, JsonLimits{}); }

std::optional<Json> parseJsonLenient(std::string_view text, const JsonLimits& limits) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  std::string repaired = repairText(text);
  return readWithDepthLimit(repaired, false, true, limits);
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

std::string writeJsonPretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace base
