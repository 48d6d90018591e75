#pragma once
// The page of one book of the maker's downloadable-book store, opened from a push (presented
// in its own navigation stack, dismissed by its back button) or pushed. It loads the book's
// detail ("api/books/<id>"), shows it in an XRBookDetailView, and its download button starts
// the file's download through JWDownloader (after the rate prompt when that is due).
#include <memory>
#include <string>

#include "Store/XRBookDetailView.h"
#include "Utilites/Network/JWRequest.h"
#include "ui/ViewController.h"

class VQBook;
class VQBookDetail;

class XRBookDetailViewController : public ui::ViewController, public XRBookDetailViewDelegate {
 public:
  XRBookDetailViewController() = default;
  ~XRBookDetailViewController() override;

  void setBook(std::shared_ptr<VQBook> book) { book_ = std::move(book); }
  const std::shared_ptr<VQBook>& book() const { return book_; }
  void setBFromPush(bool on) { bFromPush_ = on; }
  bool bFromPush() const { return bFromPush_; }
  // The loaded detail, or null until it arrived.
  const std::shared_ptr<VQBookDetail>& bookDetail() const { return detail_; }
  std::shared_ptr<XRBookDetailView> detailView() const;

  void loadView() override;
  // The page's view (a subclass gives its own kind).
  virtual std::shared_ptr<XRBookDetailView> createDetailView(const gfx::Rect& frame);
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The book's name (empty for a push, whose book has none until the detail arrives).
  virtual std::string navTitle() const;
  // A 200 x 34 label (white bold 20, centred) as the navigation title view.
  void setControllerTitle(const std::string& title);
  virtual void getBookDetail();
  // The download gate: the rate prompt when it is due, else doDownload.
  void downloadBookClicked() override;
  virtual void doReview();
  virtual void doDownload();
  virtual void doShare() {}
  void doBack();
  void retryRequest(const std::shared_ptr<JWRequest>& request);
  void doNotRetryRequest(const std::shared_ptr<JWRequest>&) {}
  // The text of the navigation title view.
  std::string controllerTitle() const;

  // The detail request's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

  // The application's review page in the system store.
  static std::string reviewURL();

 private:
  std::shared_ptr<VQBook> book_;
  bool bFromPush_ = false;
  std::shared_ptr<JWRequest> detailRequest_;
  std::shared_ptr<VQBookDetail> detail_;
  std::shared_ptr<XRBookDetailView> detailView_;
};
