#pragma once
// A grid of items in sections placed by a flow layout (rows filled left to right, then top
// to bottom), with a header and a footer per section. Cell and supplementary view classes
// are registered by identifier and made with the frame the layout gives them; only those
// in view exist, the rest wait in reuse pools. The data source and delegate are held
// weakly; the delegate is also the scroll view's. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"

namespace ui {

class CollectionView;

inline constexpr const char* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

// A view the collection reuses (cells, headers, footers).
class CollectionReusableView : public View {
 public:
  CollectionReusableView() = default;
  explicit CollectionReusableView(const gfx::Rect& frame) : View(frame) {}
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called before the view is handed out again.
  virtual void prepareForReuse() {}
  // Called once right after a registered class was made (the view is in its shared_ptr
  // now, which its constructor cannot rely on): build subviews here.
  virtual void setUpSubviews() {}

 private:
  friend class CollectionView;
  std::string reuseIdentifier_;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  CollectionViewCell() = default;
  explicit CollectionViewCell(const gfx::Rect& frame) : CollectionReusableView(frame) {}
  // Made on first use, the size of the cell.
  std::shared_ptr<View> contentView();
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool on) { selected_ = on; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool on) { highlighted_ = on; }
  void layoutSubviews() override;
  void didMoveToSuperview() override { contentView(); }

 private:
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

enum class ScrollDirection { Vertical, Horizontal };

// Sizes and spacing of a vertical flow. In a row, items are spread so that a full row
// fills the width between the section insets; the last row keeps the minimum spacing.
struct CollectionViewFlowLayout {
  gfx::Size itemSize{50, 50};
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  gfx::EdgeInsets sectionInset;
  gfx::Size headerReferenceSize;
  gfx::Size footerReferenceSize;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView& /*collectionView*/) { return 1; }
  virtual int collectionViewNumberOfItemsInSection(CollectionView& collectionView, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& collectionView,
                                                                                   const IndexPath& indexPath) = 0;
  // Headers and footers (kind is one of kCollectionElementKindSection...); null: none.
  virtual std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      CollectionView& /*collectionView*/, const std::string& /*kind*/, const IndexPath& /*indexPath*/) {
    return nullptr;
  }
};

class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  // Cells are about to show (fill them here).
  virtual void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView& /*collectionView*/,
                                                               CollectionViewCell& /*cell*/,
                                                               const IndexPath& /*indexPath*/) {}
  virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView& /*collectionView*/,
                                                                    CollectionViewCell& /*cell*/,
                                                                    const IndexPath& /*indexPath*/) {}
  virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                                         const IndexPath& /*indexPath*/) {
    return true;
  }
  virtual void collectionViewDidSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                                      const IndexPath& /*indexPath*/) {}
};

class CollectionView : public ScrollView {
 public:
  CollectionView(const gfx::Rect& frame, CollectionViewFlowLayout layout);
  ~CollectionView() override;

  const CollectionViewFlowLayout& layout() const { return layout_; }
  void setLayout(CollectionViewFlowLayout layout);
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
  std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }

  using Factory = std::function<std::shared_ptr<CollectionReusableView>(const gfx::Rect& frame)>;
  void registerCell(const std::string& reuseIdentifier, Factory factory);
  template <class T>
  void registerCellClass(const std::string& reuseIdentifier) {
    registerCell(reuseIdentifier, [](const gfx::Rect& f) { return std::make_shared<T>(f); });
  }
  void registerSupplementaryView(const std::string& kind, const std::string& reuseIdentifier, Factory factory);
  template <class T>
  void registerSupplementaryViewClass(const std::string& kind, const std::string& reuseIdentifier) {
    registerSupplementaryView(kind, reuseIdentifier, [](const gfx::Rect& f) { return std::make_shared<T>(f); });
  }
  // A pooled view (prepareForReuse called) or a new one of the registered class at the
  // layout's frame; an unregistered identifier gets a plain cell and one error line.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier,
                                                                             const IndexPath& indexPath);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                 const std::string& reuseIdentifier,
                                                                                 const IndexPath& indexPath);

  void reloadData();
  int numberOfSections();
  int numberOfItemsInSection(int section);

  // Layout queries.
  gfx::Rect frameForItemAtIndexPath(const IndexPath& indexPath);
  gfx::Rect frameForSupplementaryElement(const std::string& kind, int section);
  std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point point);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  std::shared_ptr<CollectionReusableView> supplementaryViewForSection(const std::string& kind, int section);
  // Views the collection made (tests: reuse keeps this small).
  size_t viewsCreated() const { return viewsCreated_; }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  // Items follow the offset at once (not only at the next frame's layout).
  void contentOffsetDidChange() override { layoutIfNeeded(); }

 private:
  struct SectionGeometry {
    gfx::Rect header, footer;
    std::vector<gfx::Rect> items;
  };
  void computeGeometry();
  void tile();
  std::shared_ptr<CollectionReusableView> dequeue(const std::string& poolKey, const Factory* factory,
                                                  const gfx::Rect& frame);

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
  std::map<std::string, Factory> cellFactories_;
  std::map<std::string, Factory> supplementaryFactories_;  // by kind + "/" + identifier
  std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> pool_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  std::map<std::pair<std::string, int>, std::shared_ptr<CollectionReusableView>> supplementaries_;
  std::vector<SectionGeometry> sections_;
  std::optional<IndexPath> touched_;
  gfx::Rect pendingFrame_;
  size_t viewsCreated_ = 0;
  double laidOutWidth_ = -1;
  bool loaded_ = false;
  bool tiling_ = false;
};

}  // namespace ui
