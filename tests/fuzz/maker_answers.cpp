// Answers of the maker's server, as each request reads them: the JSON (or the scrambled JSON)
// of any bytes, and what each request makes of it.
#include "FuzzSupport.h"
#include "Ads/AdShowObject.h"
#include "Ads/VQAdRemoveRequests.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/XRPointsManager.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "Store/StoreRequests.h"
#include "Store/VQBookDetailRequest.h"
#include "Utilites/Network/PZNQ_OnlineConfigRequest.h"

namespace {
void answer(JWRequest& request, std::string_view body) {
  request.setReceiveData(std::string(body));
  request.parseResult();
  request.errorText();
  request.textWithUTF8Encoding();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body = fuzz::text(data, size);

  auto detail = VQOLBookDetailRequest::create("vq_1001");
  answer(*detail, body);
  detail->detail();
  auto toc = VQOLBookTocRequest::create("site-1");
  answer(*toc, body);
  if (auto list = toc->toc()) list->proxyForJson();
  auto chapter = VQOLBookChapterRequest::create("http://127.0.0.1/chapter/1");
  answer(*chapter, body);
  chapter->chapterText();
  VQOLBookUpdateCheckRequest::Infos infos{std::make_shared<VQOLBookUpdateInfo>()};
  auto update = VQOLBookUpdateCheckRequest::create(infos);
  answer(*update, body);
  update->updateInfos();

  auto apps = VQAdvertiseAppRequest::create(1, 20, 0);
  answer(*apps, body);
  apps->advertiseApps();
  for (std::shared_ptr<JWRequest> plain : std::initializer_list<std::shared_ptr<JWRequest>>{
           VQPointRewardRequest::create(), VQInviteCodeRequest::create(), VQAdRemoveTimeRequest::createWithUserId("u1"),
           PZNQ_OnlineConfigRequest::create(), VQBookDetailRequest::initWithBookID(1001),
           VQOLZSRankGenderRequest::create(), VQOLCategoryRequest::create(0), VQOLSearchRequest::create("兵法"),
           VQOLZSRankBookListRequest::create("r1"), VQOLHotKeysRequest::create(), VQOLSuggestListRequest::create("兵"),
           HZVBookDetailHotBookRequest::create("vq_1001")}) {
    answer(*plain, body);
  }
  return 0;
}
