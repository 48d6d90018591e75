#pragma once
// The OL store's search: a search bar over a hot-keyword area ("大家都在找", a refresh button,
// a line and a keyword table that a subclass's page fills) and, for the results of a ZS search,
// the OL book list. KeyItemsView draws words as rounded coloured tags that wrap to lines and
// tells which tag was tapped. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/ZSBook.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Notifications.h"
#include "gfx/Color.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class TapGestureRecognizer;
}  // namespace ui
class ZSBookSearchRequest;
class KeyItemsView;

class KeyItemsViewDelegate {
 public:
  virtual ~KeyItemsViewDelegate() = default;
  virtual void keyItemsViewItemClickAtIndex(KeyItemsView& /*view*/, size_t /*index*/) {}
  virtual void keyItemsViewItemClickWithItem(KeyItemsView& /*view*/, const std::string& /*item*/) {}
};

class KeyItemsView : public ui::View {
 public:
  static constexpr double kLineHeight = 40;
  static std::shared_ptr<KeyItemsView> create(double width);

  // Keeps the words and redraws.
  void requestLayoutWithItems(const std::vector<std::string>& items);
  const std::vector<std::string>& items() const { return items_; }
  double width() const { return width_; }
  // The tag lines the words need (0 without words) and the height they take.
  int linesNeedInView() const;
  double caculateViewHeight() const { return linesNeedInView() * kLineHeight; }
  // The frames of the tags, in word order, as the layout places them.
  std::vector<gfx::Rect> tagRects() const;
  // The layout of tags for words of the given widths in a view `width` wide: each tag is the
  // word plus 16 wide and 30 high, 4 apart, 10 from the left; a tag that would end past
  // width - 20 opens the next line, 40 further down.
  static std::vector<gfx::Rect> layoutTags(const std::vector<double>& wordWidths, double width);
  // The frames of the tags drawn last.
  const std::vector<gfx::Rect>& rectList() const { return rectList_; }
  static gfx::Color randomColor();
  void setDelegate(std::weak_ptr<KeyItemsViewDelegate> d) { delegate_ = std::move(d); }
  // A tap at a point of the view: the word of the first tag holding it strictly inside.
  void tapAt(const gfx::Point& point);

  bool drawsContent() const override { return true; }
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;

 protected:
  explicit KeyItemsView(double width);

 private:
  double width_;
  std::vector<std::string> items_;
  std::vector<gfx::Rect> rectList_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::weak_ptr<KeyItemsViewDelegate> delegate_;
};

// What the search view asks of its page beside the search bar's calls.
class OLBookStoreSearchViewDelegate : public ui::SearchBarDelegate,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public KeyItemsViewDelegate {
 public:
  // The refresh button of the keyword area.
  virtual void freshClick() {}
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 0; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return nullptr;
  }
};

class OLBookStoreSearchView : public ui::View {
 public:
  static constexpr int kItemTableTag = 100;
  static std::shared_ptr<OLBookStoreSearchView> create(const gfx::Rect& frame);

  // The search bar's, the table's and the tags' delegate and the refresh button's target.
  void setDelegate(const std::shared_ptr<OLBookStoreSearchViewDelegate>& delegate);
  std::shared_ptr<OLBookStoreSearchViewDelegate> delegate() const { return delegate_.lock(); }
  void dismissKeyBoard();
  void reloadKeyTable();
  // Hands a non-empty list to the tag view (when there is one).
  void setKeyItems(const std::vector<std::string>& items);
  void setItemsView(std::shared_ptr<KeyItemsView> view);

  void layoutSubviews() override;

  const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& freshBtn() const { return freshBtn_; }
  const std::shared_ptr<ui::View>& line() const { return line_; }
  const std::shared_ptr<ui::TableView>& itemTbale() const { return itemTbale_; }
  const std::shared_ptr<KeyItemsView>& itemsView() const { return itemsView_; }

 protected:
  explicit OLBookStoreSearchView(const gfx::Rect& frame) : ui::View(frame) {}
  virtual void build();

 private:
  std::shared_ptr<ui::ScrollView> bgScrollView_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> freshBtn_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<ui::TableView> itemTbale_;
  std::shared_ptr<KeyItemsView> itemsView_;
  std::weak_ptr<OLBookStoreSearchViewDelegate> delegate_;
};

class OLBookStoreSearchViewController : public ui::ViewController, public OLBookStoreSearchViewDelegate {
 public:
  ~OLBookStoreSearchViewController() override;

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const;
  std::shared_ptr<OLBookStoreSearchView> searchView() const;

  void loadView() override;
  void viewDidLoad() override;
  void bookStoreDismiss();
  // Empties the results, cancels the running search and starts one for the text.
  void doSearch(const std::string& text);
  void showSearchResult();
  const std::vector<std::shared_ptr<ZSBook>>& bookArray() const { return bookArray_; }
  const std::shared_ptr<ZSBookSearchRequest>& searchRequest() const { return searchRequest_; }

  void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;

  // The search's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  std::vector<std::shared_ptr<ZSBook>> bookArray_;
  std::shared_ptr<ZSBookSearchRequest> searchRequest_;
  std::shared_ptr<OLBookStoreSearchView> searchView_;
  std::weak_ptr<ui::NavigationController> nav_;
  base::Observation dismissObservation_;
};
