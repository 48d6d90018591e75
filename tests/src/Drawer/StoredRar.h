#pragma once
// Writes a small RAR 5 archive whose entries are stored (not compressed), for tests that need
// an archive with given entry names and contents.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace drawer_testing {

inline void putVint(std::string& out, uint64_t v) {
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    if (v) byte |= 0x80;
    out.push_back(char(byte));
  } while (v);
}

inline void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

inline uint32_t crcOf(const std::string& data) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// One header block: CRC32, size, then `body` (type, flags and fields).
inline std::string rarBlock(const std::string& body) {
  std::string sized;
  putVint(sized, body.size());
  sized += body;
  std::string out;
  putU32(out, crcOf(sized));
  return out + sized;
}

// `entries`: (name inside the archive, contents).
inline void writeStoredRar(const std::filesystem::path& path,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out("Rar!\x1a\x07\x01\x00", 8);
  std::string main;
  putVint(main, 1);  // main archive header
  putVint(main, 0);  // header flags
  putVint(main, 0);  // archive flags
  out += rarBlock(main);
  for (const auto& [name, data] : entries) {
    std::string file;
    putVint(file, 2);     // file header
    putVint(file, 0x02);  // a data area follows
    putVint(file, data.size());
    putVint(file, 0x04);  // the data's CRC32 is given
    putVint(file, data.size());
    putVint(file, 0100644);  // a regular file, rw-r--r--
    putU32(file, crcOf(data));
    putVint(file, 0);  // stored, no dictionary
    putVint(file, 1);  // made on Unix
    putVint(file, name.size());
    file += name;
    out += rarBlock(file) + data;
  }
  std::string end;
  putVint(end, 5);  // end of archive
  putVint(end, 0);
  putVint(end, 0);
  out += rarBlock(end);
  std::ofstream(path, std::ios::binary) << out;
}

}  // namespace drawer_testing
