#pragma once
// XML event reading (SAX) on the calling thread, and the readable text of an HTML page.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace base {

// Attributes of one element by qualified name ("xmlns:dc", "full-path"), namespace
// declarations included.
using XmlAttributes = std::map<std::string, std::string>;

class XmlSaxHandler {
 public:
  virtual ~XmlSaxHandler() = default;
  // `qualifiedName` is the name as written ("dc:title").
  virtual void startElement(const std::string& qualifiedName, const XmlAttributes& attributes) {
    (void)qualifiedName;
    (void)attributes;
  }
  // Text and CDATA, entities resolved; one run of text may arrive in several calls.
  virtual void characters(std::string_view text) { (void)text; }
  virtual void endElement(const std::string& qualifiedName) { (void)qualifiedName; }
};

// Reads a document and reports its events to the handler. Parsing stops at the first
// well-formedness error (no event is reported after it) or when the handler calls abort().
// No network access and no external entities are loaded. What internal entities expand to is
// bounded: once a document's text and its expansions pass kMaxEntityExpansion / 2 bytes, the
// expansions may at most double the document (for a document in an encoding other than UTF-8,
// UTF-16, ISO-8859-1 or ASCII: kMaxEntityExpansion bytes of entity text in all, each use
// counted); a document that expands further fails.
class XmlSaxParser {
 public:
  static constexpr uint64_t kMaxEntityExpansion = 8u << 20;

  explicit XmlSaxParser(XmlSaxHandler& handler);
  ~XmlSaxParser();
  XmlSaxParser(const XmlSaxParser&) = delete;
  XmlSaxParser& operator=(const XmlSaxParser&) = delete;

  // True when the whole document was read without error. Does not log: the caller decides.
  bool parse(std::string_view document);
  // From inside a handler call: stop after the current event; parse() returns false.
  void abort();

  // After a failed parse: a one-line description ("line 3: Opening and ending tag mismatch...")
  // and the line number (0 when aborted).
  const std::string& errorMessage() const { return errorMessage_; }
  int errorLine() const { return errorLine_; }

  struct Impl;

 private:
  // 1 read, 0 failed, -1 when expat does not know the document's encoding (nothing reported).
  int parseWithExpat(std::string_view document);
  bool parseWithLibxml(std::string_view document);
  friend struct SaxBridge;
  XmlSaxHandler& handler_;
  std::unique_ptr<Impl> impl_;
  std::string errorMessage_;
  int errorLine_ = 0;
};

// The readable text of an HTML page: scripts and styles dropped, runs of white space folded to
// one blank, block elements and <br> ending lines, blank lines dropped; lines joined with "\n".
// `encoding` names the page's encoding when known ("GB18030"); empty lets the page's meta tag
// decide (UTF-8 otherwise).
struct HtmlText {
  std::string title;
  std::string text;
};
HtmlText htmlToText(std::string_view html, const std::string& encoding = {});

}  // namespace base
