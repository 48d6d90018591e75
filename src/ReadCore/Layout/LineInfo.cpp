/*
 * Keeps the window's lines as up to four runs of LineBlocks, each run recording the window indices
 * it covers, so that a line is found by scanning the runs.
 */
#include "ReadCore/Layout/LineInfo.h"

int64_t LineInfo::glyphCount() const {
  int64_t n = 0;
  for (char16_t c : lineText) {
    // Low surrogates are skipped, so a surrogate pair counts as one glyph.
    if (c < 0xDC00 || c > 0xDFFF) ++n;
  }
  return n;
}

LineInfoPtr LineList::share(std::size_t index) const {
  const Run& run = runOf(index);
  // The aliasing pointer owns the whole block, so the line and the text it views outlive later
  // changes to the list.
  return LineInfoPtr(run.block, &run.block->lines[index - run.begin]);
}

void LineList::clear() {
  for (int r = 0; r < runCount_; ++r) runs_[r] = Run{};
  runCount_ = 0;
  size_ = 0;
}

void LineList::append(std::shared_ptr<LineBlock> block) {
  // Null or empty blocks add nothing, and once four runs are held further blocks are not added.
  if (!block || block->lines.empty() || runCount_ == kMaxRuns) return;
  const std::size_t begin = size_;
  size_ += block->lines.size();
  runs_[runCount_++] = Run{std::move(block), begin, size_};
}
