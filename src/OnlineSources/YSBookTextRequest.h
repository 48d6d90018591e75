#pragma once
// The YS service's chapter-text request: GET <YS host>ta/showAjax.m with exactly the
// arguments "esid", "gid", "nid", "st" (the chapter's number) and, only when the chapter's
// address is given, "cu"; none of the maker's common arguments go out. The answer is JSON
// (read with the maker's parser and its unscrambling fallback): {"readings": [text]} or the
// text object itself.
//
// The YS host is the setting "ys_host_base", ending in "/" (default
// http://127.0.0.1:18080/ysvc/). Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "OnlineSources/Records/YSBookText.h"
#include "Utilites/Network/VQBaseRequest.h"

class YSBookTextRequest : public VQBaseRequest {
 public:
  // The YS host base ("ys_host_base"), to which "ta/..." is appended.
  static std::string ysHostURL();

  // The address and method alone, without arguments.
  static std::shared_ptr<YSBookTextRequest> create();
  // The request for one chapter of a book; `resourceURL` is the chapter's address at its
  // source site (no "cu" when nullopt).
  static std::shared_ptr<YSBookTextRequest> create(uint64_t gid, uint64_t nid, const std::string& esid,
                                                   int64_t chapterSort, const std::optional<std::string>& resourceURL);

  // Replaces every GET argument by "esid", "gid", "nid", "st" and, when given, "cu"; keeps the
  // chapter's number, gid and nid.
  void setGid(uint64_t gid, uint64_t nid, int64_t sort, const std::string& esid,
              const std::optional<std::string>& resourceURL);

  // The chapter's number the request asks for.
  int64_t sort() const { return sort_; }
  uint64_t gid() const { return gid_; }
  uint64_t nid() const { return nid_; }

  // The text of the answer: the first element of "readings" when the answer has that key,
  // else the answer itself; its `sort` set from the request. nullptr when the answer (or that
  // element) is no JSON object.
  std::shared_ptr<YSBookText> bookText() const;

 protected:
  YSBookTextRequest();

 private:
  int64_t sort_ = 0;
  uint64_t gid_ = 0;
  uint64_t nid_ = 0;
};
