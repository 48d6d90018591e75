#pragma once
// The OL book page: one online book of the drawer edition's stores, from the maker's server
// (maker mode: bVQModeForce or the store-source switch) or from the ZS service (ZS mode), and
// its add-to-shelf button. The lists that open it set the book's id and name first.
//
// The add button works once the book's record has arrived (disabled until then). Adding asks
// the rate prompt first when it is due; a book the library holds already gets the "already in
// bookshelf" alert; a maker book is reported as followed. A book the library refuses (an id
// that cannot name its folder) is not announced. Requests are made, started and cancelled on
// the main thread. Main thread.
#include <memory>
#include <string>

#include "Store/XRBookDetailView.h"
#include "Store/XRBookDetailViewController.h"

class JWRequest;
class JWBaseDataObject;
class VQImageDownloadRequest;
class VQOLBookDetail;
class VQOLBookDetailRequest;
class XRBook;
class ZSBookDetail;
class ZSBookDetailRequest;

class OLBookStoreDetailView : public XRBookDetailView {
 public:
  static std::shared_ptr<OLBookStoreDetailView> create(const gfx::Rect& frame);
  explicit OLBookStoreDetailView(const gfx::Rect& frame) : XRBookDetailView(frame) {}
  ~OLBookStoreDetailView() override;

  // Fills the page from a VQOLBookDetail or a ZSBookDetail; any other record changes nothing.
  void requestShowWithBook(const std::shared_ptr<JWBaseDataObject>& record);
  void layoutSubviews() override;
  // The cover's answer (the request is sent with these two).
  void imageCompleted(const std::shared_ptr<JWRequest>& request);
  void imageFailed(const std::shared_ptr<JWRequest>& request);

  const std::shared_ptr<ui::Label>& latestChapterLabel() const { return latestChapterLabel_; }
  const std::shared_ptr<VQImageDownloadRequest>& imgRequest() const { return imgRequest_; }
  bool bShowed() const { return bShowed_; }

 protected:
  void build() override;

 private:
  void showCover(const std::string& url);
  std::shared_ptr<ui::Label> latestChapterLabel_;
  std::shared_ptr<VQImageDownloadRequest> imgRequest_;
  bool bShowed_ = false;
};

class OLBookStoreDetailViewController : public XRBookDetailViewController {
 public:
  OLBookStoreDetailViewController() = default;
  ~OLBookStoreDetailViewController() override;

  const std::string& bookId() const { return bookId_; }
  void setBookId(std::string id) { bookId_ = std::move(id); }
  const std::string& bookName() const { return bookName_; }
  void setBookName(std::string name) { bookName_ = std::move(name); }
  bool bVQModeForce() const { return bVQModeForce_; }
  void setBVQModeForce(bool on) { bVQModeForce_ = on; }
  // Maker mode: forced, or the store-source switch says the maker's server.
  bool isMakerMode() const;

  const std::shared_ptr<VQOLBookDetail>& vqBookDetail() const { return vqBookDetail_; }
  const std::shared_ptr<ZSBookDetail>& zsBookDetail() const { return bookDetail_; }
  const std::shared_ptr<VQOLBookDetailRequest>& vqBookDetailRequest() const { return vqBookDetailRequest_; }
  const std::shared_ptr<ZSBookDetailRequest>& bookDetailRequest() const { return bookDetailRequest_; }
  std::shared_ptr<OLBookStoreDetailView> olView() const;

  std::shared_ptr<XRBookDetailView> createDetailView(const gfx::Rect& frame) override;
  void viewDidLoad() override;
  std::string navTitle() const override { return bookName_; }
  // The base's own detail loading is not used here.
  void getBookDetail() override {}
  void beginGetBookDetail();

  // The answers of the maker's and the ZS detail; a failure of either leaves the page empty.
  void vqBookDetailCompleted(const std::shared_ptr<JWRequest>& request);
  void bookDetailCompleted(const std::shared_ptr<JWRequest>& request);
  void bookDetailFailed(const std::shared_ptr<JWRequest>& request);

  void downloadBookClicked() override;
  void doDownload() override;
  void comicsClicked() override;
  bool isBookExist() const;
  void addBook();
  void doFollowWithBookId(const std::string& bookId);
  // A library record for a VQOLBookDetail or a ZSBookDetail (nullptr for anything else).
  static std::shared_ptr<XRBook> getBookWithBookDetail(const std::shared_ptr<JWBaseDataObject>& record);

 private:
  // The record of the current mode, or null.
  std::shared_ptr<JWBaseDataObject> currentRecord() const;
  void showRecord(const std::shared_ptr<JWBaseDataObject>& record);
  std::string currentTitle() const;

  std::string bookId_;
  std::string bookName_;
  bool bVQModeForce_ = false;
  std::shared_ptr<ZSBookDetailRequest> bookDetailRequest_;
  std::shared_ptr<VQOLBookDetailRequest> vqBookDetailRequest_;
  std::shared_ptr<ZSBookDetail> bookDetail_;
  std::shared_ptr<VQOLBookDetail> vqBookDetail_;
};
