#pragma once
// One site in the update check of the maker's server. Keys: "id", "chapter_count",
// "chapter_infos" (every object element, as chapter entries).
#include <cstdint>
#include <memory>
#include <vector>

#include "OnlineSources/Records/VQOLBookChapter.h"
#include "Utilites/JWBaseDataObject.h"

class VQOLBookUpdateInfo : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // The request form: {"id": siteId, "chapter_count": chapterCount}.
  Json proxyForDic() const;

  int64_t siteId() const { return siteId_; }
  void setSiteId(int64_t v) { siteId_ = v; }
  int64_t chapterCount() const { return chapterCount_; }
  void setChapterCount(int64_t v) { chapterCount_ = v; }
  std::vector<std::shared_ptr<VQOLBookChapter>>& chapterInfos() { return chapterInfos_; }
  const std::vector<std::shared_ptr<VQOLBookChapter>>& chapterInfos() const { return chapterInfos_; }

 private:
  int64_t siteId_ = 0;
  int64_t chapterCount_ = 0;
  std::vector<std::shared_ptr<VQOLBookChapter>> chapterInfos_;
};
