#pragma once
// The shelf tab (least form): the library's books as a grid of covers and names, and an add
// tile that asks the tab root for the store ("gotoBookStore"). It hides the navigation bar
// while it is shown.
#include <cstdint>
#include <memory>

#include "base/Notifications.h"
#include "ui/ViewController.h"

namespace ui {
class NavigationController;
class View;
}

class XRBook;
class XRReadingViewController;

class HVZBookShelfVC : public ui::ViewController {
 public:
  static constexpr const char* kGotoBookStoreNotification = "gotoBookStore";

  // Keeps the root's navigation controller (not owned) for the screens the shelf pushes.
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Lays the library out again.
  void reloadShelf();
  // What the add tile does.
  void addTileTapped();

  // Opens a library entry: an online book with a source in the reading screen, one without
  // through the source picker; local files and house-ad entries open nothing here.
  void prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index);
  // Presents the reading screen for a book in a navigation controller of its own.
  void openReading(const std::shared_ptr<XRBook>& book);
  // The source picker for an online book without a source.
  void showSourcePicker(const std::shared_ptr<XRBook>& book);
  // "exitReadingNotification": the reading screen has closed.
  void readExited();
  const std::shared_ptr<XRReadingViewController>& readingVC() const { return readingVC_; }

 private:
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::View> grid_;
  std::shared_ptr<XRReadingViewController> readingVC_;
  base::Observation exitReadingObservation_;
};
