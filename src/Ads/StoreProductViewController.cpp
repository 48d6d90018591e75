/*
 * Loads a store product by id and shows its title and id in a label under a done button. The load
 * result is stored and drawn by refresh, which waits until viewDidLoad has made the label.
 */
#include "Ads/StoreProductViewController.h"

#include "gfx/Font.h"
#include "svc/StoreProducts.h"
#include "ui/Button.h"
#include "ui/Label.h"

void StoreProductViewController::loadProductWithStoreId(const std::string& storeId,
                                                        std::function<void(bool)> completion) {
  storeId_ = storeId;
  std::weak_ptr<StoreProductViewController> weak =
      std::static_pointer_cast<StoreProductViewController>(sharedController());
  svc::StoreProducts::loadProductWithIdentifier(
      storeId, [weak, completion](bool loaded, const svc::StoreProduct& product, const std::string&) {
        // A dismissed controller is skipped, but completion still runs.
        if (auto self = weak.lock()) {
          self->loaded_ = loaded;
          self->title_ = product.title;
          self->refresh();
        }
        if (completion) completion(loaded);
      });
}

void StoreProductViewController::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::white());
  const double w = v->bounds().width();
  label_ = std::make_shared<ui::Label>(gfx::Rect(20, 160, w - 40, 60));
  label_->setNumberOfLines(2);
  label_->setTextAlignment(gfx::TextAlignment::Center);
  label_->setFont(gfx::Font::systemFont(17));
  v->addSubview(label_);
  auto done = std::make_shared<ui::Button>(gfx::Rect(w - 80, 24, 64, 36));
  done->setTitle("完成");
  done->setTitleColor(gfx::Color::fromRGBA8(0x3b, 0xb0, 0xfa));
  std::weak_ptr<StoreProductViewController> weak =
      std::static_pointer_cast<StoreProductViewController>(sharedController());
  done->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doneAction();
  });
  v->addSubview(done);
  // Draws any load result that arrived before the view existed.
  refresh();
}

void StoreProductViewController::refresh() {
  // Before viewDidLoad there is no label; the result is only stored.
  if (!label_) return;
  // Loaded with title "X" and id "123", the label reads "X", then "123" on the next line.
  label_->setText(loaded_ ? title_ + "\n" + storeId_ : "商品 " + storeId_);
}

void StoreProductViewController::doneAction() {
  if (didFinish_) {
    // Keeps the controller alive while didFinish_ may release the last reference; in that case the
    // controller does not dismiss itself.
    auto keep = sharedController();
    didFinish_(*this);
    return;
  }
  dismissViewController(true);
}
