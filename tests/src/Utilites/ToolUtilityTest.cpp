/*
 * Tests the utility layer against the sandboxed home set up by TestEnvironment. It covers version
 * comparison, blank trimming, book paths found through marker folders below a home that can be
 * moved, file copies that never overwrite, rounding, hex colours, HTML stripping, URL coding,
 * UTF-16 substrings, network status notifications, and AES and DES round trips. Sandbox::setHome
 * changes which part of a path is searched for markers. The network status manager is a shared
 * singleton, so the test that changes its reader puts it back at the end.
 */
#include <gtest/gtest.h>

#include "Utilites/DesUtil.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/NSDataEncryption.h"
#include "Utilites/NSStringEx.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "base/Files.h"
#include "base/Notifications.h"
#include "base/Sandbox.h"
#include "base/testing/TestEnvironment.h"

namespace {

class UtilitiesTest : public base::testing::TestEnvironment {};

TEST_F(UtilitiesTest, CompareVersion) {
  struct Row {
    const char* a;
    const char* b;
    int expected;
  };
  for (auto row : std::vector<Row>{{"2.1.0", "2.1.0", 0},
                                   {"2.1.0", "2.2", -1},
                                   {"2.1.0", "2.0.9", 1},
                                   {"1.2", "1.2.1", -1},
                                   {"1.2.1", "1.2", 1},
                                   {"1.10", "1.9", 1},
                                   {"2.3.1.5", "2.3.1.9", 0},
                                   {"2.x", "2.0", 0}}) {
    SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
    EXPECT_EQ(ToolUtility::compareVersion(row.a, row.b), row.expected);
  }
}

TEST_F(UtilitiesTest, FilterStringBlank) {
  struct Row {
    std::string in, out;
  };
  // The rows show that blanks, including some multi-byte and control bytes, are cut from both
  // ends. A leading tab and a trailing carriage return are kept.
  for (auto row : std::vector<Row>{
           {"  x  ", "x"},
           {"\tx ", "\tx"},
           {"   ", ""},
           {"\xE3\x80\x80\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\xE3\x80\x80\n", "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0"},
           {"a\r", "a\r"},
           {"\xC2\xA0"
            "ab"
            "\x7F",
            "ab"},
           {"y", "y"}}) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(ToolUtility::filterStringBlank(row.in), row.out);
  }
}

TEST_F(UtilitiesTest, BookPaths) {
  EXPECT_EQ(ToolUtility::getBookRelativePath("/home/u/Documents/a.txt"), "Documents/a.txt");
  // When the marker appears twice, the path is taken from its last occurrence.
  EXPECT_EQ(ToolUtility::getBookRelativePath("/x/Library/Application Support/y/Library/Application Support/b.epub"),
            "Library/Application Support/b.epub");
  // A path with no marker, or an empty path, gives nullopt.
  EXPECT_FALSE(ToolUtility::getBookRelativePath("/tmp/b.txt"));
  EXPECT_FALSE(ToolUtility::filePathToFullPath(""));
  EXPECT_EQ(ToolUtility::filePathToFullPath("ReadCore/x"), ToolUtility::libraryDirectory() + "/ReadCore/x");
  EXPECT_EQ(ToolUtility::getBookNameFromPath("/h/Library/Application Support/Downloads/book.txt"), "book.txt");
  EXPECT_EQ(ToolUtility::getBookNameFromPath("/h/Library/Application Support/VQOnlineReadData/12"), "12");
}

