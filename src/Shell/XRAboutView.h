#pragma once
// The about page's view: a white band with the icon, the display name and the slogan, over
// a grouped table whose data source and delegate is the view's delegate. On a tablet the
// table is inset 200 points on both sides.
#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace ui {
class ViewController;
}

class XRAboutViewDelegate : public ui::TableViewDataSource, public ui::TableViewDelegate {};

class XRAboutView : public ui::View {
 public:
  static constexpr double kBandHeight = 180;
  static constexpr double kTabletInset = 200;

  // Builds the view with its subviews (placed by layoutSubviews).
  static std::shared_ptr<XRAboutView> create(const gfx::Rect& frame);
  explicit XRAboutView(const gfx::Rect& frame) : ui::View(frame) {}

  // Stores the delegate (not retained) and makes it the table's data source and delegate.
  template <class T>
  void setDelegate(const std::shared_ptr<T>& delegate) {
    delegate_ = delegate;
    infoTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(delegate));
    infoTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(delegate));
  }
  std::shared_ptr<void> delegate() const { return delegate_.lock(); }

  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& logoBGView() const { return logoBGView_; }
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::TableView>& infoTable() const { return infoTable_; }

 private:
  void build();
  std::shared_ptr<ui::View> logoBGView_;
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::TableView> infoTable_;
  std::weak_ptr<void> delegate_;
};
