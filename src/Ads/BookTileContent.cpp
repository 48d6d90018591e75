/*
 * Decides, in a single function, what a shelf tile shows for a record. A badge applies to house-ad
 * tiles of the chosen types. An own cover wins outright. Otherwise the cover is a kind picture for
 * books, the dynamic ad's first cached image for type 80, or a placeholder, plus a thumbnail
 * address for other house ads.
 */
#include "Ads/BookTileContent.h"

#include "Ads/DynamicAdCover.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/UIImageEx.h"

BookTileContent bookTileContent(const XRBook& book, const DynamicAdCover& dynamicCover, const BookTileStyle& style) {
  BookTileContent content;
  // extType 0 marks a house-ad tile.
  const bool adTile = book.extType() == 0;
  const int64_t adType = book.adType();
  // Type 30 gets a badge only when badgeOnAdTiles is set; other types never do.
  if (adTile && (adType == 0 || (style.badgeOnAdTiles && adType == 30))) {
    content.badgeTile = true;
    const long n = static_cast<long>(XRAdvertiseAppManage::shareManager().unClickedNumWithType(adType));
    // A count of zero leaves the badge unset, which hides it on a badge tile.
    if (n >= 1) content.badge = n;
  }

  content.cover = book.coverImg();
  content.ownCover = !content.cover.isEmpty();
  // An own cover returns at once, so no address to download is set.
  if (content.ownCover) return content;
  if (!adTile) {
    // When coverByKind is off, every book gets "txtCover"; when it is on, bookType 0 gets
    // "txtCover".
    content.cover = UIImageEx::imageNamed(style.coverByKind && book.bookType() != 0 ? "epubCover" : "txtCover");
  } else if (adType == 80) {
    content.cover = dynamicCover.firstImage();
    if (content.cover.isEmpty() && style.dynamicPlaceholder)
      content.cover = UIImageEx::imageNamed(style.dynamicPlaceholder);
  } else {
    const char* placeholder = style.adPlaceholder;
    // With serviceCovers on, these types replace the style's placeholder even when it is null.
    if (style.serviceCovers && adType == 0) placeholder = "recommend_center";
    if (style.serviceCovers && adType == 20) placeholder = "notice_center";
    if (style.serviceCovers && adType == 40) placeholder = "help_center";
    if (placeholder) content.cover = UIImageEx::imageNamed(placeholder);
    // The address is set alongside the placeholder, so the tile shows the placeholder until the
    // thumbnail arrives.
    if (style.fetchAdThumb) content.coverURL = book.bookThumb();
  }
  return content;
}
