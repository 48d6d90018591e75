/*
 * Keeps one process-wide set of page makers, which the setters fill and the getters call, so a
 * page can be requested before any maker is registered or without one at all. Each setter replaces
 * its slot by move, so the latest registration wins. Most getters call their maker and keep its
 * page unless it is null. Otherwise they build a white placeholder titled with a localized key.
 * reading and firstUseTutorial return null instead when unset, and exitReading then does nothing.
 */
#include "Drawer/DrawerPages.h"

#include "Drawer/DrawerLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"

namespace {

// One slot per page. An empty std::function means that page was never registered. The plain makers
// take no arguments; the others receive what their page needs.
struct Slots {
  DrawerPages::Maker about, tutorial, shelf, fontManager, points, appWall;
  std::function<DrawerPages::Page(const std::shared_ptr<XRBook>&)> reading;
  std::function<void(ui::ViewController&)> exitReading;
  std::function<DrawerPages::Page(DrawerPages::ExitHandler)> firstUseTutorial;
  std::function<DrawerPages::Page(const std::string&, const std::string&)> web;
  std::function<DrawerPages::Page(bool)> store;
};

// A function-local static is built on first use, so setters that run during start-up do not depend
// on the order in which other statics are initialised.
Slots& slots() {
  static Slots s;
  return s;
}

// The fallback page shows its title twice: in the navigation bar and in a grey, centred 17-point
// label that fills the view.
class PlaceholderPage : public ui::ViewController {
 public:
  explicit PlaceholderPage(std::string title) : title_(std::move(title)) {}
  void viewDidLoad() override {
    view()->setBackgroundColor(gfx::Color::white());
    setPageTitle(*this, title_, {.width = 200});
    // The label starts at the view's bounds at load time, and the autoresizing mask keeps it
    // matched as the view changes size.
    auto label = std::make_shared<ui::Label>(view()->bounds());
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(gfx::Color::fromRGBA8(0x99, 0x99, 0x99));
    label->setFont(gfx::Font::systemFont(17));
    label->setText(title_);
    view()->addSubview(label);
  }

 private:
  std::string title_;
};

// Tries the maker first and keeps any non-null page it returns. Otherwise it builds a placeholder
// titled with the localization of `key`. For example, an empty about slot gives a page titled with
// the localized "About".
DrawerPages::Page orPlaceholder(const DrawerPages::Maker& maker, const std::string& key) {
  if (maker) {
    if (auto page = maker()) return page;
  }
  return DrawerPages::placeholder(base::Bundle::localizedString(key));
}

}  // namespace

void DrawerPages::setAboutPage(Maker maker) { slots().about = std::move(maker); }
void DrawerPages::setTutorialPage(Maker maker) { slots().tutorial = std::move(maker); }
void DrawerPages::setFirstUseTutorialPage(std::function<Page(ExitHandler)> maker) {
  slots().firstUseTutorial = std::move(maker);
}
void DrawerPages::setWebPage(std::function<Page(const std::string&, const std::string&)> maker) {
  slots().web = std::move(maker);
}
void DrawerPages::setShelfPage(Maker maker) { slots().shelf = std::move(maker); }
void DrawerPages::setStorePage(std::function<Page(bool)> maker) { slots().store = std::move(maker); }
void DrawerPages::setFontManagerPage(Maker maker) { slots().fontManager = std::move(maker); }
void DrawerPages::setPointsPage(Maker maker) { slots().points = std::move(maker); }
void DrawerPages::setAppWallPage(Maker maker) { slots().appWall = std::move(maker); }
void DrawerPages::setReadingPage(std::function<Page(const std::shared_ptr<XRBook>&)> maker,
                                 std::function<void(ui::ViewController&)> exit) {
  // The maker and the exit function are replaced together, so opening and closing the reading
  // screen always come from the same registration.
  slots().reading = std::move(maker);
  slots().exitReading = std::move(exit);
}
DrawerPages::Page DrawerPages::appWall() { return orPlaceholder(slots().appWall, "Game Center"); }
DrawerPages::Page DrawerPages::reading(const std::shared_ptr<XRBook>& book) {
  // Returns null when no maker is set or the book is null, so the maker is never called with a
  // null book.
  return slots().reading && book ? slots().reading(book) : nullptr;
}
void DrawerPages::exitReading(ui::ViewController& page) {
  // Does nothing while no exit function is registered.
  if (slots().exitReading) slots().exitReading(page);
}

DrawerPages::Page DrawerPages::about() { return orPlaceholder(slots().about, "About"); }
DrawerPages::Page DrawerPages::tutorial() { return orPlaceholder(slots().tutorial, "Welcome"); }
DrawerPages::Page DrawerPages::firstUseTutorial(ExitHandler onExit) {
  // `onExit` is moved into the maker. With no maker registered it is dropped and null is returned,
  // rather than a placeholder with no way out.
  return slots().firstUseTutorial ? slots().firstUseTutorial(std::move(onExit)) : nullptr;
}
DrawerPages::Page DrawerPages::webPage(const std::string& url, const std::string& title) {
  if (slots().web) {
    if (auto page = slots().web(url, title)) return page;
  }
  // The placeholder uses the caller's title as given, not localized, unlike the keyed fallbacks.
  return placeholder(title);
}
DrawerPages::Page DrawerPages::shelf() { return orPlaceholder(slots().shelf, "bookshelf"); }
DrawerPages::Page DrawerPages::store(bool olStore) {
  if (slots().store) {
    // `olStore` only reaches the maker. The fallback page is the same for both values.
    if (auto page = slots().store(olStore)) return page;
  }
  return placeholder(base::Bundle::localizedString("bookstore"));
}
DrawerPages::Page DrawerPages::fontManager() { return orPlaceholder(slots().fontManager, "Font manage"); }
DrawerPages::Page DrawerPages::points() { return orPlaceholder(slots().points, "My Points"); }

DrawerPages::Page DrawerPages::placeholder(const std::string& title) {
  // Each call builds a new page; nothing is cached between calls.
  return std::make_shared<PlaceholderPage>(title);
}
