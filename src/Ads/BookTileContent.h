#pragma once
// What a shelf tile shows of a shelf record, worked out in one place for every tile (the drawer
// shelf's tile, on the all-books shelf and on a named shelf, its grid cell, the shelf tab's cell):
// the cover before any download, the address to download it from, and the red badge of a house-ad
// tile. Each tile then puts these on its own views; its style names what differs between them.
#include <cstdint>
#include <optional>
#include <string>

#include "gfx/Image.h"

class DynamicAdCover;
class XRBook;

struct BookTileStyle {
  // Whether a book without its own cover shows its kind's picture ("txtCover" for a TXT book,
  // "epubCover" for any other), or "txtCover" whatever its kind.
  bool coverByKind = true;
  // The picture of a house-ad tile without its own (before its thumbnail comes in); null: an
  // empty picture.
  const char* adPlaceholder = "txtCover";
  // Whether the apps (0), notice (20) and help (40) tiles without their own picture show their
  // service's ("recommend_center", "notice_center", "help_center") in place of `adPlaceholder`.
  bool serviceCovers = false;
  // The picture of the dynamic ad while its first image is not cached; null: an empty picture.
  const char* dynamicPlaceholder = "recommend_center";
  // Whether a house-ad tile without its own picture downloads its thumbnail.
  bool fetchAdThumb = true;
  // Which house-ad tiles count their unclicked ads in a badge: the apps tile (0) alone, or the
  // apps tile and the other house-ad tiles (30) with their own counts.
  bool badgeOnAdTiles = false;
};

struct BookTileContent {
  // The record's cover, else its kind's placeholder ("txtCover", "epubCover"), the dynamic ad's
  // first cached image or the house-ad placeholder.
  gfx::Image cover;
  // Whether `cover` is the record's own (cached) picture.
  bool ownCover = false;
  // The thumbnail to download for a house-ad tile.
  std::optional<std::string> coverURL;
  // A tile that shows a badge; `badge` is its count, none (the badge hidden) below one.
  bool badgeTile = false;
  std::optional<long> badge;
};

// `dynamicCover` is the tile's rotation, read for the dynamic ad's first image.
BookTileContent bookTileContent(const XRBook& book, const DynamicAdCover& dynamicCover, const BookTileStyle& style);
