#pragma once
// A place on the grouped shelf: a folder (or top-level) index and a position inside it.
// A reset pair holds -1 in both; a group index of -1 names a top-level entry.
#include <cstdint>
#include <memory>

class XRIndexPath {
 public:
  static std::shared_ptr<XRIndexPath> indexByGroupIndex(int64_t groupIndex, int64_t innerIndex) {
    auto p = std::make_shared<XRIndexPath>();
    p->gIndex_ = groupIndex;
    p->iIndex_ = innerIndex;
    return p;
  }
  void resetIndex() { gIndex_ = iIndex_ = -1; }
  int64_t gIndex() const { return gIndex_; }
  void setGIndex(int64_t v) { gIndex_ = v; }
  int64_t iIndex() const { return iIndex_; }
  void setIIndex(int64_t v) { iIndex_ = v; }

 private:
  int64_t gIndex_ = 0;
  int64_t iIndex_ = 0;
};
