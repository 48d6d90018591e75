/*
 * Drives a caller's SAX handler from an XML document, and turns HTML into plain text. parse tries
 * expat first. Only when expat reports an unknown encoding does it parse again with libxml2's push
 * parser. Both parsers' callbacks go through SaxBridge to the handler's startElement, endElement
 * and characters. Impl is the state the callbacks share with the parser: the owner that reaches
 * the handler, the live parser that abort() stops, the aborted flag every callback checks, and the
 * entity-expansion count. htmlToText lets libxml2 build an HTML tree, and TextCollector walks it
 * into trimmed lines.
 */
#include "xml/XmlLibrary.h"
// (first: it reads the libxml2 headers before redirecting libxml2's names)
#include "base/Xml.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace base {

struct XmlSaxParser::Impl {
  // Back pointer set by the constructor; the callbacks reach handler_ only through it.
  XmlSaxParser* owner = nullptr;
  // Non-null only while a libxml2 parse runs, so that abort() can stop it.
  xmlParserCtxtPtr context = nullptr;
  // Non-null only while an expat parse runs; it is cleared before the parser is freed.
  XML_Parser expat = nullptr;
  // Set by abort() or by the entity bound. Every callback returns early once it is set, and each
  // parse clears it at its start.
  bool aborted = false;
  // Bytes of internal entity text expanded so far, and whether the bound stopped the parse.
  uint64_t entityBytes = 0;
  bool entityLimitHit = false;
};

namespace {

// xmlInitParser runs once per process, even when several threads parse at the same moment.
void initLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// Views libxml2's unsigned-char strings as char strings without copying them.
const char* str(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// libxml2 keeps the user data in the context; ours is the parser's Impl.
XmlSaxParser::Impl* implOf(void* ctx) {
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  // parseWithLibxml sets userData to the context itself, so ctx is the context and _private holds
  // the Impl.
  return static_cast<XmlSaxParser::Impl*>(context->_private);
}

// Installed for warnings and errors so that libxml2 prints nothing; the failure is read back later
// with xmlCtxtGetLastError.
void ignoreMessage(void*, const char*, ...) {}

// Hands a document to a parser in slices (the parsers take an int length), the last one marked,
// an empty document as one empty last slice; false as soon as a slice fails.
template <class Feed>
bool feedInSlices(std::string_view document, Feed&& feed) {
  constexpr std::size_t kSlice = 1 << 20;
  std::size_t offset = 0;
  do {
    // Each slice is at most 1 MiB, so n fits in an int. A 2.5 MiB document goes out as 1 MiB, 1
    // MiB, and then 0.5 MiB marked last.
    const std::size_t n = std::min(kSlice, document.size() - offset);
    const bool last = offset + n == document.size();
    if (!feed(document.data() + offset, static_cast<int>(n), last)) return false;
    offset += n;
  } while (offset < document.size());
  return true;
}

}  // namespace

// Bridges from libxml2's SAX1 callbacks (qualified names, attributes as written).
struct SaxBridge {
  static void startElement(void* ctx, const xmlChar* name, const xmlChar** atts) {
    auto* impl = implOf(ctx);
    if (impl->aborted) return;
    XmlAttributes attributes;
    // atts alternates name and value and ends with a null entry; it may itself be null, and a
    // missing value becomes the empty string.
    for (int i = 0; atts && atts[i]; i += 2) {
      attributes[str(atts[i])] = atts[i + 1] ? str(atts[i + 1]) : "";
    }
    impl->owner->handler_.startElement(str(name), attributes);
  }
  static void endElement(void* ctx, const xmlChar* name) {
    auto* impl = implOf(ctx);
    if (impl->aborted) return;
    impl->owner->handler_.endElement(str(name));
  }
  // Every entity reference of the document (and of the entities' own text) is looked up here;
  // each use of an internal entity counts its text. Past the bound the parse stops: a small
  // document may not expand into an unbounded one.
  static xmlEntityPtr getEntity(void* ctx, const xmlChar* name) {
    auto* impl = implOf(ctx);
    // Once aborted, each further lookup stops the parser again and finds no entity.
    if (impl->aborted) {
      xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
      return nullptr;
    }
    xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY) {
      // A negative length counts as zero. An internal entity of 1000 characters used 10 times adds
      // 10000 bytes.
      impl->entityBytes += static_cast<uint64_t>(std::max(entity->length, 0));
      if (impl->entityBytes > XmlSaxParser::kMaxEntityExpansion) {
        impl->entityLimitHit = true;
        impl->aborted = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
        return nullptr;
      }
    }
    return entity;
  }
  // Also installed for CDATA and ignorable whitespace, so the handler sees every piece of text.
  // The text is not NUL-terminated, and length bounds it.
  static void characters(void* ctx, const xmlChar* text, int length) {
    auto* impl = implOf(ctx);
    if (impl->aborted) return;
    impl->owner->handler_.characters(std::string_view(str(text), static_cast<std::size_t>(length)));
  }

