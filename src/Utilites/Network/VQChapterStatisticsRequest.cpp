/*
 * A POST request that reports how long one chapter was read, with the book, source, chapter index
 * and stay time added to the form arguments; it is made only through create.
 */
#include "Utilites/Network/VQChapterStatisticsRequest.h"

#include "Utilites/ToolUtility.h"

VQChapterStatisticsRequest::VQChapterStatisticsRequest(const std::string& bookId, const std::string& sourceId,
                                                       int64_t chapterIndex, int64_t stayTime)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/chapter_statistics") {
  // With POST only the post table is sent, so the GET table's common arguments go unused.
  setRequestMethod("POST");
  postArguments()["book_id"] = bookId;
  postArguments()["source_id"] = sourceId;
  // Numbers are sent in decimal, e.g. chapter index 12 and stay time 30 become "12" and "30".
  postArguments()["chapter_index"] = std::to_string(chapterIndex);
  postArguments()["stay_time"] = std::to_string(stayTime);
}

std::shared_ptr<VQChapterStatisticsRequest> VQChapterStatisticsRequest::create(const std::string& bookId,
                                                                               const std::string& sourceId,
                                                                               int64_t chapterIndex, int64_t stayTime) {
  return std::shared_ptr<VQChapterStatisticsRequest>(
      new VQChapterStatisticsRequest(bookId, sourceId, chapterIndex, stayTime));
}
