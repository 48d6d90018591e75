// The lenient JSON reader on any text, and every record kind read from what it gives (the
// document, each element of a list, each value of an object). A record written back and read
// again writes the same JSON: what the program saves it can read as saved.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "base/Json.h"
#include "Ads/AdShowObject.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/Records/XRAdPercent.h"
#include "Ads/XRPointsManager.h"
#include "OlderPanels/Records/VQResource.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/Records/VQOLBookSite.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "OnlineSources/Records/YSBookChapterDetail.h"
#include "OnlineSources/Records/YSBookChapterList.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/YSBookText.h"
#include "OnlineSources/Records/ZSBook.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookDetail.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "OnlineSources/Records/ZSRank.h"
#include "ReadCore/Config/JWReadConfig.h"
#include "ReadCore/Config/JWReadTheme.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/JWColumnItem.h"
#include "ReadCore/Library/JWReadEnv.h"
#include "ReadCore/Library/VQBookShelfItem.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/Records/VQBook.h"
#include "Store/Records/VQBookDetail.h"

namespace {
// Reads a value as record type T, writes the record as JSON, then reads and writes that JSON again
// and requires identical text. A record that gives no JSON is accepted as it is.
template <class T>
void readAndWriteBack(const base::Json& value) {
  // withDictionary is given every JSON kind, including numbers, strings and null, not only
  // objects.
  auto record = JWBaseDataObject::withDictionary<T>(value);
  auto written = record->proxyForJson();
  if (!written) return;
  // The comparison is made with the first written text, not with the input, so a record may drop
  // or reshape what it reads; only what it writes must stay stable.
  std::string text = base::writeJson(*written);
  auto reread = base::parseJsonStrict(text);
  // Anything the program writes must pass the strict reader.
  FUZZ_CHECK(reread.has_value());
  auto again = JWBaseDataObject::withDictionary<T>(*reread)->proxyForJson();
  FUZZ_CHECK(again.has_value());
  // Byte equality means the second round may not change any key, value or formatting.
  FUZZ_CHECK(base::writeJson(*again) == text);
}

// Every record kind is tried on the same value, and each kind builds its own record, so one kind's
// result never feeds another.
void everyKind(const base::Json& value) {
  readAndWriteBack<VQBook>(value);
  readAndWriteBack<VQBookDetail>(value);
  readAndWriteBack<XRAdPercent>(value);
  readAndWriteBack<VQPointReward>(value);
  readAndWriteBack<AdShowObject>(value);
  readAndWriteBack<AdRemoveObject>(value);
  readAndWriteBack<VQInviteCode>(value);
  readAndWriteBack<VQInviteRes>(value);
  readAndWriteBack<VQAdvertiseApp>(value);
  readAndWriteBack<VQURLType>(value);
  readAndWriteBack<JWReadConfig>(value);
  readAndWriteBack<JWReadTheme>(value);
  readAndWriteBack<JWReadEnv>(value);
  readAndWriteBack<JWColumnItem>(value);
  readAndWriteBack<VQBookShelfItem>(value);
  readAndWriteBack<XRBook>(value);
  readAndWriteBack<JWBookTitle>(value);
  readAndWriteBack<JWBookMark>(value);
  readAndWriteBack<VQResource>(value);
  readAndWriteBack<ZSBookChapter>(value);
  readAndWriteBack<YSBookDetail>(value);
  readAndWriteBack<YSBookChapterList>(value);
  readAndWriteBack<VQOLBookToc>(value);
  readAndWriteBack<YSBookText>(value);
  readAndWriteBack<VQOLBookChapter>(value);
  readAndWriteBack<ZSBook>(value);
  readAndWriteBack<ZSBookToc>(value);
  readAndWriteBack<ZSRank>(value);
  readAndWriteBack<YSBookChapterDetail>(value);
  readAndWriteBack<ZSBookSource>(value);
  readAndWriteBack<VQOLBookSite>(value);
  readAndWriteBack<ZSBookText>(value);
  readAndWriteBack<ZSBookRank>(value);
  readAndWriteBack<VQOLBookUpdateInfo>(value);
  readAndWriteBack<VQOLBook>(value);
  readAndWriteBack<VQOLBookDetail>(value);
  readAndWriteBack<ZSBookDetail>(value);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::text(data, size);
  // The strict result serves only as a reference for the lenient reader's result.
  auto strict = base::parseJsonStrict(text);
  auto value = base::parseJsonLenient(text);
  // What the strict reader takes, the lenient one takes alike.
  if (strict) FUZZ_CHECK(value && *value == *strict);
  // Text the lenient reader rejects ends here, with nothing left to check.
  if (!value) return 0;
  everyKind(*value);
  // The walk goes only one level deep: a list of lists gives its inner lists as values, not their
  // elements.
  if (value->is_array() || value->is_object()) {
    for (const auto& element : *value) everyKind(element);
  }
  return 0;
}
