/*
 * Converts a shelf entry to and from JSON and keeps its book, member list and group flag
 * consistent as members are added, inserted, removed or moved. setBGroup and selfAdapte are the
 * places where a book moves between the entry itself and its member list. copy() goes through the
 * JSON form, so the copy's members are new objects rather than shared pointers.
 */
#include "ReadCore/Library/JWColumnItem.h"

#include "base/Log.h"

JWColumnItem::JWColumnItem(const XRBook* book) {
  if (book) book_ = book->copy();
}

void JWColumnItem::initWithDictionary(const Json& dict) {
  // Anything but an object leaves every default in place.
  if (!dict.is_object()) return;
  Json bookDict;
  if (readObject(dict, "book", bookDict)) book_ = withDictionary<XRBook>(bookDict);
  readBool(dict, "b_group", bGroup_);
  readBool(dict, "b_selected", bSelected_);
  // A missing name falls back to the default, so entries written without it still read back named.
  if (!readString(dict, "group_name", groupName_)) groupName_ = kDefaultGroupName;
  Json members;
  // Members are read only when b_group is true; a non-group's "group_books" is ignored.
  if (bGroup_ && readArray(dict, "group_books", members)) {
    for (const auto& m : members)
      if (m.is_object()) groupItems_.push_back(withDictionary<JWColumnItem>(m));
  }
}

std::optional<JWBaseDataObject::Json> JWColumnItem::proxyForJson() const {
  Json out = Json::object();
  out["b_group"] = bGroup_;
  out["b_selected"] = bSelected_;
  if (book_) {
    if (auto b = book_->proxyForJson()) out["book"] = *b;
  }
  out["group_name"] = groupName_;
  Json members = Json::array();
  if (bGroup_)
    for (const auto& m : groupItems_)
      if (m) members.push_back(*m->proxyForJson());
  out["group_books"] = members;
  return out;
}

JWColumnItem::ItemPtr JWColumnItem::copy() const { return withDictionary<JWColumnItem>(*proxyForJson()); }

void JWColumnItem::setBGroup(bool on) {
  if (on == bGroup_) return;
  if (on) {
    // Wrapping the entry's own book as the first member keeps the book when a single entry turns
    // into a group.
    if (groupItems_.empty() && book_) groupItems_.push_back(std::make_shared<JWColumnItem>(book_.get()));
    book_.reset();
  } else if (!groupItems_.empty()) {
    const auto& first = groupItems_.front();
    book_ = first && first->book() ? first->book()->copy() : nullptr;
    groupItems_.clear();
  }
  bGroup_ = on;
}

void JWColumnItem::addGroupItem(const ItemPtr& item) {
  if (!item) return;
  // Only an empty non-group is converted; a non-group that already has members just gets the item
  // appended and keeps its flag.
  if (!bGroup_ && groupItems_.empty()) setBGroup(true);
  groupItems_.push_back(item);
}

void JWColumnItem::insertItem(const ItemPtr& item, int64_t index) {
  if (!item) return;
  // The conversion happens before the index is checked, so a rejected index still leaves the entry
  // a group.
  if (!bGroup_) setBGroup(true);
  if (index < 0 || index > static_cast<int64_t>(groupItems_.size())) return;
  groupItems_.insert(groupItems_.begin() + index, item);
}

JWColumnItem::ItemPtr JWColumnItem::groupItemAtIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(groupItems_.size())) return nullptr;
  return groupItems_[index];
}

void JWColumnItem::removeGroupItemAtIndex(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(groupItems_.size())) return;
  groupItems_.erase(groupItems_.begin() + index);
}

void JWColumnItem::moveGroupItemFromIndex(int64_t from, int64_t to) {
  const int64_t n = static_cast<int64_t>(groupItems_.size());
  // Both ends must be existing indices (0..count-1), unlike insertItem, which also accepts count.
  if (from == to || from < 0 || from >= n || to < 0 || to >= n) return;
  base::logInfo("group move from " + std::to_string(from) + " to " + std::to_string(to) +
                ", total index: " + std::to_string(n));
  // The pointer is taken before the erase so the item survives the removal.
  auto item = groupItems_[from];
  groupItems_.erase(groupItems_.begin() + from);
  groupItems_.insert(groupItems_.begin() + to, item);
}

void JWColumnItem::selfAdapte() {
  if (bGroup_) {
    book_.reset();
    if (groupItems_.empty()) bGroup_ = false;
  } else if (!groupItems_.empty()) {
    bGroup_ = true;
    book_.reset();
  }
}
