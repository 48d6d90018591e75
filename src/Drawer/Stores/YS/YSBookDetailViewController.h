#pragma once
// The YS book page: one book of the YS service (name, author, status and chapter count, the
// latest chapter, the introduction) whose add button puts it on the shelf with its whole
// chapter list and the texts of its first ten chapters, so that it opens for reading at once.
// The list is fetched page by page (a book of N pages costs N + 1 requests: the list ends with
// the first answer whose page is not new) while the texts are fetched together; once both are
// complete the texts and the list are written through the library, the book is added and
// "YSBookAddToBookShelfNoti" is posted.
//
// A book already on the shelf (the same nid) is not added again. Any failure of an attempt (a
// refused or failed request, a list answer that is no object) cancels the attempt's other
// requests, clears what it gathered and offers the retry alert; the next press starts from
// page 1. A first page without chapters awaits no text. Requests are made and cancelled on the
// main thread. Without an esid the empty one is sent, as the search does.
#include <cstdint>
#include <memory>
#include <vector>

#include "OnlineSources/Records/YSBookChapterList.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/YSBookText.h"
#include "Store/XRBookDetailViewController.h"

class StoreCoverLoader;
class YSBookContentsRequest;
class YSBookTextRequest;

class YSBookDetailView : public XRBookDetailView {
 public:
  static std::shared_ptr<YSBookDetailView> create(const gfx::Rect& frame);
  explicit YSBookDetailView(const gfx::Rect& frame) : XRBookDetailView(frame) {}
  void requestShowWithBook(const YSBookDetail& book);
  void layoutSubviews() override;
  const std::shared_ptr<ui::Label>& chapterCountLabel() const { return chapterCountLabel_; }
  const std::shared_ptr<StoreCoverLoader>& coverLoader() const { return coverLoader_; }

 protected:
  void build() override;

 private:
  std::shared_ptr<ui::Label> chapterCountLabel_;
  std::shared_ptr<StoreCoverLoader> coverLoader_;
};

class YSBookDetailViewController : public XRBookDetailViewController {
 public:
  static constexpr int64_t kFirstTexts = 10;
  ~YSBookDetailViewController() override;

  const std::shared_ptr<YSBookDetail>& ysBook() const { return ysBook_; }
  void setYsBook(std::shared_ptr<YSBookDetail> book) { ysBook_ = std::move(book); }

  std::shared_ptr<XRBookDetailView> createDetailView(const gfx::Rect& frame) override;
  void viewDidLoad() override;
  std::string navTitle() const override;
  void getBookDetail() override {}
  void downloadBookClicked() override;
  void doDownload() override;
  void doShare() override {}
  // Whether the library holds a book of this nid.
  bool isBookOnShelf() const;

  // The answers of a page of the contents and of a chapter's text; a failure of either ends the
  // attempt.
  void contentsCompleted(const std::shared_ptr<JWRequest>& request);
  void textCompleted(const std::shared_ptr<JWRequest>& request);
  void chapterRequestFailed(const std::shared_ptr<JWRequest>& request);
  void downloadCompleted();
  void downloadFailed();

  // The attempt's state, for its readers.
  bool isDownloading() const { return downloading_; }
  int64_t downCount() const { return downCount_; }
  int64_t lastChapterPage() const { return lastChapterPage_; }
  const std::vector<std::shared_ptr<YSBookChapterDetail>>& chapterList() const { return chapterList_; }
  const std::vector<std::shared_ptr<YSBookText>>& textArray() const { return textArray_; }
  const std::shared_ptr<YSBookContentsRequest>& ysContentsRequest() const { return ysContentsRequest_; }

 private:
  void requestListPage(int64_t page);
  void resetAttempt();
  void endBusy();
  std::shared_ptr<YSBookDetail> ysBook_;
  std::shared_ptr<YSBookContentsRequest> ysContentsRequest_;
  std::vector<std::shared_ptr<YSBookTextRequest>> textRequests_;
  std::vector<std::shared_ptr<YSBookChapterDetail>> chapterList_;
  std::vector<std::shared_ptr<YSBookText>> textArray_;
  int64_t downCount_ = 0;
  int64_t lastChapterPage_ = 0;
  std::shared_ptr<YSBookChapterList> lastChapterList_;
  bool chapterDownloadEnd_ = false;
  bool textDownloadEnd_ = false;
  bool downloading_ = false;
};
