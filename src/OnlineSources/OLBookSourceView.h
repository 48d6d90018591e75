#pragma once
// The source picker of an online book: a view over a navigation controller's view with a bar
// (back button, title) and the list of the book's sources — the sites of a maker-server book's
// page, or the sources the ZS service knows for a ZS book. Choosing one loads its chapter list,
// stores it as the book's list, records the source in the library record, fetches the first
// chapters (up to 3) not cached yet, one after another, and then tells the delegate, which
// reads the book again from the library. A failed list or chapter list is answered with an
// alert; a failed first chapter is skipped. The back button only hides the picker: a choice
// under way goes on and still reports. In automatic mode the picker stays transparent, shows
// no busy indicator and takes the first source by itself. Destroying the picker cancels every
// request it has sent. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/TableView.h"
#include "ui/View.h"

class OLBookSourceView;
class VQOLBookChapterRequest;
class XRBook;
class VQOLBookDetailRequest;
class VQOLBookSite;
class VQOLBookToc;
class VQOLBookTocRequest;
class ZSBookChapterRequest;
class ZSBookSource;
class ZSBookSourceListRequest;
class ZSBookToc;
class ZSBookTocRequest;

namespace ui {
class NavigationBar;
}

class OLBookSourceViewDelegate {
 public:
  virtual ~OLBookSourceViewDelegate() = default;
  // The chosen source's list is stored, the library record names it and the first chapters
  // have been fetched (or failed). `source` is the chosen ZS source; null for a maker-server
  // book. The receiver reads the book again with getBookFromBookId(view.bookId()).
  virtual void olBookSourceViewSourceDidSelected(OLBookSourceView& /*view*/,
                                                 const std::shared_ptr<ZSBookSource>& /*source*/) {}
};

class OLBookSourceView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "sourceCell";
  static constexpr const char* kListFailedMessage = "书籍来源列表获取失败，是否重新获取。";
  static constexpr const char* kSourceFailedMessage = "这个来源不好，获取失败，请换一个来源。";
  static constexpr const char* kLastChapterFormat = "最新章节：%@";
  static constexpr double kNavBarHeight = 66;
  static constexpr double kFadeSeconds = 0.3;
  static constexpr size_t kFirstChapters = 3;

  // Callers pass the bounds of the navigation controller's view.
  static std::shared_ptr<OLBookSourceView> initWithFrame(const gfx::Rect& frame, const std::string& bookId);
  ~OLBookSourceView() override;

  const std::string& bookId() const { return bookId_; }
  bool autoSelected() const { return autoSelected_; }
  void setAutoSelected(bool on) { autoSelected_ = on; }
  bool bVQOL() const { return bVQOL_; }
  // Set last: storing the flag starts loading the list.
  void setBVQOL(bool vq);
  void setDelegate(std::weak_ptr<OLBookSourceViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::optional<std::string>& selectedSourceId() const { return selectedSourceId_; }
  void setSelectedSourceId(std::optional<std::string> id) { selectedSourceId_ = std::move(id); }

  // Adds the picker to `view` (nothing for null): transparent in automatic mode, else faded in.
  void showInView(ui::View* view);
  // Automatic mode: removed at once; else faded out (and taken from its superview once gone).
  void dismiss();
  // The back button: dismiss only; requests already sent go on.
  void doBack();

  void getBookSource();
  void getBookTocWithSourceId(const std::string& sourceId);
  void getBookChapters();
  void startChapterDownload();
  void endSelectedSource();
  void startLoadingAnimation();
  void stopLoadingAnimation();

  // What the picker lists and holds (for its owners and tests).
  size_t numberOfSources() const { return sourceArray_.size(); }
  const std::shared_ptr<ui::TableView>& sourceTable() const { return sourceTable_; }
  const std::shared_ptr<ui::NavigationBar>& navBar() const { return navBar_; }
  size_t pendingChapterDownloads() const { return chapterDownloadQueue_.size(); }

  void layoutSubviews() override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  OLBookSourceView(const gfx::Rect& frame, std::string bookId);
  void build();
  void setLeftBtn();
  std::shared_ptr<OLBookSourceView> self();
  // The id of a listed source (site id or ZS source id).
  std::string sourceIdAt(size_t index) const;
  // The answers, each sent with its request: the source list, the table of contents, a chapter.
  void sourceListArrived(const std::shared_ptr<JWRequest>& request);
  void sourceListFailed();
  void tocArrived(const std::shared_ptr<JWRequest>& request);
  void tocFailed();
  void chapterArrived(const std::shared_ptr<JWRequest>& request);
  void chapterEnded();
  void cancelAll();

  std::shared_ptr<ZSBookSourceListRequest> sourceRequest_;
  std::shared_ptr<ZSBookTocRequest> tocRequest_;
  std::shared_ptr<ZSBookToc> toc_;
  std::shared_ptr<ZSBookSource> selectedSource_;
  std::shared_ptr<VQOLBookDetailRequest> vqBookDetailRequest_;
  std::shared_ptr<VQOLBookTocRequest> vqTocRequest_;
  std::shared_ptr<VQOLBookToc> vqToc_;
  std::shared_ptr<VQOLBookSite> vqSelectedSource_;
  // One listed source: a site of a maker-server book or a ZS source.
  struct Source {
    std::shared_ptr<VQOLBookSite> site;
    std::shared_ptr<ZSBookSource> zs;
  };
  std::vector<Source> sourceArray_;  // in the answer's order
  std::shared_ptr<ui::TableView> sourceTable_;
  std::string bookId_;
  std::vector<std::shared_ptr<JWRequest>> chapterDownloadQueue_;
  std::shared_ptr<ui::NavigationBar> navBar_;
  bool autoSelected_ = false;
  bool bVQOL_ = false;
  std::weak_ptr<OLBookSourceViewDelegate> delegate_;
  std::optional<std::string> selectedSourceId_;
};

// The source picker a shelf shows for an online book without a source yet, made here for both
// shelves: one picker at a time over the host view (a new one takes the place of the one up),
// not in automatic mode. Once a source is chosen the picker goes and the book's fresh library
// record is handed to `open`; a book removed from the library meanwhile opens nothing.
// Main thread only.
class OLShelfSourcePicker : public OLBookSourceViewDelegate, public std::enable_shared_from_this<OLShelfSourcePicker> {
 public:
  using Open = std::function<void(const std::shared_ptr<XRBook>&)>;
  static std::shared_ptr<OLShelfSourcePicker> create(Open open);
  explicit OLShelfSourcePicker(Open open) : open_(std::move(open)) {}

  // Shows the picker for `book` over `host`, in place of the one up.
  void show(const XRBook& book, ui::View& host);
  // The picker on screen, or null.
  const std::shared_ptr<OLBookSourceView>& view() const { return view_; }

  void olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>& source) override;

 private:
  Open open_;
  std::shared_ptr<OLBookSourceView> view_;
};