  // expat's callbacks (no namespace processing: names and attributes as written).
  static void expatStart(void* data, const XML_Char* name, const XML_Char** atts) {
    // data is the Impl passed to XML_SetUserData.
    auto* impl = static_cast<XmlSaxParser::Impl*>(data);
    if (impl->aborted) return;
    XmlAttributes attributes;
    for (int i = 0; atts && atts[i]; i += 2) attributes[atts[i]] = atts[i + 1] ? atts[i + 1] : "";
    impl->owner->handler_.startElement(name, attributes);
  }
  static void expatEnd(void* data, const XML_Char* name) {
    auto* impl = static_cast<XmlSaxParser::Impl*>(data);
    if (impl->aborted) return;
    impl->owner->handler_.endElement(name);
  }
  static void expatText(void* data, const XML_Char* text, int length) {
    auto* impl = static_cast<XmlSaxParser::Impl*>(data);
    if (impl->aborted) return;
    impl->owner->handler_.characters(std::string_view(text, static_cast<std::size_t>(length)));
  }
};

// Only a reference to the handler is kept, so the handler must outlive the parser.
XmlSaxParser::XmlSaxParser(XmlSaxHandler& handler) : handler_(handler), impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
}

XmlSaxParser::~XmlSaxParser() = default;

// Can be called from inside a handler callback. The flag is set first so that any callback still
// delivered is ignored. XML_FALSE makes expat's stop final rather than a resumable pause.
void XmlSaxParser::abort() {
  impl_->aborted = true;
  if (impl_->expat) XML_StopParser(impl_->expat, XML_FALSE);
  if (impl_->context) xmlStopParser(impl_->context);
}

// parseWithExpat returns 1 for success, 0 for failure and -1 for an unknown encoding; only the
// last case falls back to libxml2.
bool XmlSaxParser::parse(std::string_view document) {
  const int read = parseWithExpat(document);
  if (read >= 0) return read == 1;
  return parseWithLibxml(document);
}

int XmlSaxParser::parseWithExpat(std::string_view document) {
  errorMessage_.clear();
  errorLine_ = 0;
  impl_->aborted = false;
  XML_Parser parser = XML_ParserCreate(nullptr);  // the document's own encoding
  if (!parser) {
    errorMessage_ = "cannot create an XML parser";
    return 0;
  }
  XML_SetUserData(parser, impl_.get());
  XML_SetElementHandler(parser, &SaxBridge::expatStart, &SaxBridge::expatEnd);
  XML_SetCharacterDataHandler(parser, &SaxBridge::expatText);
  // expat starts checking once its output passes half the bound, and from then on fails when the
  // output grows past twice the input.
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kMaxEntityExpansion / 2);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 2.0f);
  impl_->expat = parser;

  const bool failed = !feedInSlices(document, [&](const char* data, int n, bool last) {
    // The aborted test also ends the feed when the handler called abort() during this slice.
    return XML_Parse(parser, data, n, last ? 1 : 0) == XML_STATUS_OK && !impl_->aborted;
  });

  int result = failed ? 0 : 1;
  if (failed) {
    const XML_Error code = XML_GetErrorCode(parser);
    // aborted is tested before the error code, because expat reports a stop as an error of its
    // own.
    if (impl_->aborted) {
      errorMessage_ = "parsing aborted";
    } else if (code == XML_ERROR_UNKNOWN_ENCODING) {
      // errorMessage_ stays empty; parse will hand the document to libxml2.
      result = -1;
    } else if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) {
      // kMaxEntityExpansion >> 21 is half the bound, the activation threshold set above, expressed
      // in MiB.
      errorMessage_ =
          "entities expand the document more than twofold past " + std::to_string(kMaxEntityExpansion >> 21) + " MB";
    } else {
      errorLine_ = static_cast<int>(XML_GetCurrentLineNumber(parser));
      const XML_LChar* message = XML_ErrorString(code);
      errorMessage_ = "line " + std::to_string(errorLine_) + ": " + (message ? message : "not well-formed");
    }
  }
  // Cleared before the free, so an abort() after the parse touches no freed parser.
  impl_->expat = nullptr;
  XML_ParserFree(parser);
  return result;
}

