// An EPUB book of any bytes, unpacked and read whole.
// libFuzzer: -max_len=262144
#include "FuzzSupport.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "epub_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto book = fuzz::writeInput("book.epub", fuzz::text(data, size));
  fuzz::readEpub(book);
  // Every input is unpacked afresh.
  fuzz::emptyFolder(JWEpubParser::epubDataDirectory());
  return 0;
}