// The data folder may lie anywhere: the markers are searched below it, so its books are named
// and made relative as on a phone, whose home holds no marker, whatever folders lie above it.
TEST_F(UtilitiesTest, BookPathsBelowAHomeAnywhereAreThoseOfAPhone) {
  struct Below {
    const char* path;
    const char* relative;  // nullptr: none
    const char* name;
  };
  const std::vector<Below> below = {
      {"Documents/a.txt", "Documents/a.txt", "a.txt"},
      {"Library/Application Support/Downloads/b.epub", "Library/Application Support/Downloads/b.epub", "b.epub"},
      {"Library/Application Support/VQOnlineReadData/vq_1", "Library/Application Support/VQOnlineReadData/vq_1",
       "vq_1"},
      {"Library/Application Support/ZSOnlineReadData/ab12", "Library/Application Support/ZSOnlineReadData/ab12",
       "ab12"},
      {"tmp/c/d.txt", nullptr, "d.txt"},
  };
  // root is the sandbox home that TestEnvironment set up, kept so the homes below can be built
  // inside it.
  const std::string root = base::Sandbox::home().string();
  // The homes include one outside the sandbox, some whose own paths contain marker names, one with
  // a trailing slash, and one spelled with "." and "..". In every case only the part below the
  // home is searched.
  for (const std::string& home :
       {std::string("/var/mobile/Applications/0A1B2C3D"), root + "/plain", root + "/u/Documents/novels",
        root + "/u/MyDocuments/x", root + "/u/Documents", root + "/u/Library/Application Support/p",
        root + "/u/Application Support/Downloads/h", root + "/u/Documents/novels/",
        root + "/u/./Documents/../Documents/n"}) {
    base::Sandbox::setHome(home);
    for (const auto& row : below) {
      // Each path is also tried with a doubled slash after the home, which must give the same
      // result.
      for (const std::string& spelled : {home + "/" + row.path, home + "//" + row.path}) {
        SCOPED_TRACE(spelled);
        EXPECT_EQ(ToolUtility::getBookRelativePath(spelled),
                  row.relative ? std::optional<std::string>(row.relative) : std::nullopt);
        EXPECT_EQ(ToolUtility::getBookNameFromPath(spelled), row.name);
      }
    }
  }
  // Spelled plainly, a path below a home given with "." and ".." is below it too.
  base::Sandbox::setHome(root + "/u/./Documents/../Documents/n");
  // The home and the path are compared in their plain form, so this path counts as below the home.
  EXPECT_EQ(ToolUtility::getBookRelativePath(root + "/u/Documents/n/Documents/a.txt"), "Documents/a.txt");
  // Outside the home the whole path is searched, as before.
  base::Sandbox::setHome(root + "/u/Documents/novels");
  // This path lies outside the home, so the first marker in the whole path is used and the
  // relative path starts at the outer Documents.
  EXPECT_EQ(ToolUtility::getBookRelativePath(root + "/u/Documents/other/Documents/a.txt"),
            "Documents/other/Documents/a.txt");
  // "novelsX" is not below the home "novels", so the name is whatever follows the first marker.
  EXPECT_EQ(ToolUtility::getBookNameFromPath(root + "/u/Documents/novelsX/a.txt"), "novelsX/a.txt");
  EXPECT_EQ(ToolUtility::bookNameAfterFirstMarker(root + "/u/Documents/novels/Documents/a.txt"),
            "novels/Documents/a.txt");
}

TEST_F(UtilitiesTest, CopyFileNeverOverwrites) {
  base::createDirectories(base::Sandbox::home() / "ReadCore");
  // This copies the bundled Info.json to ReadCore/copy.json and returns the path relative to the
  // home.
  EXPECT_EQ(ToolUtility::copyFile("Info", "json", "ReadCore", "copy"), "ReadCore/copy.json");
  auto first = base::readFile(base::Sandbox::home() / "ReadCore/copy.json");
  ASSERT_TRUE(first && !first->empty());
  ASSERT_TRUE(base::writeFile(base::Sandbox::home() / "ReadCore/copy.json", "mine"));
  // The second copy finds the file already there and leaves the hand-written contents alone.
  ToolUtility::copyFile("Info", "json", "ReadCore", "copy");
  EXPECT_EQ(base::readFile(base::Sandbox::home() / "ReadCore/copy.json"), "mine");
}

TEST_F(UtilitiesTest, SaveOutFileCopiesAHandedOverFileOnce) {
  const auto home = base::Sandbox::home();
  base::createDirectories(home / "Inbox");
  base::createDirectories(home / "Documents");
  ASSERT_TRUE(base::writeFile(home / "Inbox/长 夜.txt", "handed over"));
  // The file name is percent-encoded in the URL and must be decoded to find the file in Inbox.
  const std::string url = "file://" + (home / "Inbox").string() + "/%E9%95%BF%20%E5%A4%9C.txt";
  const std::string target = (home / "Documents/长 夜.txt").string();
  EXPECT_TRUE(ToolUtility::saveOutFile(url, target));
  EXPECT_EQ(base::readFile(target), "handed over");
  ASSERT_TRUE(base::writeFile(home / "Inbox/长 夜.txt", "second"));
  EXPECT_FALSE(ToolUtility::saveOutFile(url, target)) << "an existing file is kept";
  EXPECT_EQ(base::readFile(target), "handed over");
  // A missing source returns false and creates no target.
  EXPECT_FALSE(ToolUtility::saveOutFile("file://" + (home / "Inbox/missing.txt").string(),
                                        (home / "Documents/missing.txt").string()));
  EXPECT_FALSE(base::fileExists(home / "Documents/missing.txt"));
  // A target folder that does not exist also makes the save fail.
  EXPECT_FALSE(ToolUtility::saveOutFile(url, (home / "Nowhere/x.txt").string()));
}

