#include "ReadCore/Layout/LineInfo.h"

int64_t LineInfo::glyphCount() const {
  int64_t n = 0;
  for (char16_t c : lineText) {
    if (c < 0xDC00 || c > 0xDFFF) ++n;
  }
  return n;
}