bool XmlSaxParser::parseWithLibxml(std::string_view document) {
  initLibxml();
  errorMessage_.clear();
  errorLine_ = 0;
  impl_->aborted = false;
  // The expansion count starts again at zero for each document.
  impl_->entityBytes = 0;
  impl_->entityLimitHit = false;

  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);  // initialized = 0: SAX1 callbacks, names as written
  sax.startElement = &SaxBridge::startElement;
  sax.endElement = &SaxBridge::endElement;
  sax.characters = &SaxBridge::characters;
  // Routing entity lookups through the bridge lets every expansion be counted.
  sax.getEntity = &SaxBridge::getEntity;
  sax.cdataBlock = &SaxBridge::characters;
  sax.ignorableWhitespace = &SaxBridge::characters;
  sax.warning = &ignoreMessage;
  sax.error = &ignoreMessage;
  sax.fatalError = &ignoreMessage;

  // A push parser with no initial bytes and no file name; the encoding comes from the document
  // itself.
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  if (!context) {
    errorMessage_ = "cannot create an XML parser";
    return false;
  }
  // The SAX callbacks get the context; our state rides in _private.
  context->_private = impl_.get();
  // Setting userData to the context makes libxml2 pass the context as ctx, which implOf and
  // xmlSAX2GetEntity both need.
  context->userData = context;
  // NONET stops libxml2 from fetching anything over the network, and NOCDATA delivers CDATA as
  // ordinary text.
  xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOCDATA);
  impl_->context = context;

  bool failed = !feedInSlices(document, [&](const char* data, int n, bool last) {
    // wellFormed is checked after each slice, so the feed stops at the first slice with an error.
    return xmlParseChunk(context, data, n, last ? 1 : 0) == 0 && context->wellFormed && !impl_->aborted;
  });

  if (failed || !context->wellFormed || impl_->aborted) {
    // The entity bound is tested first because hitting it also sets aborted.
    if (impl_->entityLimitHit) {
      errorMessage_ = "entities expand to more than " + std::to_string(kMaxEntityExpansion >> 20) + " MB";
    } else if (impl_->aborted) {
      errorMessage_ = "parsing aborted";
    } else {
      const xmlError* error = xmlCtxtGetLastError(context);
      errorLine_ = error ? error->line : 0;
      std::string message = error && error->message ? error->message : "not well-formed";
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
      errorMessage_ = "line " + std::to_string(errorLine_) + ": " + message;
    }
    failed = true;
  }
  // Cleared before the context is freed, for the same reason as the expat parser.
  impl_->context = nullptr;
  // A document that declares entities gets a document of libxml2's own to hold them, which
  // the context does not free.
  if (context->myDoc) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
  xmlFreeParserCtxt(context);
  return !failed;
}