TEST_F(UtilitiesTest, PointInRectIsStrict) {
  gfx::Rect r(10, 10, 20, 20);
  // Points on the left edge (x 10) or the bottom edge (y 30) are outside, so both bounds are
  // exclusive.
  EXPECT_TRUE(ToolUtility::pointInRect({11, 11}, r));
  EXPECT_FALSE(ToolUtility::pointInRect({10, 15}, r));
  EXPECT_FALSE(ToolUtility::pointInRect({15, 30}, r));
}

TEST_F(UtilitiesTest, RoundHalfUp) {
  // Exact halves go down and negatives move toward zero: 2.5 gives 2, 2.51 gives 3 and -2.7 gives
  // -2. In the rect, 0.6 gives 1, 1.5 gives 1, 10.2 gives 10 and 3.9 gives 4.
  EXPECT_EQ(roundHalfUp(2.5), 2);
  EXPECT_EQ(roundHalfUp(2.51), 3);
  EXPECT_EQ(roundHalfUp(-2.7), -2);
  EXPECT_EQ(roundHalfUp(0.0), 0);
  gfx::Rect r = rectRoundHalfUp(gfx::Rect(0.6, 1.5, 10.2, 3.9));
  EXPECT_EQ(r, gfx::Rect(1, 1, 10, 4));
}

TEST_F(UtilitiesTest, HexColours) {
  // Three digits are shorthand for six.
  EXPECT_EQ(UIColorEx::colorWithHexString("fff"), gfx::Color(1, 1, 1, 1));
  EXPECT_EQ(UIColorEx::colorWithHexString("3bb0fa"), gfx::Color(0x3b / 255.0, 0xb0 / 255.0, 0xfa / 255.0, 1));
  EXPECT_EQ(UIColorEx::colorWithHexString("3bb0fa"), UIColorManage::getThemeColor());
  // A leading '#' and a four-digit string are refused. Non-hex digit pairs such as "zz" become a 0
  // channel, but the string still gives a colour.
  EXPECT_FALSE(UIColorEx::colorWithHexString("#3bb0fa"));
  EXPECT_FALSE(UIColorEx::colorWithHexString("3bb0"));
  EXPECT_EQ(UIColorEx::colorWithHexString("zz0000"), gfx::Color(0, 0, 0, 1));
}

TEST_F(UtilitiesTest, HtmlStrippingAndUrlCoding) {
  EXPECT_EQ(NSStringHTML::stringByStrippingHTML("<p>a</p>"), "\na\n");
  struct Strip {
    std::string in, out;
  };
  // Each tag, from a '<' to the next '>', becomes a newline, so "<<z>>" leaves one '>'. An empty
  // "<>" and a lone '<' are kept.
  for (auto row : std::vector<Strip>{{"x<br/>y<<z>>", "x\ny\n>"},
                                     {"a<>b<c>", "a<>b\n"},
                                     {"<<>x>", "\nx>"},
                                     {"open < only", "open < only"},
                                     {"<p class=\"t\">\xE7\xAC\xAC</p>", "\n\xE7\xAC\xAC\n"},
                                     {"", ""}}) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(NSStringHTML::stringByStrippingHTML(row.in), row.out);
  }
  struct Row {
    std::string in, out;
  };
  // Only letters, digits and "-_.~" pass unchanged; every other byte, '%' included, is
  // percent-encoded and must decode back exactly.
  for (auto row : std::vector<Row>{{"a b", "a%20b"},
                                   {"a/b", "a%2Fb"},
                                   {"100%", "100%25"},
                                   {"%20", "%2520"},
                                   {"-_.~", "-_.~"},
                                   {"!*'();:@&=+$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
                                   {"\xE4\xB9\xA6", "%E4%B9%A6"}}) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(NSStringHTML::URLEncodedString(row.in), row.out);
    EXPECT_EQ(NSStringHTML::URLDecodedString(row.out), row.in);
  }
  // Decoding leaves '+' as it is, and an escape that does not form valid UTF-8 gives nullopt.
  EXPECT_EQ(NSStringHTML::URLDecodedString("a+b"), "a+b");
  EXPECT_FALSE(NSStringHTML::URLDecodedString("%ff"));
}

