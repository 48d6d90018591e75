#pragma once
// The record of one slot of a grid: where it lies (frame, center, extent along the scroll
// axis, row and column) and which cell, if any, shows it.
#include <cstdint>
#include <memory>

#include "gfx/Geometry.h"

class CustomGridViewCell;

class CustomGridViewCellInfo {
 public:
  const std::shared_ptr<CustomGridViewCell>& cell() const { return cell_; }
  // Attaching a cell (also the same one again) writes this record's index into it.
  void setCell(std::shared_ptr<CustomGridViewCell> cell);

  double start = 0, end = 0;
  uint64_t index = 0, row = 0, col = 0;
  gfx::Point center;
  gfx::Rect frame;

 private:
  std::shared_ptr<CustomGridViewCell> cell_;
};
