#pragma once
// The view of the downloadable-book page (white): the cover in its frame, name, author and
// file size, a divider, the introduction panel, the full-width download button at the bottom
// and a hidden comic-version button. It loads the large cover itself (image cache first).
#include <memory>

#include "Utilites/Network/JWRequest.h"
#include "ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TextView;
}  // namespace ui

class VQBookDetail;

// What the page's buttons ask of the controller.
class XRBookDetailViewDelegate {
 public:
  virtual ~XRBookDetailViewDelegate() = default;
  virtual void downloadBookClicked() = 0;
  virtual void comicsClicked() {}
};

class XRBookDetailView : public ui::View {
 public:
  // The view with its subviews (views are built once they are held by a shared pointer).
  static std::shared_ptr<XRBookDetailView> create(const gfx::Rect& frame);
  explicit XRBookDetailView(const gfx::Rect& frame) : ui::View(frame) {}
  ~XRBookDetailView() override;

  // Keeps the delegate (not owned) and connects the download and comic buttons to it.
  void setDelegate(std::weak_ptr<XRBookDetailViewDelegate> delegate);
  // Fills the view from a loaded record.
  void requestShowWithBook(const VQBookDetail& book);

  void layoutSubviews() override;
  // The cover's answer (the request is sent with these two).
  void coverCompleted(const std::shared_ptr<JWRequest>& request);
  void coverFailed(const std::shared_ptr<JWRequest>& request);

  const std::shared_ptr<ui::Button>& downloadButton() const { return downloadButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Label>& sizeLabel() const { return sizeLabel_; }
  const std::shared_ptr<ui::TextView>& introView() const { return introView_; }
  const std::shared_ptr<ui::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<ui::Button>& comicButton() const { return comicButton_; }

 protected:
  // Builds the subviews; create() calls it once the view is held by a shared pointer.
  virtual void build();

 private:
  std::weak_ptr<XRBookDetailViewDelegate> delegate_;
  std::shared_ptr<ui::View> coverFrame_;
  std::shared_ptr<ui::ImageView> coverView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> authorLabel_;
  std::shared_ptr<ui::Label> sizeLabel_;
  std::shared_ptr<ui::View> divider_;
  std::shared_ptr<ui::View> introPanel_;
  std::shared_ptr<ui::Label> introTitle_;
  std::shared_ptr<ui::TextView> introView_;
  std::shared_ptr<ui::Button> downloadButton_;
  std::shared_ptr<ui::Button> comicButton_;
  std::shared_ptr<JWRequest> coverRequest_;
  std::string coverName_;
};
