#pragma once
// The two rows of the font manager page, 84 points high. XRResCell shows a font of the
// maker's catalogue: its preview picture (a tap enlarges it), name, source, size and one
// button that downloads the font or removes it once installed; while the font downloads a
// progress bar stands in for the button. XRLocalResCell shows a font uploaded over Wi-Fi with
// a Remove button. The cells only show and report taps; the page decides. Main thread only.
#include <cstdint>
#include <memory>

#include "Utilites/Network/JWRequest.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RoundedProgressView.h"
#include "ui/TableViewCell.h"

namespace net {
class HttpRequest;
}
class VQResource;
class VQImageDownloadRequest;
class XRResCell;
class XRLocalResCell;

class XRResCellDelegate {
 public:
  virtual ~XRResCellDelegate() = default;
  virtual void previewImgClicked(const std::shared_ptr<VQResource>& res) = 0;
  virtual void resCellDownloadClicked(XRResCell& cell, const std::shared_ptr<VQResource>& res) = 0;
  virtual void resCellRemoveClicked(XRResCell& cell, const std::shared_ptr<VQResource>& res) = 0;
};

class XRLocalResCellDelegate {
 public:
  virtual ~XRLocalResCellDelegate() = default;
  virtual void xrLocalResCellRemoveClicked(XRLocalResCell& cell, const std::shared_ptr<VQResource>& res) = 0;
};

class XRResCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 84;
  // The states of the button (setResStatus).
  enum Status { kInstalled = 1, kDownloading = 2, kNotInstalled = 3 };
  static constexpr const char* kPlaceholder = "defaultBookcover";

  static std::shared_ptr<XRResCell> create(const std::string& reuseIdentifier);
  XRResCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  ~XRResCell() override;

  // Shows the font: the cached preview at once, else a new preview request; name, source,
  // size ("%.2fMB" of bytes / 1,000,000) and the button for whether it is installed.
  void setRes(const std::shared_ptr<VQResource>& res);
  const std::shared_ptr<VQResource>& res() const { return res_; }
  // Follows a download: shows the bar at the request's stored progress and follows it.
  void setResRequest(const std::shared_ptr<net::HttpRequest>& request);
  const std::shared_ptr<net::HttpRequest>& resRequest() const { return resRequest_; }
  void setResStatus(int64_t status);
  void setPreviewImage(const gfx::Image& image);
  // Bytes of the download so far and in all (the client counts a resumed file's earlier part
  // in both); 0 without a request.
  uint64_t getDownloadedSize() const;
  uint64_t getTotalSize() const;
  double updateProgress() const;
  // Empties the row for new content: placeholder, texts, button shown, bar hidden, and lets
  // go of the font, its preview request and its download (whose progress then reaches no row).
  void reset();

  void setDelegate(std::weak_ptr<XRResCellDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<XRResCellDelegate> delegate() const { return delegate_.lock(); }

  void previewClicked();
  void downloadClicked();
  // The preview's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& previewImageBtn() const { return previewImageBtn_; }
  const std::shared_ptr<ui::ImageView>& zoomImageView() const { return zoomImageView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Label>& sizeLabel() const { return sizeLabel_; }
  const std::shared_ptr<ui::Button>& downloadBtn() const { return downloadBtn_; }
  const std::shared_ptr<ui::RoundedProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<VQImageDownloadRequest>& thumbnailRequest() const { return thumbnailRequest_; }

 private:
  void build();
  void cancelThumbnail();
  void detachDownload();

  std::shared_ptr<ui::Button> previewImageBtn_;
  std::shared_ptr<ui::ImageView> zoomImageView_;
  std::shared_ptr<ui::Label> nameLabel_, authorLabel_, sizeLabel_;
  std::shared_ptr<ui::Button> downloadBtn_;
  std::shared_ptr<ui::RoundedProgressView> progressView_;
  std::shared_ptr<VQResource> res_;
  std::shared_ptr<VQImageDownloadRequest> thumbnailRequest_;
  std::weak_ptr<XRResCellDelegate> delegate_;
  std::shared_ptr<net::HttpRequest> resRequest_;
};

class XRLocalResCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<XRLocalResCell> create(const std::string& reuseIdentifier);
  XRLocalResCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // Nothing for null; else the name, "用户上传" and the size.
  void requestLayoutWithRes(const std::shared_ptr<VQResource>& res);
  void removeClick();
  void reset() { res_.reset(); }
  const std::shared_ptr<VQResource>& res() const { return res_; }
  void setRes(std::shared_ptr<VQResource> res) { res_ = std::move(res); }
  void setDelegate(std::weak_ptr<XRLocalResCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Label>& sizeLabel() const { return sizeLabel_; }
  const std::shared_ptr<ui::Button>& removeBtn() const { return removeBtn_; }

 private:
  void build();
  std::shared_ptr<ui::Label> nameLabel_, authorLabel_, sizeLabel_;
  std::shared_ptr<ui::Button> removeBtn_;
  std::weak_ptr<XRLocalResCellDelegate> delegate_;
  std::shared_ptr<VQResource> res_;
};

// "%.2fMB" of bytes / 1,000,000.
std::string fontSizeText(uint64_t bytes);
