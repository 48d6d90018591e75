#include "Shelf/HVZBookShelfVC.h"

#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Log.h"
#include "base/Notifications.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TapGestureRecognizer.h"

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
    cover->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<HVZBookShelfVC> owner = std::static_pointer_cast<HVZBookShelfVC>(sharedController());
    tap->addAction([owner, book](ui::GestureRecognizer&) {
      if (auto self = owner.lock()) self->bookTapped(book);
    });
    cover->addGestureRecognizer(tap);
    grid_->addSubview(cover);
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

// ------------------------------------------------------------------------------ opening

void HVZBookShelfVC::bookTapped(const std::shared_ptr<XRBook>& book) {
  if (!book || book->extType() == 0) return;  // house-ad tiles open by their kind
  prepareForReading(book, JWBookManager::manager().indexOfBook(*book));
}

void HVZBookShelfVC::prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index) {
  if (!book || book->extType() == 0 || !book->isOnlineBook()) return;
  if (book->bookSourceId().empty() || book->bookSource().empty()) return showSourcePicker(*book);
  openReading(book);
  book->setBUpdated(false);
  JWBookManager::manager().updateBookInfoAtIndex(*book, index);
}

void HVZBookShelfVC::showSourcePicker(const XRBook& book) {
  auto nav = nav_.lock();
  if (!nav) return;
  if (bookSourceView_) {
    bookSourceView_->removeFromSuperview();
    bookSourceView_.reset();
  }
  bookSourceView_ = OLBookSourceView::initWithFrame(nav->view()->bounds(), book.bookId());
  bookSourceView_->setAutoSelected(false);
  bookSourceView_->setDelegate(std::static_pointer_cast<HVZBookShelfVC>(sharedController()));
  bookSourceView_->setBVQOL(book.isVQOnlineBook());
  bookSourceView_->showInView(nav->view().get());
}

void HVZBookShelfVC::olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>&) {
  JWAnimationView::stopAnimation();
  if (bookSourceView_.get() == &view) {
    bookSourceView_->dismiss();
    bookSourceView_.reset();
  }
  // The picker stored the new source in the library record: read the book again. A book
  // deleted meanwhile has no record, and no reader can open without one.
  auto book = JWBookManager::manager().getBookFromBookId(view.bookId());
  if (!book) {
    base::logInfo("shelf: the book " + view.bookId() + " left the library while its source was chosen");
    return;
  }
  openReading(book);
}

void HVZBookShelfVC::openReading(const std::shared_ptr<XRBook>& book) {
  // The reading screen takes over here once it exists.
  base::logInfo("shelf: open the reader on " + (book ? book->bookName() : std::string("(none)")));
}
