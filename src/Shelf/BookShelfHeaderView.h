#pragma once
// The header above the shelf grid: the book read last (cover, name, author, update time,
// serial state, read percent and bar, the continue button) or, with no recent book, an empty
// picture and the caption "最近阅读"; a search button in every state. Pulling the grid down
// stretches the background picture with the pull.
#include <memory>

#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressView.h"
#include "ui/TapGestureRecognizer.h"

class HVZBookShelfViewDelegate;
class XRBook;

class BookShelfHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr const char* kContinueTitle = "继续阅读";
  static constexpr const char* kEmptyCaption = "最近阅读";

  explicit BookShelfHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {}
  void setUpSubviews() override;

  void setDelegate(const std::shared_ptr<HVZBookShelfViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<HVZBookShelfViewDelegate> delegate() const { return delegate_.lock(); }
  // Shows the book, or the empty state for null.
  void configModel(const std::shared_ptr<XRBook>& book);
  void scrollViewDidScroll(ui::ScrollView& grid);
  void searchBtnAction();
  void readBtnAction();
  void tapGestureAction();

  const std::shared_ptr<ui::ImageView>& backImageView() const { return backImageView_; }
  const std::shared_ptr<ui::Button>& searchBtn() const { return searchBtn_; }
  const std::shared_ptr<ui::ImageView>& bookCoverView() const { return bookCoverView_; }
  const std::shared_ptr<ui::Label>& bookNameLabel() const { return bookNameLabel_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<ui::Label>& updateLabel() const { return updateLabel_; }
  const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<ui::Label>& alreadyReadLabel() const { return alreadyReadLabel_; }
  const std::shared_ptr<ui::ProgressView>& alreadyReadProgress() const { return alreadyReadProgress_; }
  const std::shared_ptr<ui::Button>& readBtn() const { return readBtn_; }
  const std::shared_ptr<ui::Label>& lastReadLabel() const { return lastReadLabel_; }
  const std::shared_ptr<XRBook>& lastReadBook() const { return lastReadBook_; }

 private:
  void addSubviews();

  std::shared_ptr<ui::ImageView> backImageView_;
  std::shared_ptr<ui::Button> searchBtn_;
  std::shared_ptr<ui::ImageView> bookCoverView_;
  std::shared_ptr<ui::Label> bookNameLabel_, authorLabel_, updateLabel_, stateLabel_, alreadyReadLabel_;
  std::shared_ptr<ui::ProgressView> alreadyReadProgress_;
  std::shared_ptr<ui::Button> readBtn_;
  std::shared_ptr<ui::Label> lastReadLabel_;
  std::shared_ptr<XRBook> lastReadBook_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  std::weak_ptr<HVZBookShelfViewDelegate> delegate_;
};
