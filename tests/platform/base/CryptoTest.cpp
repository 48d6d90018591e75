/*
 * Checks the cipher, digest and encoding helpers against known answers: AES-128 and single DES in
 * ECB mode with PKCS#7 padding, MD5, Base64 and hex. Each helper returns an optional that is empty
 * on a bad key or damaged input. The error line is announced through expectErrorLog before the
 * failing call.
 */
#include <gtest/gtest.h>

#include "base/Crypto.h"
#include "base/testing/TestEnvironment.h"

namespace {

class CryptoTest : public base::testing::TestEnvironment {
 protected:
  // value() throws on bad hex, so a mistyped vector stops the test instead of yielding empty
  // bytes.
  static std::string hex(const char* h) { return base::hexDecode(h).value(); }
};

TEST_F(CryptoTest, Aes128EcbMatchesTheStandardVectorAndPadsWithPkcs7) {
  // FIPS-197 appendix C.1.
  const std::string key = hex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = hex("00112233445566778899aabbccddeeff");
  auto cipher = base::aes128EcbEncrypt(plain, key);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 32u);  // a whole block of padding follows a full block
  EXPECT_EQ(base::hexEncode(cipher->substr(0, 16)), "69c4e0d86a7b0430d8cdb78070b4c55a");
  EXPECT_EQ(base::aes128EcbDecrypt(*cipher, key), plain);

  // PKCS#7 always adds 1 to 16 bytes, giving the next multiple of 16 above n: 0 and 15 give 16, 17
  // gives 32, 100 gives 112.
  for (std::size_t n : {0u, 1u, 15u, 17u, 100u}) {
    SCOPED_TRACE(n);
    const std::string data(n, 'x');
    auto c = base::aes128EcbEncrypt(data, "0123456789abcdef");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), (n / 16 + 1) * 16);
    EXPECT_EQ(base::aes128EcbDecrypt(*c, "0123456789abcdef"), data);
  }
}

TEST_F(CryptoTest, AesRefusesWrongKeysAndDamagedInput) {
  auto c = base::aes128EcbEncrypt("points: 120", "0123456789abcdef");
  ASSERT_TRUE(c);
  expectErrorLog("AES-128 decryption failed");
  // A wrong key may still decrypt to bytes whose padding looks valid, so either an empty result or
  // a different text is accepted.
  auto wrong = base::aes128EcbDecrypt(*c, "fedcba9876543210");
  EXPECT_TRUE(!wrong || *wrong != "points: 120");
  expectErrorLog("AES-128 decryption failed");
  // 15 bytes is not a whole 16-byte block.
  EXPECT_FALSE(base::aes128EcbDecrypt(c->substr(0, 15), "0123456789abcdef"));
  expectErrorLog("AES-128 key must be 16 bytes");
  EXPECT_FALSE(base::aes128EcbEncrypt("x", "short"));
}

TEST_F(CryptoTest, SingleDesRunsThroughTheLegacyProvider) {
  // The classic worked example of DES.
  const std::string key = hex("133457799BBCDFF1");
  auto cipher = base::desEcbEncrypt(hex("0123456789ABCDEF"), key);
  ASSERT_TRUE(cipher);
  // Eight bytes of data plus a whole 8-byte block of padding.
  ASSERT_EQ(cipher->size(), 16u);
  EXPECT_EQ(base::hexEncode(cipher->substr(0, 8), true), "85E813540F0AB405");
  // Without removing padding the padding block comes back as it is.
  auto raw = base::desEcbDecrypt(*cipher, key, false);
  ASSERT_TRUE(raw);
  // The padding block is eight bytes of 0x08, PKCS#7 for input that fills its last block.
  EXPECT_EQ(base::hexEncode(*raw, true), "0123456789ABCDEF0808080808080808");
  EXPECT_EQ(base::desEcbDecrypt(*cipher, key, true), hex("0123456789ABCDEF"));

  // Four Chinese characters are 12 UTF-8 bytes, padded to 16.
  auto text = base::desEcbEncrypt("孙子兵法", "12345678");
  ASSERT_TRUE(text);
  EXPECT_EQ(base::desEcbDecrypt(*text, "12345678", true), "孙子兵法");
  // AES still works once the legacy provider is loaded.
  EXPECT_TRUE(base::aes128EcbEncrypt("x", "0123456789abcdef"));
  expectErrorLog("DES decryption failed");
  // 7 bytes is not a whole DES block.
  EXPECT_FALSE(base::desEcbDecrypt("1234567", "12345678", false));
  expectErrorLog("DES key must be 8 bytes");
  EXPECT_FALSE(base::desEcbEncrypt("x", "1234567890"));
}

TEST_F(CryptoTest, Md5Base64AndHex) {
  EXPECT_EQ(base::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(base::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  struct Row {
    std::string data, base64;
  };
  // Lengths cover every remainder modulo 3, so two, one or no "=" appear; the last row adds high
  // bytes and a NUL.
  const std::vector<Row> rows = {{"", ""},
                                 {"f", "Zg=="},
                                 {"fo", "Zm8="},
                                 {"foo", "Zm9v"},
                                 {"foob", "Zm9vYg=="},
                                 {"fooba", "Zm9vYmE="},
                                 {"foobar", "Zm9vYmFy"},
                                 {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.base64);
    EXPECT_EQ(base::base64Encode(row.data), row.base64);
    EXPECT_EQ(base::base64Decode(row.base64), row.data);
  }
  EXPECT_EQ(base::base64Decode("Zm9v\nYmFy"), "foobar");
  // Refused: a length not a multiple of four, a character outside the alphabet, padding in the
  // middle, and too much padding.
  for (const char* bad : {"Zm9", "Zm9v!", "Zg==Zg==", "Z==="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(base::base64Decode(bad));
  }
  EXPECT_EQ(base::hexEncode(std::string("\x00\xab", 2)), "00ab");
  EXPECT_EQ(base::hexEncode("\xab", true), "AB");
  EXPECT_EQ(base::hexDecode("00aBFf"), std::string("\x00\xab\xff", 3));
  // An odd number of digits cannot form whole bytes.
  EXPECT_FALSE(base::hexDecode("abc"));
  EXPECT_FALSE(base::hexDecode("zz"));
}

}  // namespace
