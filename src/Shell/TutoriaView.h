#pragma once
// The horizontal pager of the welcome tutorial: a band in the theme colour behind the pages and
// a paging scroll view that holds every page of the data source side by side. The current page
// follows the visible centre while the pager scrolls. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

class TutoriaView;
class TutoriaPageView;

// Asked synchronously while the data source is set. numberOfPages and sizeOfPage answer
// nullopt when the data source does not provide them; the pager then stays empty.
class TutoriaViewDataSource {
 public:
  virtual ~TutoriaViewDataSource() = default;
  virtual std::shared_ptr<TutoriaPageView> tutoriaViewPageAtIndex(TutoriaView& view, int64_t index) = 0;
  virtual std::optional<int64_t> numberOfPages() { return std::nullopt; }
  virtual std::optional<gfx::Size> sizeOfPage() { return std::nullopt; }
  // A view laid under the pager, sized to the tutorial view; null for none.
  virtual std::shared_ptr<ui::View> backGroundView() { return nullptr; }
};

class TutoriaViewDelegate {
 public:
  virtual ~TutoriaViewDelegate() = default;
  // The tutorial ended by scrolling. The pager never sends it: the current page is capped at
  // the last page, so dragging past the end keeps the user on the last page.
  virtual void TutoriaViewDidEnd() = 0;
  // Told the current page on every scroll; the answer changes nothing.
  virtual bool tutoriaViewCanPageExitAtIndex(TutoriaView& view, int64_t index) = 0;
};

class TutoriaView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static std::shared_ptr<TutoriaView> create(const gfx::Rect& frame);
  explicit TutoriaView(const gfx::Rect& frame);

  // Kept weakly. A null data source is ignored; any other one builds all pages at once.
  void setDataSource(const std::shared_ptr<TutoriaViewDataSource>& dataSource);
  std::shared_ptr<TutoriaViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<TutoriaViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TutoriaViewDelegate> delegate() const { return delegate_.lock(); }
  int64_t curPageNum() const { return curPageNum_; }
  void setCurPageNum(int64_t page) { curPageNum_ = page; }

  // Places the data source's pages in the pager (the pages placed before leave it).
  void updateScrollView();

  void layoutSubviews() override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  const std::shared_ptr<ui::View>& themeBGView() const { return themeBGView_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<TutoriaPageView>>& pages() const { return pages_; }
  int64_t pageNum() const { return pageNum_; }
  gfx::Size pageSize() const { return pageSize_; }
  bool haveBackView() const { return haveBackView_; }

 private:
  void init();

  std::shared_ptr<ui::View> themeBGView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<std::shared_ptr<TutoriaPageView>> pages_;
  int64_t pageNum_ = 0;
  int64_t curPageNum_ = 0;
  gfx::Size pageSize_;
  bool haveBackView_ = false;
  std::weak_ptr<TutoriaViewDataSource> dataSource_;
  std::weak_ptr<TutoriaViewDelegate> delegate_;
};
