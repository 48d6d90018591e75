// Answers of the maker's server, as each request reads them: the JSON (or the scrambled JSON)
// of any bytes, and what each request makes of it.
#include "FuzzSupport.h"
#include "Ads/AdShowObject.h"
#include "Ads/VQAdRemoveRequests.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/XRPointsManager.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OlderPanels/Fonts/VQResourceListRequest.h"
#include "OlderPanels/Records/VQResourceList.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "Store/StoreRequests.h"
#include "Store/VQBookDetailRequest.h"
#include "Utilites/Network/PZNQ_OnlineConfigRequest.h"

namespace {
// Runs one request through everything it derives from a body: the stored bytes, the parse, the
// error text and the UTF-8 text. The results are dropped, so only a crash or a failed check inside
// these calls counts as a finding.
void answer(JWRequest& request, std::string_view body) {
  request.setReceiveData(std::string(body));
  request.parseResult();
  request.errorText();
  request.textWithUTF8Encoding();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body = fuzz::text(data, size);

  // Each request gets the same body, then its own getters read what the parse left behind, whether
  // or not the parse succeeded.
  auto detail = VQOLBookDetailRequest::create("vq_1001");
  answer(*detail, body);
  detail->detail();
  auto toc = VQOLBookTocRequest::create("site-1");
  answer(*toc, body);
  // The list is walked only when the request produced one; proxyForJson goes over every entry the
  // parse kept.
  if (auto list = toc->toc()) list->proxyForJson();
  auto chapter = VQOLBookChapterRequest::create("http://127.0.0.1/chapter/1");
  answer(*chapter, body);
  chapter->chapterText();
  // The update check is built for a list of one default-constructed info, so the answer is matched
  // against exactly one book.
  VQOLBookUpdateCheckRequest::Infos infos{std::make_shared<VQOLBookUpdateInfo>()};
  auto update = VQOLBookUpdateCheckRequest::create(infos);
  answer(*update, body);
  update->updateInfos();

  auto fonts = VQResourceListRequest::create(1, 30, 0);
  answer(*fonts, body);
  if (auto list = fonts->resourceList()) {
    // Whatever shape the JSON has, the resource list may hold no null entry; a bad entry must be
    // left out rather than kept as null.
    for (const auto& r : list->result()) FUZZ_CHECK(r != nullptr);
    list->proxyForJson();
  }

  auto apps = VQAdvertiseAppRequest::create(1, 20, 0);
  answer(*apps, body);
  apps->advertiseApps();
  apps->listedApps();
  apps->firstLink();
  apps->answeredObject();

  auto points = VQPointRewardRequest::create();
  answer(*points, body);
  // The same rule holds for reward rules: the list may be empty, but every entry in it must be
  // set.
  for (const auto& rule : points->rewards()) FUZZ_CHECK(rule != nullptr);
  auto code = VQInviteCodeRequest::create();
  answer(*code, body);
  code->inviteCode();
  auto period = VQAdRemoveTimeRequest::createWithUserId("u1");
  answer(*period, body);
  period->period();
  auto parameters = PZNQ_OnlineConfigRequest::create();
  answer(*parameters, body);
  parameters->parameters();
  auto bookPage = VQBookDetailRequest::initWithBookID(1001);
  answer(*bookPage, body);
  if (auto page = bookPage->detail()) page->proxyForJson();

  auto genders = VQOLZSRankGenderRequest::create();
  answer(*genders, body);
  // Groups are optional, but any group that is present must hold only non-null ranks.
  if (auto groups = genders->rankGroups())
    for (const auto& group : *groups)
      for (const auto& rank : group.ranks) FUZZ_CHECK(rank != nullptr);
  auto categories = VQOLCategoryRequest::create(0);
  answer(*categories, body);
  categories->categories();
  categories->names();
  auto search = VQOLSearchRequest::create("兵法");
  answer(*search, body);
  if (auto books = search->books())
    for (const auto& book : *books) FUZZ_CHECK(book != nullptr);
  // hasNext is read even when no books came back, so it must answer on a failed parse too.
  search->hasNext();
  auto ranking = VQOLZSRankBookListRequest::create("r1");
  answer(*ranking, body);
  ranking->ranking();
  auto hot = VQOLHotKeysRequest::create();
  answer(*hot, body);
  hot->keywords();
  auto suggest = VQOLSuggestListRequest::create("兵");
  answer(*suggest, body);
  suggest->suggestions();
  auto hotBooks = HZVBookDetailHotBookRequest::create("vq_1001");
  answer(*hotBooks, body);
  hotBooks->hotBooks();
  return 0;
}
