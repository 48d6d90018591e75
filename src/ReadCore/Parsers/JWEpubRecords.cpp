/*
 * Fills the EPUB package and navigation records from an element's XML attribute map, and writes
 * them back out as JSON objects. Each initWithDictionary reads keys through attribute, which
 * leaves a field unset when its key is absent. Each proxyForDictionary writes through put, which
 * skips unset fields, so an attribute missing on input is also missing from the JSON. The metadata
 * record works differently: it maps a "dc:" element name to one of its string fields and hands
 * back a pointer the caller writes through.
 */
#include "ReadCore/Parsers/JWEpubRecords.h"

#include <cstdlib>

#include "Utilites/ToolUtility.h"
#include "Utilites/TextHelpers.h"

namespace {

// A key that is present yields its value even when that value is empty; nullopt comes only from an
// absent key.
std::optional<std::string> attribute(const base::XmlAttributes& attributes, const char* key) {
  if (auto it = attributes.find(key); it != attributes.end()) return it->second;
  return std::nullopt;
}

// Unset values leave the key out of the object entirely rather than writing a JSON null.
void put(nlohmann::json& out, const char* key, const std::optional<std::string>& value) {
  if (value) out[key] = *value;
}

}  // namespace

void JWOpfManifest::initWithDictionary(const base::XmlAttributes& a) {
  id = attribute(a, "id");
  href = attribute(a, "href");
  mediaType = attribute(a, "media-type");
}

nlohmann::json JWOpfManifest::proxyForDictionary() const {
  nlohmann::json out = nlohmann::json::object();
  put(out, "id", id);
  put(out, "href", href);
  put(out, "media-type", mediaType);
  return out;
}

void JWOpfSpine::initWithDictionary(const base::XmlAttributes& a) { idref = attribute(a, "idref"); }

nlohmann::json JWOpfSpine::proxyForDictionary() const {
  nlohmann::json out = nlohmann::json::object();
  put(out, "idref", idref);
  return out;
}

void JWOpfGuide::initWithDictionary(const base::XmlAttributes& a) {
  href = attribute(a, "href");
  title = attribute(a, "title");
  type = attribute(a, "type");
}

nlohmann::json JWOpfGuide::proxyForDictionary() const {
  nlohmann::json out = nlohmann::json::object();
  put(out, "href", href);
  put(out, "title", title);
  put(out, "type", type);
  return out;
}

void JWNcxNavPoint::initWithDictionary(const base::XmlAttributes& a) {
  id = attribute(a, "id");
  // An absent attribute is passed as an empty string, so playOrder becomes whatever integerValue
  // makes of "" instead of staying unset like the other fields.
  playOrder = textutil::integerValue(attribute(a, "playOrder").value_or(""));
  // Trimming runs only on a present value; an absent "text" stays unset.
  if (auto t = attribute(a, "text")) text = ToolUtility::filterStringBlank(*t);
  src = attribute(a, "src");
}

nlohmann::json JWNcxNavPoint::proxyForDictionary() const {
  nlohmann::json out = nlohmann::json::object();
  put(out, "id", id);
  // The 64-bit field is narrowed to 32 bits on output, so JSON consumers always see a 32-bit
  // number.
  out["playOrder"] = static_cast<int32_t>(playOrder);
  put(out, "text", text);
  put(out, "src", src);
  return out;
}

std::string* JWOpfMetadata::fieldForElement(const std::string& name) {
  // The table is built once and shared by all instances; each entry pairs an element name with a
  // member pointer.
  static const std::pair<const char*, std::string JWOpfMetadata::*> kFields[] = {
      {"dc:title", &JWOpfMetadata::title},
      {"dc:creator", &JWOpfMetadata::creator},
      {"dc:subject", &JWOpfMetadata::subject},
      {"dc:language", &JWOpfMetadata::language},
      {"dc:date", &JWOpfMetadata::date},
      {"dc:contributor", &JWOpfMetadata::contributor},
      {"dc:type", &JWOpfMetadata::type},
      {"dc:format", &JWOpfMetadata::format},
      {"dc:description", &JWOpfMetadata::description},
      {"dc:identifier", &JWOpfMetadata::identifier},
      {"dc:source", &JWOpfMetadata::source},
      {"dc:relation", &JWOpfMetadata::relation},
      {"dc:coverage", &JWOpfMetadata::coverage},
      {"dc:rights", &JWOpfMetadata::rights},
      {"dc:publisher", &JWOpfMetadata::publisher},
  };
  for (const auto& [key, field] : kFields) {
    // The match is exact and case-sensitive, and the pointer aims into this record, so it stays
    // valid only while the record lives.
    if (name == key) return &(this->*field);
  }
  // Any other name, such as "opf:meta" or "dc:title" with a trailing space, falls through to here.
  return nullptr;
}
