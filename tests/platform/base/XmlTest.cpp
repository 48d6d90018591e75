/*
 * Drives XmlSaxParser over OPF-like documents, malformed ones, declared encodings and entity
 * declarations, and htmlToText over an HTML page. Recorder turns each callback into one line, so a
 * whole parse compares against a list of strings. Counter only adds up bytes, so large expansions
 * can be measured without being held. The tests check the parser's return value with errorLine and
 * errorMessage, an abort called from a handler, the kMaxEntityExpansion bound, and malloc
 * statistics to catch memory kept across parses.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include "base/Xml.h"
#include "base/testing/TestEnvironment.h"

namespace {

class XmlTest : public base::testing::TestEnvironment {};

// Writes every event as one line; text runs are joined so split deliveries do not matter.
class Recorder : public base::XmlSaxHandler {
 public:
  // One line per element start or end and per non-blank text run, in delivery order.
  std::vector<std::string> events;
  // Text gathered since the last element event, since characters may arrive in several runs.
  std::string text;
  // When set, startElement can abort the parse; left null, no abort happens.
  base::XmlSaxParser* parser = nullptr;
  // Name of the element whose start triggers the abort.
  std::string abortAt;

  void flush() {
    // Runs made only of spaces, newlines and tabs are dropped, so indentation between elements
    // adds no events.
    if (text.find_first_not_of(" \n\t") != std::string::npos) events.push_back("text " + text);
    text.clear();
  }
  void startElement(const std::string& name, const base::XmlAttributes& attributes) override {
    flush();
    std::string line = "start " + name;
    // The expected lines list attributes alphabetically by key rather than as written (meta has
    // name before content), so they rely on the iteration order of XmlAttributes; namespace
    // declarations arrive as ordinary attributes.
    for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
    events.push_back(line);
    // Aborting from inside the callback makes parse return false after this event.
    if (name == abortAt && parser) parser->abort();
  }
  void characters(std::string_view run) override { text.append(run); }
  void endElement(const std::string& name) override {
    flush();
    events.push_back("end " + name);
  }
};

// Mixes namespace prefixes, a predefined entity, hex and decimal character references, a CDATA
// section and self-closing elements; the expected events show each one resolved.
const char* const kOpf = R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" unique-identifier="id" version="2.0">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
    <dc:title>孙子兵法 &amp; 注</dc:title>
    <dc:creator opf:role="aut">孙武</dc:creator>
    <meta name="cover" content="cover-image"/>
  </metadata>
  <manifest>
    <item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
    <item id="c1" href="Text/第一章.xhtml" media-type="application/xhtml+xml"/>
  </manifest>
  <spine toc="ncx"><itemref idref="c1"/></spine>
  <guide><reference type="text" title="&#x5F00;&#22987;" href="Text/第一章.xhtml"/></guide>
  <tour><![CDATA[a < b]]></tour>
</package>)";

TEST_F(XmlTest, ReportsQualifiedNamesAttributesAndTextOfAnOpf) {
  Recorder recorder;
  base::XmlSaxParser parser(recorder);
  ASSERT_TRUE(parser.parse(kOpf)) << parser.errorMessage();
  const std::vector<std::string> expected = {
      "start package unique-identifier=id version=2.0 xmlns=http://www.idpf.org/2007/opf",
      "start metadata xmlns:dc=http://purl.org/dc/elements/1.1/ xmlns:opf=http://www.idpf.org/2007/opf",
      "start dc:title",
      "text 孙子兵法 & 注",
      "end dc:title",
      "start dc:creator opf:role=aut",
      "text 孙武",
      "end dc:creator",
      "start meta content=cover-image name=cover",
      "end meta",
      "end metadata",
      "start manifest",
      "start item href=toc.ncx id=ncx media-type=application/x-dtbncx+xml",
      "end item",
      "start item href=Text/第一章.xhtml id=c1 media-type=application/xhtml+xml",
      "end item",
      "end manifest",
      "start spine toc=ncx",
      "start itemref idref=c1",
      "end itemref",
      "end spine",
      "start guide",
      "start reference href=Text/第一章.xhtml title=开始 type=text",
      "end reference",
      "end guide",
      "start tour",
      "text a < b",
      "end tour",
      "end package",
  };
  EXPECT_EQ(recorder.events, expected);
}

TEST_F(XmlTest, StopsAtTheFirstErrorAndReportsItsLine) {
  struct Row {
    const char* what;
    std::string document;
    int line;
    const char* lastEvent;
  };
  // line is where the error is reported, counting from 1; lastEvent is the last event delivered
  // before the stop, which shows that events before the error still reach the handler; the empty
  // document has none to check.
  const std::vector<Row> rows = {
      {"mismatched tag", "<a>\n<b>x</c>\n<d/></a>", 2, "start b"},
      {"undefined entity", "<a>\n<b/>&nope;<c/></a>", 2, "end b"},
      {"truncated", "<a><b>text", 1, "start b"},
      {"two roots", "<a/>\n<b/>", 2, "end a"},
      {"empty", "", 1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Recorder recorder;
    base::XmlSaxParser parser(recorder);
    EXPECT_FALSE(parser.parse(row.document));
    EXPECT_EQ(parser.errorLine(), row.line) << parser.errorMessage();
    EXPECT_FALSE(parser.errorMessage().empty());
    if (row.lastEvent) {
      ASSERT_FALSE(recorder.events.empty());
      EXPECT_EQ(recorder.events.back(), row.lastEvent);
    }
  }
}

TEST_F(XmlTest, HandlerCanAbortAndNoExternalEntityIsRead) {
  Recorder recorder;
  base::XmlSaxParser parser(recorder);
  recorder.parser = &parser;
  recorder.abortAt = "manifest";
  EXPECT_FALSE(parser.parse(kOpf));
  // No event follows the aborted start.
  EXPECT_EQ(recorder.events.back(), "start manifest");

  // An external entity naming a local file must not pull its contents in.
  Recorder second;
  base::XmlSaxParser reader(second);
  // The result of parse is not checked, only that the entity's reference adds no text.
  reader.parse(R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/hostname">]><a>&x;</a>)");
  for (const auto& e : second.events) EXPECT_EQ(e.find("text"), std::string::npos) << e;

  // The parser can be used again.
  Recorder third;
  base::XmlSaxParser again(third);
  // Both parses succeed on the same object, and the shared recorder gathers a start, a text and an
  // end from each, six events in all.
  EXPECT_TRUE(again.parse("<a>1</a>"));
  EXPECT_TRUE(again.parse("<b>2</b>"));
  EXPECT_EQ(third.events.size(), 6u);
}

TEST_F(XmlTest, ReadsDocumentsInTheEncodingTheyDeclare) {
  // UTF-16 with its byte order mark, and GBK (which the XML reader hands to a second reader).
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a t=\"孙\">子</a>")) {
    // Each UTF-16 unit is written low byte first after the FF FE mark, giving UTF-16LE.
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"UTF-16", utf16},
      {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<a t=\"\xCB\xEF\">\xD7\xD3</a>"},
      {"GBK, then broken", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<a t=\"\xCB\xEF\">\xD7\xD3</b>"},
  };
  for (const auto& [what, document] : rows) {
    SCOPED_TRACE(what);
    Recorder recorder;
    base::XmlSaxParser parser(recorder);
    // Rows named broken must fail; the others must succeed.
    const bool broken = std::string_view(what).find("broken") != std::string_view::npos;
    EXPECT_EQ(parser.parse(document), !broken) << parser.errorMessage();
    ASSERT_GE(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0], "start a t=孙");
    if (broken) {
      EXPECT_EQ(parser.errorLine(), 2) << parser.errorMessage();
    } else {
      EXPECT_EQ(recorder.events, (std::vector<std::string>{"start a t=孙", "text 子", "end a"}));
    }
  }
}

// Counts what a handler receives, without keeping it.
class Counter : public base::XmlSaxHandler {
 public:
  // Bytes of all text runs, counted as delivered.
  uint64_t textBytes = 0;
  // Bytes of all attribute values; keys are not counted.
  uint64_t attributeBytes = 0;
  void startElement(const std::string&, const base::XmlAttributes& attributes) override {
    for (const auto& [key, value] : attributes) attributeBytes += value.size();
  }
  void characters(std::string_view run) override { textBytes += run.size(); }
};

// A document declaring `entity` (`length` letters) and using it `uses` times in text or in
// an attribute.
std::string entityDocument(std::size_t length, std::size_t uses, bool inAttribute) {
  std::string refs;
  // For example, length 3 with two uses in text gives <!DOCTYPE a [<!ENTITY e
  // "xxx">]><a>&e;&e;</a>.
  for (std::size_t i = 0; i < uses; ++i) refs += "&e;";
  return "<!DOCTYPE a [<!ENTITY e \"" + std::string(length, 'x') + "\">]>" +
         (inAttribute ? "<a v=\"" + refs + "\"/>" : "<a>" + refs + "</a>");
}

TEST_F(XmlTest, InternalEntitiesExpandOnlyWithinABound) {
  const uint64_t bound = base::XmlSaxParser::kMaxEntityExpansion;
  // A few uses read as expanded text.
  Counter small;
  base::XmlSaxParser smallParser(small);
  EXPECT_TRUE(smallParser.parse(entityDocument(1000, 50, false)));
  // 50 uses of 1000 letters: 50,000 bytes reach characters.
  EXPECT_EQ(small.textBytes, 50000u);

  // A kilobyte used 20,000 times (60 KB of document, 20 MB of text) stops at the bound.
  Counter big;
  base::XmlSaxParser bigParser(big);
  EXPECT_FALSE(bigParser.parse(entityDocument(1000, 20000, false)));
  // The failure must name its cause: the message contains "entities expand".
  EXPECT_NE(bigParser.errorMessage().find("entities expand"), std::string::npos) << bigParser.errorMessage();
  // Whatever text was delivered before the stop stays within the bound.
  EXPECT_LE(big.textBytes, bound);

  // Nothing grows past the bound in attributes either.
  Counter attribute;
  base::XmlSaxParser attributeParser(attribute);
  // Whether this parse fails is left open; only the total delivered through text and attributes is
  // bounded.
  attributeParser.parse(entityDocument(1000, 20000, true));
  EXPECT_LE(attribute.textBytes + attribute.attributeBytes, bound);
}

TEST_F(XmlTest, DocumentsDeclaringEntitiesLeaveNothingAllocated) {
  // Each parse of a document with an internal entity once left libxml2's entity document behind.
  const std::string document = entityDocument(200, 3, false);
  const auto parse = [&] {
    Counter counter;
    base::XmlSaxParser parser(counter);
    EXPECT_TRUE(parser.parse(document));
  };
  for (int i = 0; i < 20; ++i) parse();  // caches of the allocator and of libxml2 settle
  // uordblks is glibc's count of bytes in allocated blocks, read after the warm-up.
  const std::size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 1000; ++i) parse();
  const std::size_t after = mallinfo2().uordblks;
  // The 1000 parses may add under 64 KiB between them, about 65 bytes each, so anything kept per
  // parse shows up here.
  EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes";
}

TEST_F(XmlTest, HtmlToTextKeepsReadableTextAndTitle) {
  const std::string html =
      "<html><head><title> 第一章\n 开始 </title><style>p{color:red}</style>"
      "<script>var x = '<p>no</p>';</script></head>"
      "<body><h1>标题</h1><p>第一段   有  空格\n 换行</p><div>甲<br>乙<span> 丙</span></div>"
      "<p>&lt;tag&gt; &amp; &#x4E00;</p><pre>a\n  b</pre></body></html>";
  // Expected: the title trimmed with its newline and spaces collapsed, style and script contents
  // dropped, each block and br starting a new line, runs of spaces inside a paragraph collapsed,
  // entities and character references resolved, and the pre lines stripped of leading spaces.
  const base::HtmlText text = base::htmlToText(html);
  EXPECT_EQ(text.title, "第一章 开始");
  EXPECT_EQ(text.text, "标题\n第一段 有 空格 换行\n甲\n乙 丙\n<tag> & 一\na\nb");
  // The page's encoding can be given.
  const std::string gb = "<html><body><p>\xB5\xDA\xD2\xBB</p></body></html>";
  // The second argument names the page's charset, here for GB 18030 bytes.
  EXPECT_EQ(base::htmlToText(gb, "GB18030").text, "第一");
  // Empty input gives empty text.
  EXPECT_TRUE(base::htmlToText("").text.empty());
}

}  // namespace
