#pragma once
// The pages the drawer edition opens that live in other folders: the shell's about page,
// welcome tutorial and in-app web page, the font manager and the points page, and the pages
// of screens still to come (the grid shelf, the older stores). registerImplementations()
// fills the slots; an empty slot gives a plain page with the title (the least page), so the
// drawer edition runs without them.
#include <functional>
#include <memory>
#include <string>

#include "ui/ViewController.h"

class XRBook;

class DrawerPages {
 public:
  using Page = std::shared_ptr<ui::ViewController>;
  using Maker = std::function<Page()>;

  static void setAboutPage(Maker maker);
  static void setTutorialPage(Maker maker);  // pushed from a settings page
  // The welcome tutorial as the first use of the shelf presents it: `onExit` runs when the user
  // leaves it (its enter button), with the page.
  using ExitHandler = std::function<void(ui::ViewController& page)>;
  static void setFirstUseTutorialPage(std::function<Page(ExitHandler onExit)> maker);
  static void setWebPage(std::function<Page(const std::string& url, const std::string& title)> maker);
  static void setShelfPage(Maker maker);
  // `olStore`: the store of the store-review switch's "on" side.
  static void setStorePage(std::function<Page(bool olStore)> maker);
  static void setFontManagerPage(Maker maker);
  static void setPointsPage(Maker maker);
  static void setAppWallPage(Maker maker);
  // The reading screen of a book (dismissing itself when closed), and how it is closed from outside.
  static void setReadingPage(std::function<Page(const std::shared_ptr<XRBook>& book)> maker,
                             std::function<void(ui::ViewController& page)> exit);

  static Page about();
  static Page tutorial();
  // Null while no first-use tutorial is registered (a page without a way out is never shown).
  static Page firstUseTutorial(ExitHandler onExit);
  static Page webPage(const std::string& url, const std::string& title);
  static Page shelf();
  static Page store(bool olStore);
  static Page fontManager();
  static Page points();
  static Page appWall();
  // Null while no reading screen is registered.
  static Page reading(const std::shared_ptr<XRBook>& book);
  static void exitReading(ui::ViewController& page);

  // A white page whose navigation title (and centred label) is `title`.
  static Page placeholder(const std::string& title);
};
