/*
 * Builds the two YS requests on the YS host and reads their answers: the search page as one
 * YSBookSearchList record, the suggestions as a list of texts. Both take the esid as given and
 * send it as an argument.
 */
#include "Drawer/Stores/Requests/YSSearchRequests.h"

#include "OnlineSources/YSBookTextRequest.h"

YSSearchRequest::YSSearchRequest(const std::string& query, int64_t pageNum, const std::string& esid)
    : VQBaseRequest(YSBookTextRequest::ysHostURL() + "ta/searchAjax.m") {
  // Assigning the whole map leaves exactly these eight arguments and replaces any the base
  // constructor put in; only "q", "tpg" and "esid" vary, and page 2 gives "tpg" = "2".
  getArguments() = {{"esid", esid}, {"q", query},  {"f", "0"},
                    {"attb", "0"},  {"tp", "500"}, {"tpg", std::to_string(pageNum)},
                    {"sty", "1"},   {"s", "0"}};
}

std::shared_ptr<YSSearchRequest> YSSearchRequest::create(const std::string& query, int64_t pageNum,
                                                         const std::string& esid) {
  return std::shared_ptr<YSSearchRequest>(new YSSearchRequest(query, pageNum, esid));
}

std::shared_ptr<YSBookSearchList> YSSearchRequest::searchList() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<YSBookSearchList>(*result);
}

YSSearchSuggestRequest::YSSearchSuggestRequest(const std::string& keyword, const std::string& esid)
    : VQBaseRequest(YSBookTextRequest::ysHostURL() + "ta/tsAjax.m") {
  getArguments() = {{"esid", esid}, {"k", keyword}};
}

std::shared_ptr<YSSearchSuggestRequest> YSSearchSuggestRequest::create(const std::string& keyword,
                                                                       const std::string& esid) {
  return std::shared_ptr<YSSearchSuggestRequest>(new YSSearchSuggestRequest(keyword, esid));
}

std::optional<std::vector<std::string>> YSSearchSuggestRequest::suggestions() const {
  auto result = parseResult();
  if (!result || !result->is_array()) return std::nullopt;
  std::vector<std::string> out;
  // Elements that are not strings are skipped, so ["a", 5, "b"] gives {"a", "b"}.
  for (const auto& word : *result)
    if (word.is_string()) out.push_back(word.get<std::string>());
  return out;
}
