/*
 * Checks the JSON readers and writer, the FNV-1a and SHA-256 hashes, and bundle lookups. Lenient
 * parsing accepts comments, a byte-order mark and trailing text, and it mends lone surrogate
 * escapes, while strict parsing refuses those. Both readers refuse nesting past kMaxJsonDepth.
 * readJsonObjectFile moves a file it cannot read to a numbered ".broken-N" name and returns an
 * empty object. The hash values are pinned because names stored on disk are built from them.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/Bundle.h"
#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Json.h"
#include "base/testing/TestEnvironment.h"

namespace {

class JsonTest : public base::testing::TestEnvironment {};

TEST_F(JsonTest, LenientReadingAcceptsWhatOthersWrite) {
  struct Row {
    const char* name;
    std::string text;
    std::string expectedCompact;  // empty: must fail
  };
  std::vector<Row> rows = {
      {"line comment", "{\"a\":1 // one\n}", "{\"a\":1}"},
      {"block comment", "/* head */ [1,2]", "[1,2]"},
      {"trailing text", "{\"a\":true} garbage", "{\"a\":true}"},
      {"byte-order mark", "\xEF\xBB\xBF{\"a\":null}", "{\"a\":null}"},
      {"lone high surrogate", "{\"t\":\"x\\ud800y\"}", "{\"t\":\"x\xEF\xBF\xBDy\"}"},
      {"lone low surrogate", "[\"\\udc00\"]", "[\"\xEF\xBF\xBD\"]"},
      {"valid pair kept", "[\"\\ud83d\\ude00\"]", "[\"\xF0\x9F\x98\x80\"]"},
      {"raw U+2028",
       "[\"a\xE2\x80\xA8"
       "b\"]",
       "[\"a\xE2\x80\xA8"
       "b\"]"},
      {"escaped quote before surrogate", "[\"\\\"\\ud800\"]", "[\"\\\"\xEF\xBF\xBD\"]"},
      {"nothing readable", "   ", ""},
      {"cut short", "{\"a\": [1, 2", ""},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto j = base::parseJsonLenient(row.text);
    // An empty expectation marks a row that must not parse.
    if (row.expectedCompact.empty()) {
      EXPECT_FALSE(j.has_value());
    } else {
      ASSERT_TRUE(j.has_value());
      EXPECT_EQ(base::writeJson(*j), row.expectedCompact);
    }
  }
}

TEST_F(JsonTest, StrictReadingRefusesTheLenientCases) {
  EXPECT_FALSE(base::parseJsonStrict("{\"a\":1} x"));
  EXPECT_FALSE(base::parseJsonStrict("// c\n1"));
  EXPECT_TRUE(base::parseJsonStrict("{\"a\":[1,2.5,\"x\"]}"));
}

// `depth` nested arrays (or objects) around a number.
std::string nested(int depth, bool objects) {
  std::string text;
  // nested(2, true) gives {"k":{"k":1}} and nested(3, false) gives [[[1]]], with no spaces, so a
  // compact write reproduces the text exactly.
  for (int i = 0; i < depth; ++i) text += objects ? "{\"k\":" : "[";
  text += "1";
  for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
  return text;
}

TEST_F(JsonTest, DocumentsNestedTooDeeplyAreRefusedByBothReaders) {
  struct Row {
    int depth;
    bool readable;
  };
  // The limit itself is readable, one level more is refused, and 100000 levels are refused by both
  // readers.
  for (Row row : {Row{base::kMaxJsonDepth, true}, Row{base::kMaxJsonDepth + 1, false}, Row{100000, false}}) {
    for (bool objects : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.depth << (objects ? " objects" : " arrays"));
      const std::string text = nested(row.depth, objects);
      auto strict = base::parseJsonStrict(text);
      auto lenient = base::parseJsonLenient(text);
      EXPECT_EQ(strict.has_value(), row.readable);
      EXPECT_EQ(lenient.has_value(), row.readable);
      // What is read can be copied and written back.
      if (lenient) {
        // Copying into a plain nlohmann::json and writing it back checks that a value at the depth
        // limit survives both steps.
        EXPECT_EQ(base::writeJson(nlohmann::json(*lenient)), text);
      }
    }
  }
  // A deep value further inside an ordinary document refuses the whole document.
  EXPECT_FALSE(base::parseJsonLenient("{\"ok\": 1, \"deep\": " + nested(100000, false) + "}"));
}

