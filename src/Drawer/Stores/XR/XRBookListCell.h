#pragma once
// The XR store's rows of tiles. XRBookListCell shows up to 3 book covers (5 on a pad) from a
// list of ranking books (ZSBook) or catalogue books (VQBook), starting at its index in the
// list; covers missing from the image cache are fetched one at a time, and a cover that fails
// only moves on to the next. XRBookCategoryCell shows up to 2 category tiles (3 on a pad). A
// tapped tile is reported to the delegate by its index in the list. Main thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Drawer/XRBookItemView.h"
#include "Utilites/Network/JWRequest.h"
#include "ui/Button.h"
#include "ui/TableViewCell.h"

class JWBaseDataObject;
class VQImageDownloadRequest;
class XRBookListCell;
class XRBookCategoryCell;

class XRBookListCellDelegate {
 public:
  virtual ~XRBookListCellDelegate() = default;
  virtual void xrBookListCellBookClickedAtIndex(XRBookListCell& cell, int64_t index) = 0;
};

class XRBookCategoryCellDelegate {
 public:
  virtual ~XRBookCategoryCellDelegate() = default;
  virtual void xrBookCategoryCellCategoryClickedAtIndex(XRBookCategoryCell& cell, int64_t index) = 0;
};

// A book tile: the shelf tile with an author label in place of the read percent and a button
// over the whole tile.
class XRBookStoreItemView : public XRBookItemView {
 public:
  static std::shared_ptr<XRBookStoreItemView> initWithSize(gfx::Size size);
  explicit XRBookStoreItemView(gfx::Size size) : XRBookItemView(size) {}
  void build() override;

  void setCoverName(std::string name) { coverName_ = std::move(name); }
  const std::string& coverName() const { return coverName_; }
  void setAuthor(const std::string& author);
  void addTarget(std::function<void(int tag)> action);
  void setItemTag(int tag);
  // The cached image named coverName, or "defaultBookcover".
  void updateCover();
  // The author takes the read percent's place; the button covers the tile.
  void layoutSubviews() override;
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }

 private:
  std::string coverName_;
  std::shared_ptr<ui::Label> authorLabel_;
  std::shared_ptr<ui::Button> button_;
};

class XRBookCategoryItemView : public ui::View {
 public:
  static std::shared_ptr<XRBookCategoryItemView> create(const gfx::Rect& frame);
  void setCategoryName(const std::string& name, int64_t totalNum);
  void addTarget(std::function<void(int tag)> action);
  void setItemTag(int tag);
  void clicked();
  void unClicked();
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<ui::View>& clickBlackView() const { return clickBlackView_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }

 protected:
  explicit XRBookCategoryItemView(const gfx::Rect& frame) : ui::View(frame) {}

 private:
  void build();
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> countLabel_;
  std::shared_ptr<ui::View> clickBlackView_;
  std::shared_ptr<ui::Button> button_;
};

class XRBookListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "booklist";
  using TableViewCell::TableViewCell;
  ~XRBookListCell() override;

  // Items per row: 3 on a phone, 5 on a pad.
  static int itemsPerRow();
  void setItemArray(std::vector<std::shared_ptr<JWBaseDataObject>> items, int64_t startIndex);
  // Removes the tiles, forgets the queued covers and cancels the cover download.
  void resetCell();
  void setDelegate(std::weak_ptr<XRBookListCellDelegate> d) { delegate_ = std::move(d); }
  void startImgRequest();
  void updateItemCover();
  void layoutSubviews() override;

  const std::vector<std::shared_ptr<XRBookStoreItemView>>& tiles() const { return tiles_; }
  const std::deque<std::string>& coverQueue() const { return queue_; }
  const std::shared_ptr<VQImageDownloadRequest>& imgRequest() const { return imgRequest_; }

  // A cover's answer (each cover request is sent with these two); the next cover follows.
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  void buildTiles();
  std::vector<std::shared_ptr<JWBaseDataObject>> items_;
  int64_t startIndex_ = 0;
  bool built_ = false;
  std::vector<std::shared_ptr<XRBookStoreItemView>> tiles_;
  std::deque<std::string> queue_;
  std::shared_ptr<VQImageDownloadRequest> imgRequest_;
  std::weak_ptr<XRBookListCellDelegate> delegate_;
};

class XRBookCategoryCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "categorylist";
  using TableViewCell::TableViewCell;
  // Categories per row: 2 on a phone, 3 on a pad.
  static int itemsPerRow();
  void setItemArray(std::vector<std::shared_ptr<JWBaseDataObject>> items, int64_t startIndex);
  void resetCell();
  void setDelegate(std::weak_ptr<XRBookCategoryCellDelegate> d) { delegate_ = std::move(d); }
  void layoutItems();
  void layoutSubviews() override;
  const std::vector<std::shared_ptr<XRBookCategoryItemView>>& tiles() const { return tiles_; }

 private:
  std::vector<std::shared_ptr<JWBaseDataObject>> items_;
  int64_t startIndex_ = 0;
  bool built_ = false;
  std::vector<std::shared_ptr<XRBookCategoryItemView>> tiles_;
  std::weak_ptr<XRBookCategoryCellDelegate> delegate_;
};
