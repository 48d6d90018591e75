#pragma once
// The base of every record read from JSON and written back to JSON.
//
// A record reads each of its keys only when the key is present and its value has the
// expected kind; a missing or mistyped key leaves the default. Subclasses override
// initWithDictionary (calling the base first) and proxyForJson.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class JWBaseDataObject {
 public:
  using Json = nlohmann::json;

  JWBaseDataObject() = default;
  virtual ~JWBaseDataObject() = default;

  // Reads the record's keys from `dict` when it is an object; anything else is ignored.
  virtual void initWithDictionary(const Json& dict) { (void)dict; }
  // The dictionary form for writing; nullopt for a record that is never written.
  virtual std::optional<Json> proxyForJson() const { return std::nullopt; }
  // The compact JSON text of proxyForJson(), nullopt when that is nullopt.
  std::optional<std::string> jsonString() const;

  // A new T from a dictionary (defaults when `dict` is not an object).
  template <class T>
  static std::shared_ptr<T> withDictionary(const Json& dict) {
    auto r = std::make_shared<T>();
    if (dict.is_object()) r->initWithDictionary(dict);
    return r;
  }
  // A new T from JSON text read strictly; nullptr when the text is not a JSON object.
  template <class T>
  static std::shared_ptr<T> withJsonString(std::string_view text) {
    auto dict = parseObject(text);
    if (!dict) return nullptr;
    return withDictionary<T>(*dict);
  }

  // Typed readers for subclasses: each assigns only when the key holds the expected kind.
  // A number is a JSON number or boolean (both are numbers to the records' writers).
  static bool readString(const Json& dict, const char* key, std::string& out);
  static bool readInt(const Json& dict, const char* key, int64_t& out);
  static bool readInt(const Json& dict, const char* key, int& out);
  // A JSON number as an unsigned 64-bit value, bit for bit for negative integers; a float
  // beyond the 64-bit range reads as absent (false, `out` untouched).
  static bool readUInt64(const Json& dict, const char* key, uint64_t& out);
  static bool readDouble(const Json& dict, const char* key, double& out);
  static bool readBool(const Json& dict, const char* key, bool& out);
  static bool readArray(const Json& dict, const char* key, Json& out);
  static bool readObject(const Json& dict, const char* key, Json& out);
  // The text of `key`; empty when it holds no text.
  static std::string stringOf(const Json& dict, const char* key);
  // The value of `key` in an object; null when it has none or `dict` is not an object.
  static const Json* member(const Json& dict, const char* key);

 private:
  static std::optional<Json> parseObject(std::string_view text);
};
