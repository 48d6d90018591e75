#include "Shelf/HVZBookShelfVC.h"

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Reader/XRReadingViewController.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/UIColorEx.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "svc/Analytics.h"
#include "ui/NavigationController.h"

namespace {
constexpr double kHeader = 64;
constexpr double kTabBar = 49;
constexpr double kCoverW = 80, kCoverH = 110, kNameH = 34;
}  // namespace

void HVZBookShelfVC::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::fromRGBA8(0xf7, 0xf5, 0xf0));
  const double w = v->bounds().width();

  auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, w, kHeader));
  header->setBackgroundColor(UIColorManage::getThemeColor());
  auto title = std::make_shared<ui::Label>(gfx::Rect(0, 20, w, kHeader - 20));
  title->setText("书架");
  title->setFont(gfx::Font::boldSystemFont(16));
  title->setTextColor(gfx::Color::white());
  title->setTextAlignment(gfx::TextAlignment::Center);
  header->addSubview(title);
  v->addSubview(header);

  grid_ = std::make_shared<ui::View>(gfx::Rect(0, kHeader, w, v->bounds().height() - kHeader - kTabBar));
  grid_->setBackgroundColor(gfx::Color::clear());
  v->addSubview(grid_);
  std::weak_ptr<HVZBookShelfVC> weak = std::static_pointer_cast<HVZBookShelfVC>(sharedController());
  exitReadingObservation_ = base::NotificationCenter::defaultCenter().addObserver(
      "exitReadingNotification", nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->readExited();
      });
  reloadShelf();
}

void HVZBookShelfVC::reloadShelf() {
  if (!grid_) return;
  for (auto& sub : std::vector<std::shared_ptr<ui::View>>(grid_->subviews())) sub->removeFromSuperview();
  const double w = grid_->bounds().width();
  const int columns = 3;
  const double gap = (w - columns * kCoverW) / (columns + 1);
  auto place = [&](int index) {
    int row = index / columns, col = index % columns;
    return gfx::Point{gap + col * (kCoverW + gap), 16 + row * (kCoverH + kNameH + 12)};
  };
  int index = 0;
  for (const auto& book : JWBookManager::manager().allBooks()) {
    if (!book) continue;
    gfx::Point at = place(index++);
    auto cover = std::make_shared<ui::ImageView>(gfx::Rect(at.x, at.y, kCoverW, kCoverH));
    cover->setBackgroundColor(gfx::Color::fromRGBA8(0xdd, 0xd8, 0xcc));
    cover->setImage(book->coverImg());
    cover->layer().setShadowColor(gfx::Color::black());
    cover->layer().setShadowOpacity(0.25);
    cover->layer().setShadowRadius(3);
    cover->layer().setShadowOffset({0, 2});
    grid_->addSubview(cover);
    auto open = std::make_shared<ui::Button>(cover->frame());
    open->setBackgroundColor(gfx::Color::clear());
    std::weak_ptr<HVZBookShelfVC> me = std::static_pointer_cast<HVZBookShelfVC>(sharedController());
    open->addAction(ui::ControlEventTouchUpInside, [me, book](ui::Control&, const ui::Event*) {
      if (auto self = me.lock()) self->prepareForReading(book, JWBookManager::manager().indexOfBook(*book));
    });
    grid_->addSubview(open);
    auto name = std::make_shared<ui::Label>(gfx::Rect(at.x - 6, at.y + kCoverH + 4, kCoverW + 12, kNameH - 4));
    name->setText(book->bookName());
    name->setFont(gfx::Font::systemFont(12));
    name->setTextColor(gfx::Color::fromRGBA8(0x33, 0x33, 0x33));
    name->setTextAlignment(gfx::TextAlignment::Center);
    name->setNumberOfLines(2);
    grid_->addSubview(name);
  }
  gfx::Point at = place(index);
  auto add = std::make_shared<ui::Button>(gfx::Rect(at.x, at.y, kCoverW, kCoverH));
  add->setBackgroundColor(gfx::Color::fromRGBA8(0xea, 0xe6, 0xdc));
  add->layer().setBorderColor(gfx::Color::fromRGBA8(0xc8, 0xc2, 0xb4));
  add->layer().setBorderWidth(1);
  add->setTitle("+");
  add->setTitleFont(gfx::Font::systemFont(40));
  add->setTitleColor(gfx::Color::fromRGBA8(0xa0, 0x98, 0x88));
  std::weak_ptr<HVZBookShelfVC> weak = std::static_pointer_cast<HVZBookShelfVC>(sharedController());
  add->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->addTileTapped();
  });
  grid_->addSubview(add);
}

void HVZBookShelfVC::addTileTapped() {
  base::NotificationCenter::defaultCenter().post(kGotoBookStoreNotification);
}

void HVZBookShelfVC::viewWillAppear(bool) {
  if (auto nav = nav_.lock()) nav->setNavigationBarHidden(true, false);
}

void HVZBookShelfVC::viewWillDisappear(bool) {
  if (auto nav = nav_.lock()) nav->setNavigationBarHidden(false, false);
}

void HVZBookShelfVC::prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index) {
  if (!book || book->extType() == 0 || !book->isOnlineBook()) return;
  if (book->bookSourceId().empty() || book->bookSource().empty()) {
    showSourcePicker(book);
    return;
  }
  openReading(book);
  book->setBUpdated(false);
  JWBookManager::manager().updateBookInfoAtIndex(*book, index);
}

void HVZBookShelfVC::showSourcePicker(const std::shared_ptr<XRBook>& book) {
  // SOURCE PICKER: the picker (OLBookSourceView) for a book without a source opens here; its
  // choice reads the record again (getBookFromBookId) and calls openReading with it.
  (void)book;
}

void HVZBookShelfVC::openReading(const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  readingVC_.reset();
  readingVC_ = XRReadingViewController::create(*book);
  readingVC_->setBPush(false);
  auto nav = ui::NavigationController::create(readingVC_);
  if (auto presenter = nav_.lock()) presenter->presentViewController(nav, false);
  else presentViewController(nav, false);
  readingVC_.reset();
  base::NotificationCenter::defaultCenter().post("enterReading");
  JWBookShelfManagement::shareManager().setBReadingMode(true);
  svc::Analytics::event("reading");
  JWBookManager::manager().addLatestReadBook(*book);
  std::weak_ptr<HVZBookShelfVC> weak = std::static_pointer_cast<HVZBookShelfVC>(sharedController());
  base::Timer::scheduled(1.0, false, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->reloadShelf();
  });
}

void HVZBookShelfVC::readExited() {
  JWBookShelfManagement::shareManager().setBReadingMode(false);
  readingVC_.reset();
}