namespace {

// Elements whose content never reaches the text. "head" holds the title, so htmlToText fetches the
// title separately.
bool isSkipped(const char* name) {
  return !std::strcmp(name, "script") || !std::strcmp(name, "style") || !std::strcmp(name, "noscript") ||
         !std::strcmp(name, "template") || !std::strcmp(name, "head");
}

// Elements that start and end a line in the text; names are compared exactly with strcmp.
bool isBlock(const char* name) {
  static const char* const kBlocks[] = {"p",     "div",  "br",    "li",   "ul",         "ol",     "h1",      "h2",
                                        "h3",    "h4",   "h5",    "h6",   "tr",         "table",  "section", "article",
                                        "pre",   "hr",   "dd",    "dt",   "blockquote", "header", "footer",  "nav",
                                        "aside", "form", "title", "body", "dl",         "figure", "main",    "address"};
  for (const char* block : kBlocks) {
    if (!std::strcmp(name, block)) return true;
  }
  return false;
}

// Builds text in which a run of whitespace becomes one space that is never written at a line
// start, and block elements break lines. pendingBlank records whitespace that has been seen but
// not yet written.
struct TextCollector {
  std::string text;
  bool pendingBlank = false;

  // Never writes an empty line or a newline at the very start, and drops any pending blank.
  void endLine() {
    pendingBlank = false;
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
  }
  void add(const char* s, bool preformatted) {
    for (const char* p = s; *p; ++p) {
      const char c = *p;
      // Inside "pre", characters are kept as they are, but newlines go through endLine. So
      // "a\n\nb" becomes "a\nb".
      if (preformatted) {
        if (c == '\n') {
          endLine();
        } else {
          text.push_back(c);
        }
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        pendingBlank = true;
        continue;
      }
      // "  hello \t world " becomes "hello world"; a trailing blank is written only if another
      // character follows it.
      if (pendingBlank && !text.empty() && text.back() != '\n') text.push_back(' ');
      pendingBlank = false;
      text.push_back(c);
    }
  }
  // Walks node and its following siblings, recursing into children; "pre" holds for its whole
  // subtree. Other node types, such as comments, are passed over.
  void walk(xmlNodePtr node, bool preformatted) {
    for (xmlNodePtr n = node; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content) add(str(n->content), preformatted);
      } else if (n->type == XML_ELEMENT_NODE) {
        const char* name = str(n->name);
        if (isSkipped(name)) continue;
        const bool block = isBlock(name);
        if (block) endLine();
        walk(n->children, preformatted || !std::strcmp(name, "pre"));
        if (block) endLine();
      }
    }
  }
};

// Depth-first search in document order, so the first match in the document wins.
xmlNodePtr findElement(xmlNodePtr node, const char* name) {
  for (xmlNodePtr n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && !std::strcmp(str(n->name), name)) return n;
    if (xmlNodePtr found = findElement(n->children, name)) return found;
  }
  return nullptr;
}

// Applies the same whitespace rules as the text: a title of "  My\n  Book " becomes "My Book".
std::string collapse(const std::string& s) {
  TextCollector c;
  c.add(s.c_str(), false);
  return c.text;
}

}  // namespace

HtmlText htmlToText(std::string_view html, const std::string& encoding) {
  initLibxml();
  HtmlText result;
  // An empty input returns an empty title and empty text without calling the parser.
  if (html.empty()) return result;
  htmlDocPtr doc =
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, encoding.empty() ? nullptr : encoding.c_str(),
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc) return result;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (xmlNodePtr title = findElement(root, "title")) {
    // The returned copy is owned by the caller and released below with xmlFree.
    xmlChar* content = xmlNodeGetContent(title);
    if (content) {
      result.title = collapse(str(content));
      xmlFree(content);
    }
  }
  TextCollector collector;
  collector.walk(root, false);
  // Trim each line and drop empty ones.
  std::string& out = result.text;
  std::size_t start = 0;
  const std::string& all = collector.text;
  // Using <= also handles a last line that has no trailing newline. Collector text " a \n\n b"
  // gives "a\nb".
  while (start <= all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string_view line(all.data() + start, end - start);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!line.empty()) {
      if (!out.empty()) out.push_back('\n');
      out.append(line);
    }
    start = end + 1;
  }
  // The tree is freed only after every string it held has been copied into result.
  xmlFreeDoc(doc);
  return result;
}

}  // namespace base
