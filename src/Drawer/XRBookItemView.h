#pragma once
// The tile of one entry of the drawer edition's movable shelf grid: a book, a book file
// being downloaded, or a house-ad or service tile. It shows the cover in a paper frame with
// the name and the read percent below, and as the entry asks an "updated" ribbon, a red
// number badge, a download bar, a title and time over the cover, an edit veil and a check
// mark. The dynamic-ad tile turns through the dynamic ad's images, one a second.
//
// Ad types (the tile's own adType): -1 a book or a download, 0 the house-ad apps tile (badge
// of unclicked ads), 20 a notice (title and time), 30 a house-ad tile (badge only), 40 help
// (title), 80 the dynamic ad (rotating cover).
//
// A tile holds nothing that outlives it: its download's progress hook is detached when it
// goes, its rotation timer does not keep it alive and stops when it leaves its grid.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/DynamicAdCover.h"
#include "Drawer/XRGridMoveItem.h"
#include "Utilites/CoverDownload.h"
#include "net/HttpRequest.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RoundedProgressView.h"
#include "ui/TableViewCell.h"

class VQImageDownloadRequest;
class XRBook;
class XRNewView;

class XRBookItemView : public XRGridMoveItem {
 public:
  // A built tile of `size` (the shelf uses 84 x 150).
  static std::shared_ptr<XRBookItemView> initWithSize(gfx::Size size);
  explicit XRBookItemView(gfx::Size size);
  ~XRBookItemView() override;
  void build() override;

  // Fills the tile from a shelf record.
  void requestLayoutWithBook(const std::shared_ptr<XRBook>& book);
  // Fills the tile as a named shelf shows a record: no badge, no turning cover and no download.
  // The record's own cover is found as on every tile (a house ad's under its address's cache
  // name). A house-ad tile without one shows its service's picture (none for the other kinds),
  // with its title over it and the point balance in place of the percent.
  void requestLayoutOnNamedShelf(const std::shared_ptr<XRBook>& book);
  // Shows a running book-file download of the downloader (its user info "book" names it).
  void setDownloadRequest(const std::shared_ptr<net::HttpRequest>& request);
  const std::shared_ptr<net::HttpRequest>& downloadRequest() const { return downloadRequest_; }
  void setCover(const gfx::Image& cover, const std::string& bookName, double readPercent);
  // Each text only when given.
  void showTitle(const std::optional<std::string>& title, const std::optional<std::string>& time);
  void setUpdateNum(long num);
  void showUpdatedInfo();
  void showProgressView(bool show);
  void setLongPressed(bool pressed);
  void setLabelHidded();
  void initDefaultCover();
  void clicked() override;
  void unClicked();
  void setEditMode(bool on) override;
  void doSelected() override;
  void downOnlineCover(const std::string& url);
  uint64_t getDownloadedSize() const;
  uint64_t getTotalSize() const;
  // Downloaded / total, 0 while the total is unknown.
  double updateProgress() const;
  void cancelTimer();

  bool bOnline() const { return bOnline_; }
  void setBOnline(bool on) { bOnline_ = on; }
  bool bShowPoint() const { return bShowPoint_; }
  void setBShowPoint(bool on) { bShowPoint_ = on; }
  int64_t adType() const { return adType_; }
  void setAdType(int64_t type);

  void layoutSubviews() override;
  void willMoveToSuperview(ui::View* newSuperview) override;

  // The parts, for the shelf and for tests.
  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<ui::Label>& bookNameLabel() const { return bookNameLabel_; }
  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }
  const std::shared_ptr<ui::ImageView>& shadowView() const { return shadowView_; }
  const std::shared_ptr<ui::RoundedProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::View>& clickBlackView() const { return clickBlackView_; }
  const std::shared_ptr<ui::View>& topEditView() const { return topEditView_; }
  const std::shared_ptr<ui::ImageView>& selectedView() const { return selectedView_; }
  const std::shared_ptr<ui::ImageView>& typeConerView() const { return typeConerView_; }
  const std::shared_ptr<ui::ImageView>& updatedView() const { return updatedView_; }
  const std::shared_ptr<ui::Label>& titleLable() const { return titleLable_; }
  const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
  const std::shared_ptr<XRNewView>& newView() const { return newView_; }
  const std::shared_ptr<VQImageDownloadRequest>& imgRequest() const { return coverDownload_->request(); }
  int64_t retryCount() const { return coverDownload_->retriesLeft(); }
  bool isRotating() const { return dynamicCover_.isRunning(); }
  int64_t flagCount() const { return dynamicCover_.nextIndex(); }

 private:
  void detachDownload();

  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ImageView> coverView_;
  std::shared_ptr<ui::Label> bookNameLabel_;
  std::shared_ptr<ui::Label> percentLabel_;
  std::shared_ptr<ui::ImageView> shadowView_;
  std::shared_ptr<ui::RoundedProgressView> progressView_;
  std::shared_ptr<ui::View> clickBlackView_;
  std::shared_ptr<net::HttpRequest> downloadRequest_;
  std::shared_ptr<ui::View> topEditView_;
  std::shared_ptr<ui::ImageView> selectedView_;
  std::shared_ptr<ui::ImageView> typeConerView_;
  std::shared_ptr<ui::ImageView> updatedView_;
  std::shared_ptr<ui::Label> titleLable_;
  std::shared_ptr<ui::Label> timeLable_;
  std::shared_ptr<XRNewView> newView_;
  std::shared_ptr<CoverDownload> coverDownload_ = std::make_shared<CoverDownload>();
  DynamicAdCover dynamicCover_;
  bool bOnline_ = false;
  bool bShowPoint_ = false;
  int64_t adType_ = -1;
};

// A list row of a shelf record: its name and its read percent. Nothing shows it yet.
class XRTBCell : public ui::TableViewCell {
 public:
  XRTBCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  void requestWithBook(const XRBook& book);
  void layoutSubviews() override;
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& progressLabel() const { return progressLabel_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> progressLabel_;
};
