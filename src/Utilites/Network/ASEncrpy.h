#pragma once
// The keyless scrambler of the maker server's answers: a position-dependent rotation of the
// 94 printable bytes "!".."~"; every other byte (controls, blank, 127, bytes of multi-byte
// characters) is kept. The last byte of a scrambled text is a trailer that carries the step.
//
// Its values are settings shared with the server (the stand-in reads the same keys):
//   "scrambler_base_factor"    B(m) = factor * m                        (default 3)
//   "scrambler_trailer_offset" trailer = alphabet[(step + offset) mod 94] (default 17)
//   "scrambler_fixed_step"     the step used when scrambling            (default 5)
// Note: "~" scrambled with an offset of 1..93 reads back as "!" (the forward rotation maps
// both to one byte), so the round trip holds for texts without "~". Any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ASEncrpy {
 public:
  struct Values {
    int64_t baseFactor = 3;
    int64_t trailerOffset = 17;
    int64_t fixedStep = 5;
  };
  // The values of the settings above.
  static Values values();

  // The unscrambled text; "" for "" and for a one-byte text; nullopt when the result is not UTF-8.
  static std::optional<std::string> deStrEncrypt(std::string_view text);
  static std::optional<std::string> deStrEncrypt(std::string_view text, const Values& values);
  // The scrambled text with the fixed step and its trailer.
  static std::string strEncrypt(std::string_view text);
  static std::string strEncrypt(std::string_view text, const Values& values);
};
