#pragma once
// The place of a row (table) or item (collection) in its section.
namespace ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  // The same number, as collections call it.
  int item() const { return row; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui
