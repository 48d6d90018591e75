// Writes GB 18030's table of two-byte characters that are one UTF-16 unit each, as ICU's
// converter reads them, for base's decoder (which then needs no ICU for such text):
//   pelmaro-gen-gb18030-pairs OUT
// The table has a row of 191 units (trails 0x40-0xFE) for each lead 0x81-0xFE; 0 where the
// converter refuses the pair or makes other than one unit of it. Run when the system is built.
#include <unicode/uclean.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;
constexpr unsigned kTrails = kLastTrail - kFirstTrail + 1;

// What the converter makes of `bytes`, strictly; nullopt when it refuses them.
std::optional<std::u16string> convert(UConverter* cnv, std::string_view bytes) {
  ucnv_reset(cnv);
  std::u16string out(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const char* source = bytes.data();
  UChar* target = reinterpret_cast<UChar*>(out.data());
  ucnv_toUnicode(cnv, &target, target + out.size(), &source, bytes.data() + bytes.size(), nullptr, true, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pelmaro-gen-gb18030-pairs OUT\n");
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("GB18030", &status);
  if (U_FAILURE(status) || !cnv) {
    std::fprintf(stderr, "pelmaro-gen-gb18030-pairs: ICU has no GB18030 converter\n");
    return 1;
  }
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFallback(cnv, false);
  std::vector<char16_t> table((kLastLead - kFirstLead + 1) * kTrails, 0);
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    char16_t* units = &table[(lead - kFirstLead) * kTrails];
    for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (const auto text = convert(cnv, std::string_view(pair, 2)); text && text->size() == 1) {
        units[trail - kFirstTrail] = (*text)[0];
      }
    }
  }
  ucnv_close(cnv);
  u_cleanup();

  const std::string out = argv[1];
  const std::string temp = out + ".part";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) {
    std::perror(temp.c_str());
    return 1;
  }
  std::fprintf(f, "// Made by pelmaro-gen-gb18030-pairs from ICU's GB18030 converter when the system is built.\n");
  std::fprintf(f, "constexpr char16_t kGb18030PairTable[%zu] = {\n", table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::fprintf(f, "0x%04X,%s", static_cast<unsigned>(table[i]), (i + 1) % 12 == 0 ? "\n" : "");
  }
  std::fprintf(f, "};\n");
  if (std::fclose(f) != 0 || std::rename(temp.c_str(), out.c_str()) != 0) {
    std::perror(out.c_str());
    return 1;
  }
  return 0;
}
