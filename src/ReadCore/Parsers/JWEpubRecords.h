#pragma once
// The records read from an EPUB book's container, package (OPF) and navigation (NCX) files.
// Each is made from the XML attributes of its element; missing attributes stay unset.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Xml.h"

// The package file the container names.
struct JWContainer {
  std::string fullPath;   // "full-path"
  std::string mediaType;  // "media-type"
};

struct JWOpfManifest {
  std::optional<std::string> id;         // "id"
  std::optional<std::string> href;       // "href"
  std::optional<std::string> mediaType;  // "media-type"

  void initWithDictionary(const base::XmlAttributes& attributes);
  // "id", "href", "media-type": the values that are set.
  nlohmann::json proxyForDictionary() const;
};

struct JWOpfSpine {
  std::optional<std::string> idref;  // "idref"

  void initWithDictionary(const base::XmlAttributes& attributes);
  nlohmann::json proxyForDictionary() const;
};

struct JWOpfGuide {
  std::optional<std::string> href;   // "href"
  std::optional<std::string> title;  // "title"
  std::optional<std::string> type;   // "type"

  void initWithDictionary(const base::XmlAttributes& attributes);
  nlohmann::json proxyForDictionary() const;
};

// One navigation point of the NCX: a chapter.
struct JWNcxNavPoint {
  std::optional<std::string> id;    // "id"
  int64_t playOrder = 0;            // the integer value of "playOrder"
  std::optional<std::string> text;  // "text", blanks trimmed at both ends
  std::optional<std::string> src;   // "src"

  void initWithDictionary(const base::XmlAttributes& values);
  // "id", "playOrder" (a 32-bit number), "text", "src": the values that are set.
  nlohmann::json proxyForDictionary() const;
};

struct JWOpfMetadata {
  std::string title, creator, subject, description, contributor, date, type, format, identifier, source, language,
      relation, coverage, rights, publisher;

  // The field a "dc:" element names ("dc:title" -> title); nullptr for any other element.
  std::string* fieldForElement(const std::string& qualifiedName);
};
