#pragma once
// The store's product sheet: a simple screen showing the product id (loaded through the
// store stand-in) with a done button that dismisses it.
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
  void viewDidLoad() override;
  void doneAction();

 private:
  void refresh();
  std::string storeId_;
  std::string title_;
  bool loaded_ = false;
  std::shared_ptr<ui::Label> label_;
};