TEST_F(JsonTest, AnObjectFileNestedTooDeeplyIsSetAside) {
  const auto file = home() / "settings.json";
  const std::string text = "{\"a\": " + nested(100000, true) + "}";
  ASSERT_TRUE(base::writeFileAtomically(file, text));
  expectErrorLog("set aside");
  // The unreadable file yields an empty object and is renamed to settings.json.broken-1 with its
  // bytes unchanged, not deleted.
  EXPECT_EQ(base::readJsonObjectFile(file), nlohmann::json::object());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(base::readFile(home() / "settings.json.broken-1"), text);
}

TEST_F(JsonTest, WritingKeepsBooleansApartFromNumbersAndSurvivesBadUtf8) {
  nlohmann::json j = {{"online", true}, {"count", 1}, {"bad", std::string("a\xff")}};
  // Keys come out sorted because nlohmann::json keeps objects in ordered maps. true is written as
  // true rather than 1, and the stray 0xff byte is replaced by the same bytes the surrogate rows
  // expect.
  EXPECT_EQ(base::writeJson(j), "{\"bad\":\"a\xEF\xBF\xBD\",\"count\":1,\"online\":true}");
}

TEST(HashTest, FnvValuesNeverChange) {
  // These names are on users' disks: the values are fixed forever.
  EXPECT_EQ(base::fnv1a64(""), 14695981039346656037ull);
  EXPECT_EQ(base::hashString("a"), "12638187200555641996");
  EXPECT_EQ(base::hashString("foobar"), "9625390261332436968");
  // hashString is the decimal text of fnv1a64.
  EXPECT_EQ(base::hashString("http://127.0.0.1/cover/1.jpg"),
            std::to_string(base::fnv1a64("http://127.0.0.1/cover/1.jpg")));
  EXPECT_EQ(base::hashString("\xe7\xac\xac\xe4\xb8\x80\xe7\xab\xa0"), "6996595187280339696");
}

TEST(HashTest, Sha256GivesTheStandardsValues) {
  // The vectors of FIPS 180-4's examples: no block, one, two (the padding in a block of its own),
  // and many; shortened record names carry these values on users' disks.
  struct Row {
    std::string bytes;
    const char* hex;
  };
  const Row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The input's length rather than its bytes identifies a failing row, since one input is a
  // million bytes long.
  for (const Row& row : rows) EXPECT_EQ(base::sha256Hex(row.bytes), row.hex) << row.bytes.size() << " bytes";
}

class BundleTest : public base::testing::TestEnvironment {};

TEST_F(BundleTest, InfoStringsAndPropertyLists) {
  EXPECT_FALSE(base::Bundle::infoString("CFBundleShortVersionString").empty());
  // A key with no localized string comes back as itself.
  EXPECT_EQ(base::Bundle::localizedString("no such key"), "no such key");
  auto plist = base::Bundle::parsePropertyList(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>APP_KEY</key><string>k1</string>"
      "<key>n</key><integer>3</integer><key>on</key><true/><key>list</key><array><real>1.5</real></array>"
      "</dict></plist>");
  ASSERT_TRUE(plist.has_value());
  EXPECT_EQ((*plist)["APP_KEY"], "k1");
  EXPECT_EQ((*plist)["n"], 3);
  EXPECT_EQ((*plist)["on"], true);
  EXPECT_EQ((*plist)["list"][0], 1.5);
  // A dict holding a value without its key is refused as a whole.
  EXPECT_FALSE(base::Bundle::parsePropertyList("<plist><dict><string>x</string></dict></plist>"));
  // A resource name that climbs out with ".." finds no path.
  EXPECT_FALSE(base::Bundle::pathForResource("../Info", "json"));
}

}  // namespace
