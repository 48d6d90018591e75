#pragma once
// The store's product sheet: a simple screen showing the product id (loaded through the
// store stand-in) with a done button. Done tells the one who opened it (setDidFinish), else the
// sheet dismisses itself.
#include <functional>
#include <string>

#include "ui/ViewController.h"

namespace ui {
class Label;
}

class StoreProductViewController : public ui::ViewController {
 public:
  // Loads the product; `completion(loaded)` runs on a later turn.
  void loadProductWithStoreId(const std::string& storeId, std::function<void(bool loaded)> completion);
  const std::string& storeId() const { return storeId_; }
  void setDidFinish(std::function<void(StoreProductViewController&)> didFinish) { didFinish_ = std::move(didFinish); }
  void viewDidLoad() override;
  void doneAction();

 private:
  void refresh();
  std::function<void(StoreProductViewController&)> didFinish_;
  std::string storeId_;
  std::string title_;
  bool loaded_ = false;
  std::shared_ptr<ui::Label> label_;
};