TEST_F(UtilitiesTest, SubstringsCountUtf16Units) {
  std::u16string text = u"第一章abc";
  // Positions count UTF-16 units, so the three Chinese characters take indices 0 to 2 and "abc"
  // starts at 3. Starting at the size gives nullopt, and a length past the end is cut short.
  EXPECT_FALSE(NSStringEx::subStringFromPos(text, text.size(), 1));
  EXPECT_EQ(NSStringEx::subStringFromPos(text, 3, 100), u"abc");
  // The third argument is the start position: "a" at 3 is missed when the search starts at 4.
  EXPECT_EQ(NSStringEx::locationOfSubStr(text, u"a", 4), NSStringEx::kNotFound);
  EXPECT_EQ(NSStringEx::locationOfSubStr(text, u"b", 2), 4u);
  EXPECT_TRUE(NSStringEx::isEndWithString("book.epub", ".epub"));
  // Hex reading stops at the first non-hex character, so "1f" gives 31.
  EXPECT_EQ(NSStringHex::integerValueFromHex("1fz"), 31u);
}

TEST_F(UtilitiesTest, NetworkStatusPostsOnlyWhenCrossingNone) {
  auto& nc = base::NotificationCenter::defaultCenter();
  std::vector<std::string> posts;
  auto a = nc.addObserver("networkConnectNoti", nullptr, [&](const base::Notification& n) { posts.push_back(n.name); });
  auto b =
      nc.addObserver("networkDisconnectNoti", nullptr, [&](const base::Notification& n) { posts.push_back(n.name); });
  auto& status = JWNetworkStatusManagement::shareManager();
  EXPECT_EQ(status.networkStatus(), 0u);
  // A connect notice is posted only when leaving 0, and a disconnect notice only when entering it:
  // 2 connects, 1 posts nothing, 0 disconnects, a repeated 0 posts nothing, and 2 connects again.
  for (uint32_t s : {2u, 1u, 0u, 0u, 2u}) status.setNetworkStatus(s);
  EXPECT_EQ(posts, (std::vector<std::string>{"networkConnectNoti", "networkDisconnectNoti", "networkConnectNoti"}));

  posts.clear();
  // The status is reset to 0, and anything that reset posts is cleared.
  status.setNetworkStatus(0);
  posts.clear();
  // With the reader answering 2, the manager counts as connected, and moving the stored status
  // from 0 to 2 is expected to post nothing.
  JWNetworkStatusManagement::setStatusReader([] { return 2u; });
  EXPECT_TRUE(status.isNetworkConnect());
  status.setNetworkStatus(2);
  EXPECT_TRUE(posts.empty());
  // The reader is cleared so later tests see the stored status again.
  JWNetworkStatusManagement::setStatusReader(nullptr);
}

TEST_F(UtilitiesTest, AesFileRoundTripAndWrongKey) {
  const std::string record = "{\"points\":120,\"days\":3}";
  // A key shorter than 32 bytes is accepted; a 33-byte key is refused below.
  auto sealed = NSDataEncryption::AES256EncryptWithKey(record, "short-key");
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(base::writeFileAtomically(base::Sandbox::home() / "PointManage" / "points", *sealed));
  auto read = base::readFile(base::Sandbox::home() / "PointManage" / "points");
  ASSERT_TRUE(read);
  EXPECT_EQ(NSDataEncryption::AES256DecryptWithKey(*read, "short-key"), record);
  expectErrorLog("decryption failed");  // a wrong key almost always shows as bad padding
  auto wrong = NSDataEncryption::AES256DecryptWithKey(*read, "other-key");
  // A wrong key either fails or yields different text, and both are accepted.
  EXPECT_TRUE(!wrong || *wrong != record);
  EXPECT_FALSE(NSDataEncryption::AES256EncryptWithKey(record, std::string(33, 'k')));
}

TEST_F(UtilitiesTest, DesAndConversions) {
  auto hex = DesUtil::encryptUseDES("hello", "12345678");
  ASSERT_TRUE(hex);
  // Five bytes fill one 8-byte block, which prints as 16 hex characters.
  EXPECT_EQ(hex->size(), 16u);
  auto plain = DesUtil::decryptUseDES(*hex, "12345678");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->substr(0, 5), "hello");  // padding is left in place
  // Hex conversion stops at the zero byte, so only the first two bytes show.
  EXPECT_EQ(ConverUtil::parseByte2HexString(std::string("\x01\xAB\x00\xFF", 4)), "01ab");
  // The base64 text of 50 bytes has its first separating blank at index 60.
  EXPECT_EQ(ConverUtil::base64Encoding(std::string(50, 'a')).find(' '), 60u);
}

}  // namespace
