#pragma once
// One entry of the grouped shelf: a single book, or a named group (a folder) of single-book
// entries, with the selection flag of the shelf's edit mode.
//
// JSON form: {"b_group": bool, "b_selected": bool, "book": {...} (absent without a book),
// "group_name": text, "group_books": [entries] (empty unless a group)}.
#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Library/XRBook.h"
#include "Utilites/JWBaseDataObject.h"

class JWColumnItem : public JWBaseDataObject {
 public:
  using ItemPtr = std::shared_ptr<JWColumnItem>;
  static constexpr const char* kDefaultGroupName = "未命名分组";

  // An empty single entry: no book, the default name, no members, flags off.
  JWColumnItem() = default;
  // A single entry holding a copy of the book (none for null).
  explicit JWColumnItem(const XRBook* book);

  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;
  // A deep copy (members copied too).
  ItemPtr copy() const;

  const std::shared_ptr<XRBook>& book() const { return book_; }
  const std::string& groupName() const { return groupName_; }
  void setGroupName(std::string name) { groupName_ = std::move(name); }
  const std::vector<ItemPtr>& groupItems() const { return groupItems_; }
  void setGroupItems(std::vector<ItemPtr> items) { groupItems_ = std::move(items); }
  bool bGroup() const { return bGroup_; }
  bool bSelected() const { return bSelected_; }
  void setBSelected(bool on) { bSelected_ = on; }

  // On: without members the entry's own book becomes the first member; the book is dropped
  // in any case. Off: with members the first member's book (a copy) becomes the entry's book
  // and the members are dropped. The value it already has changes nothing.
  void setBGroup(bool on);
  // Null: nothing. A single entry first becomes a group; then the item is appended.
  void addGroupItem(const ItemPtr& item);
  // Null: nothing. A non-group first becomes a group; the item goes in at 0..count, else nothing.
  void insertItem(const ItemPtr& item, int64_t index);
  // Null outside the members.
  ItemPtr groupItemAtIndex(int64_t index) const;
  void removeGroupItemAtIndex(int64_t index);
  void moveGroupItemFromIndex(int64_t from, int64_t to);
  // A group with no members.
  bool shouldRemove() const { return bGroup_ && groupItems_.empty(); }
  // Normalises: a group drops its book and, with no members, stops being a group; a
  // non-group with members becomes a group.
  void selfAdapte();

 private:
  std::shared_ptr<XRBook> book_;
  std::string groupName_ = kDefaultGroupName;
  std::vector<ItemPtr> groupItems_;
  bool bGroup_ = false;
  bool bSelected_ = false;
};
