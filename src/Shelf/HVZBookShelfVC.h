#pragma once
// The shelf tab: the library as a three-column grid under the continue-reading header, with
// an add tile after the last entry. It opens online books in the reading screen (or first
// lets the user pick a source), deletes entries in a delete mode, opens house-ad tiles, and
// on every return to the foreground checks the maker-server books for new chapters and
// fetches the house-ad tiles. It hides the navigation bar while it is shown. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/OLBookSourceView.h"
#include "Shelf/BookShelfHeaderView.h"
#include "Shelf/HVZBookShelfView.h"
#include "Shelf/HZVBookShelfAddCollectionCell.h"
#include "Shelf/HZVBookShelfCollectionCell.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Notifications.h"
#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}
class VQAdvertiseAppRequest;
class VQOLBookUpdateCheckRequest;
class XRBook;
class XRReadingViewController;

class HVZBookShelfVC : public ui::ViewController,
                       public HVZBookShelfViewDelegate,
                       public HZVBookShelfCollectionCellDelegate,
                       public HZVBookShelfAddCollectionCellDelegate,
                       public JWRequestDelegate {
 public:
  static constexpr const char* kDeleteTitle = "Pelmaro";
  static constexpr const char* kDeleteMessage = "您确定要把该书移除书架吗？";

  // The in-app web page for a link and a title (the shell's page); set at registration.
  using WebPageFactory =
      std::function<std::shared_ptr<ui::ViewController>(const std::string& url, const std::string& title)>;
  static void setWebPageFactory(WebPageFactory factory);

  ~HVZBookShelfVC() override;

  // Keeps the root's navigation controller (not owned) for the screens the shelf shows.
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<HVZBookShelfView> shelfView() const;
  std::shared_ptr<BookShelfHeaderView> headerView() const { return headerView_.lock(); }
  bool isDeleteMode() const { return selete_; }

  void doReloadShelf();
  void readExited();

  // Grid.
  int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                               const ui::IndexPath& indexPath) override;
  void collectionViewWillDisplayCellForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewCell& cell,
                                                       const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // Cells, add tile, header and background.
  void hzvBookShelfCollectionCellDidlongGestureActionSelectItem(HZVBookShelfCollectionCell& cell,
                                                                const std::shared_ptr<XRBook>& book) override;
  void hzvBookShelfCollectionCellDidTapGestureActionSelectItem(HZVBookShelfCollectionCell& cell,
                                                               const std::shared_ptr<XRBook>& book) override;
  void hzvBookShelfCollectionCellDidSeleteGestureActionSelectItem(HZVBookShelfCollectionCell& cell,
                                                                  const std::shared_ptr<XRBook>& book) override;
  void addShelfBookClick() override;
  void searchBtnDidClick() override;
  void goOnReadThisBook(const std::shared_ptr<XRBook>& book) override;
  void exitDeleteState() override;

  // Opening: acts on the shelf's opening rule (bookOpening, online entries only) for the entry
  // at library position `index`.
  void prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index);
  // Presents the reading screen for the book and records it as read last.
  virtual void openReading(const std::shared_ptr<XRBook>& book);
  // Shows the source picker for an online book that has no source yet; the chosen source
  // opens the book from its fresh library record.
  virtual void showSourcePicker(const std::shared_ptr<XRBook>& book);
  // The source picker on screen, or null.
  std::shared_ptr<OLBookSourceView> bookSourceView() const { return sourcePicker_ ? sourcePicker_->view() : nullptr; }
  // The reading screen this shelf opened last, while it is open.
  const std::shared_ptr<XRReadingViewController>& readingVC() const { return readingVC_; }
  // Removes an entry and every trace of it (caching job, recent entries); the grid reloads.
  void deleteEntry(const std::shared_ptr<XRBook>& book);

  // Update check and house ads.
  void checkOnlineBookUpdated();
  void getShelfAdvertise();
  void onlineConfigNoti() { getShelfAdvertise(); }
  void openAdvertiseEntry(const std::shared_ptr<XRBook>& entry);
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>&) override {}

 private:
  std::shared_ptr<HVZBookShelfVC> self();
  void enterDeleteMode();
  void applyUpdateCheck(const VQOLBookUpdateCheckRequest& request);
  void applyAdvertise(const VQAdvertiseAppRequest& request);
  void openDynamicAd();

  std::weak_ptr<BookShelfHeaderView> headerView_;
  bool selete_ = false;
  std::shared_ptr<VQAdvertiseAppRequest> advertiseRequest_;
  bool bShowedStatistics_ = false;
  std::weak_ptr<ui::NavigationController> nav_;
  std::vector<base::Observation> observations_;
  std::shared_ptr<OLShelfSourcePicker> sourcePicker_;
  std::shared_ptr<XRReadingViewController> readingVC_;
};
