/*
 * Reads a catalogue book from its dictionary, then builds the prefixed id, the cover link and the
 * serial flag from the stored fields.
 */
#include "OnlineSources/Records/VQOLBook.h"

#include "Utilites/NSStringEx.h"
#include "Utilites/ToolUtility.h"

void VQOLBook::initWithDictionary(const Json& dict) {
  // The base keys are read first, then "_id" overrides the id they set. A text "_id" without the
  // prefix leaves that id as it was.
  ZSBook::initWithDictionary(dict);
  if (!dict.is_object()) return;
  if (auto it = dict.find("_id"); it != dict.end()) {
    int64_t n = 0;
    if (it->is_number_unsigned()) {
      // Unsigned numbers are read as uint64_t so ids above the signed range keep their digits.
      setBookId(std::to_string(it->get<uint64_t>()));
    } else if (it->is_number()) {
      // A float beyond the 64-bit range reads as 0, as the checked reader has it.
      if (readInt(dict, "_id", n)) setBookId(std::to_string(n));
    } else if (it->is_string()) {
      std::string id = it->get<std::string>();
      if (id.rfind("vq_", 0) == 0) setBookId(id.substr(3));
    }
  }
  readString(dict, "category", category_);
  readInt(dict, "follow_count", followCount_);
  readString(dict, "publishStatus", publishStatus_);
}

std::string VQOLBook::bookId() const { return "vq_" + storedBookId(); }

std::string VQOLBook::getBookCoverURL() const {
  return ToolUtility::vaquelHostURL() + "/t/cache_img/?url=" + NSStringHTML::URLEncodedString(cover());
}

bool VQOLBook::isSerial() const { return publishStatus_.find("连") != std::string::npos; }
