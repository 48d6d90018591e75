#pragma once
// The book page of the downloadable-book store. Today it shows only the book's id. Opened from
// a push, its back button dismisses the presented navigation controller instead of popping.
#include <memory>

#include "ui/ViewController.h"

class VQBook;

class XRBookDetailViewController : public ui::ViewController {
 public:
  void setBook(std::shared_ptr<VQBook> book) { book_ = std::move(book); }
  const std::shared_ptr<VQBook>& book() const { return book_; }
  void setBFromPush(bool on) { bFromPush_ = on; }
  bool bFromPush() const { return bFromPush_; }

  void viewDidLoad() override;
  void backAction();

 private:
  std::shared_ptr<VQBook> book_;
  bool bFromPush_ = false;
};
