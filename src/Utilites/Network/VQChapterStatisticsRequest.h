#pragma once
// The stay time of one chapter: POST <maker api base>/api/chapter_statistics with the common
// arguments, "book_id", "source_id" (unchanged), "chapter_index" and "stay_time" (decimal).
#include <cstdint>
#include <memory>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class VQChapterStatisticsRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQChapterStatisticsRequest> create(const std::string& bookId, const std::string& sourceId,
                                                            int64_t chapterIndex, int64_t stayTime);

 protected:
  VQChapterStatisticsRequest(const std::string& bookId, const std::string& sourceId, int64_t chapterIndex,
                             int64_t stayTime);
};
