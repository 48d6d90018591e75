#pragma once
// The YS service's search and search-word suggestion (GET on the YS host
// YSBookTextRequest::ysHostURL()). Only the arguments below travel: none of the maker's
// common arguments. The esid is always sent, empty when none is held. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawer/Stores/Records/YSBookSearchList.h"
#include "Utilites/Network/VQBaseRequest.h"

// ta/searchAjax.m: "esid", "q", "f" = "0", "attb" = "0", "tp" = "500", "tpg" = page,
// "sty" = "1", "s" = "0". Answer: an object read into YSBookSearchList.
class YSSearchRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<YSSearchRequest> create(const std::string& query, int64_t pageNum, const std::string& esid);
  // The page of an object answer; nullptr for any other answer.
  std::shared_ptr<YSBookSearchList> searchList() const;

 protected:
  YSSearchRequest(const std::string& query, int64_t pageNum, const std::string& esid);
};

// ta/tsAjax.m: "esid", "k". Answer: an array of suggestion texts.
class YSSearchSuggestRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<YSSearchSuggestRequest> create(const std::string& keyword, const std::string& esid);
  // The text elements of an array answer, in order; nullopt for any other answer.
  std::optional<std::vector<std::string>> suggestions() const;

 protected:
  YSSearchSuggestRequest(const std::string& keyword, const std::string& esid);
};
