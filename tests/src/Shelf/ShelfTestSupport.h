#pragma once
// What the shelf's tests share: a stand-in server with the program's registrations (the
// shell's fixture), a shelf inside a navigation controller as the window's root, a shelf
// whose two ways of opening a book are observed, and a few library entries.
#include <memory>
#include <string>
#include <vector>

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Shelf/HVZBookShelfVC.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "src/Shell/ShellTestSupport.h"

namespace shelftest {

// Records which way a tap took; reading still runs the shelf's own steps.
class SpyShelf : public HVZBookShelfVC {
 public:
  void openReading(const std::shared_ptr<XRBook>& book) override {
    opened.push_back(book->bookId());
    HVZBookShelfVC::openReading(book);
  }
  void showSourcePicker(const std::shared_ptr<XRBook>& book) override { picked.push_back(book->bookId()); }
  std::vector<std::string> opened, picked;
};

inline std::shared_ptr<XRBook> onlineBook(const std::string& id, const std::string& name, const std::string& source,
                                          const std::string& sourceId) {
  auto b = std::make_shared<XRBook>();
  b->setBookName(name);
  b->setBookId(id);
  b->setBookPath("Library/Application Support/VQOnlineReadData/" + id);
  b->setIsOnlineBook(true);
  b->setIsVQOnlineBook(true);
  b->setBookSource(source);
  b->setBookSourceId(sourceId);
  b->setExtType(1);
  return b;
}

inline std::shared_ptr<XRBook> localBook(const std::string& name, const std::string& path) {
  auto b = std::make_shared<XRBook>();
  b->setBookName(name);
  b->setBookPath(path);
  b->setExtType(1);
  return b;
}

class ShelfTest : public shelltest::StandinTest {
 protected:
  // Entries in this order at the front of the library.
  static void shelve(const std::vector<std::shared_ptr<XRBook>>& books) {
    int64_t i = 0;
    for (const auto& b : books) JWBookManager::manager().insertBook(b, i++);
  }

  // The shelf as the root of a navigation controller in the harness's window, laid out.
  std::shared_ptr<SpyShelf> showShelf(ui::testing::Harness& harness) {
    auto shelf = std::make_shared<SpyShelf>();
    nav = ui::NavigationController::create(shelf);
    shelf->setNavController(nav);
    ui::setRootViewController(*harness.window(), nav);
    harness.window()->layoutIfNeeded();
    harness.advance(0.1);
    return shelf;
  }

  std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace shelftest
