#pragma once
// A row of the recommended-apps page: the app's icon, its name, its description and a "new"
// badge while the user has not clicked it. The icon comes from the image cache or is fetched and
// cached under the cover's hash name. Main thread.
#include <memory>

#include "Utilites/Network/JWRequest.h"
#include "ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class VQAdvertiseApp;
class VQImageDownloadRequest;
class XRNewView;

// The icon of a house ad: from the image cache, or fetched (replacing the fetch under way) and
// cached; shared by the row and the reading page's strip.
class AdvertiseIconLoader : public std::enable_shared_from_this<AdvertiseIconLoader> {
 public:
  explicit AdvertiseIconLoader(std::weak_ptr<ui::ImageView> icon) : icon_(std::move(icon)) {}
  ~AdvertiseIconLoader();
  void load(const VQAdvertiseApp& app);
  // The icon's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  std::weak_ptr<ui::ImageView> icon_;
  std::shared_ptr<VQImageDownloadRequest> request_;
};

class AdvertiseAppCell : public ui::TableViewCell {
 public:
  AdvertiseAppCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  void reuqestLayoutWithApp(const VQAdvertiseApp& app);
  void setEnable(bool on);
  bool getEnable() const;
  void setPointMode(bool on) { pointMode_ = on; }
  void hideNewFlag();

  const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& descriptionLabel() const { return desc_; }
  const std::shared_ptr<XRNewView>& newFlag() const { return newFlag_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> desc_;
  std::shared_ptr<XRNewView> newFlag_;
  std::shared_ptr<AdvertiseIconLoader> loader_;
  bool pointMode_ = false;
};

// The points line of a row in points mode: `format` with its first "%@", "%d", "%ld" or "%lld"
// replaced by `points`; the rest of the server's text is kept as plain text.
std::string advertisePointsText(const std::string& format, int64_t points);
