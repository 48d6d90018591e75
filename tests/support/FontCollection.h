#pragma once
// A font collection (".ttc") made from one TrueType file: its face as it is, then the same
// outlines under another family name (a name table of its own; every other table is shared).
// Tests of what a collection adds take it from a font fixture without a second binary file.
#include <cstdint>
#include <string>
#include <vector>

namespace fonttest {

namespace detail {

inline uint32_t readU32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}
inline uint16_t readU16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
inline void putU32(std::string& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char((v >> shift) & 0xff));
}
inline void putU16(std::string& b, uint16_t v) {
  b.push_back(char(v >> 8));
  b.push_back(char(v & 0xff));
}
inline void pad4(std::string& b) {
  while (b.size() % 4) b.push_back('\0');
}
inline uint32_t checksum(const std::string& table) {
  std::string padded = table;
  pad4(padded);
  uint32_t sum = 0;
  for (size_t i = 0; i < padded.size(); i += 4) sum += readU32(padded, i);
  return sum;
}

// A name table (format 0) of Windows Unicode English records: family, style, unique name, full
// name and PostScript name (ASCII `family`).
inline std::string nameTable(const std::string& family) {
  std::string ps;
  for (char c : family)
    if (c != ' ') ps.push_back(c);
  const std::vector<std::pair<uint16_t, std::string>> names = {
      {1, family}, {2, "Regular"}, {3, ps + "-Regular"}, {4, family}, {6, ps + "-Regular"}};
  std::string strings;
  std::string table;
  putU16(table, 0);
  putU16(table, uint16_t(names.size()));
  putU16(table, uint16_t(6 + 12 * names.size()));
  for (const auto& [id, text] : names) {
    std::string utf16;
    for (char c : text) {
      utf16.push_back('\0');
      utf16.push_back(c);
    }
    putU16(table, 3);      // Windows
    putU16(table, 1);      // Unicode BMP
    putU16(table, 0x409);  // English (United States)
    putU16(table, id);
    putU16(table, uint16_t(utf16.size()));
    putU16(table, uint16_t(strings.size()));
    strings += utf16;
  }
  return table + strings;
}

}  // namespace detail

// The collection of `ttf` (the bytes of a TrueType file) and its outlines as `secondFamily`
// (ASCII); empty when `ttf` is not a TrueType file.
inline std::string collectionWithSecondFamily(const std::string& ttf, const std::string& secondFamily) {
  using namespace detail;
  if (ttf.size() < 12 || readU32(ttf, 0) != 0x00010000) return {};
  const uint16_t count = readU16(ttf, 4);
  struct Table {
    uint32_t tag, sum, offset, length;
  };
  std::vector<Table> tables;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = 12 + 16 * size_t(i);
    if (at + 16 > ttf.size()) return {};
    tables.push_back({readU32(ttf, at), readU32(ttf, at + 4), readU32(ttf, at + 8), readU32(ttf, at + 12)});
    if (size_t(tables.back().offset) + tables.back().length > ttf.size()) return {};
  }
  const uint32_t nameTag = 0x6e616d65;  // "name"
  const size_t directory = 12 + 16 * size_t(count);
  const size_t dataStart = 12 + 4 * 2 + 2 * directory;

  // The shared tables, then the second face's name table, each on a 4-byte boundary.
  std::string data;
  std::vector<uint32_t> offsets;
  for (const auto& t : tables) {
    offsets.push_back(uint32_t(dataStart + data.size()));
    data += ttf.substr(t.offset, t.length);
    pad4(data);
  }
  const std::string name = nameTable(secondFamily);
  const uint32_t nameOffset = uint32_t(dataStart + data.size());
  data += name;
  pad4(data);

  auto faceDirectory = [&](bool second) {
    std::string d = ttf.substr(0, 12);
    for (size_t i = 0; i < tables.size(); ++i) {
      const bool renamed = second && tables[i].tag == nameTag;
      putU32(d, tables[i].tag);
      putU32(d, renamed ? checksum(name) : tables[i].sum);
      putU32(d, renamed ? nameOffset : offsets[i]);
      putU32(d, renamed ? uint32_t(name.size()) : tables[i].length);
    }
    return d;
  };
  std::string out = "ttcf";
  putU32(out, 0x00010000);
  putU32(out, 2);
  putU32(out, uint32_t(12 + 4 * 2));
  putU32(out, uint32_t(12 + 4 * 2 + directory));
  out += faceDirectory(false);
  out += faceDirectory(true);
  return out + data;
}

}  // namespace fonttest
