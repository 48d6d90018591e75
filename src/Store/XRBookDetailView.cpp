/*
 * Builds and fills the downloadable-book page view. create constructs the view and then calls
 * build, which adds every subview, placing the top block at fixed frames and leaving the intro
 * panel, the text and the buttons to layoutSubviews. requestShowWithBook fills the labels and the
 * intro from a VQBookDetail. It shows the cover from the image cache, or starts a download that
 * ends in coverCompleted or coverFailed. coverRequest_ and coverName_ tie that download to the
 * book last shown, and the destructor cancels it.
 */
#include "Store/StoreLook.h"
#include "Store/XRBookDetailView.h"

#include <cstdio>

#include "Store/Records/VQBookDetail.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/UIColorEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextView.h"

namespace {

// Height of each bottom button; layoutSubviews stacks the comic button one such height above the
// download button.
constexpr double kButtonHeight = 44;

}  // namespace

std::shared_ptr<XRBookDetailView> XRBookDetailView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRBookDetailView>(frame);
  // build runs here rather than in the constructor, so that a subclass's override of the virtual
  // build is the one called.
  view->build();
  return view;
}

void XRBookDetailView::build() {
  const gfx::Rect frame = this->frame();
  setBackgroundColor(gfx::Color::white());

  // The cover's frame: a warm grey border one point around the cover, wider at the bottom right.
  coverFrame_ = std::make_shared<ui::View>(gfx::Rect(13, 20, 96, 126));
  coverFrame_->setBackgroundColor(UIColorEx::colorFromHex("d9d1c7"));
  addSubview(coverFrame_);

  coverView_ = std::make_shared<ui::ImageView>(gfx::Rect(14, 22, 92, 120));
  coverView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverView_->setClipsToBounds(true);
  coverView_->setBackgroundColor(UIColorEx::colorFromHex("f5f1ec"));
  addSubview(coverView_);

  nameLabel_ = std::make_shared<ui::Label>(gfx::Rect(115, 20, 180, 28));
  nameLabel_->setFont(gfx::Font::boldSystemFont(22));
  nameLabel_->setTextColor(gfx::Color::black());
  addSubview(nameLabel_);
  authorLabel_ = std::make_shared<ui::Label>(gfx::Rect(115, 52, 180, 24));
  authorLabel_->setFont(gfx::Font::systemFont(20));
  authorLabel_->setTextColor(gfx::Color::lightGray());
  addSubview(authorLabel_);
  sizeLabel_ = std::make_shared<ui::Label>(gfx::Rect(115, 80, 180, 24));
  sizeLabel_->setFont(gfx::Font::systemFont(20));
  sizeLabel_->setTextColor(gfx::Color::lightGray());
  addSubview(sizeLabel_);

  divider_ = std::make_shared<ui::View>(gfx::Rect(0, 180, frame.width(), 1));
  divider_->setBackgroundColor(UIColorEx::colorFromHex("dcd6cf"));
  addSubview(divider_);

  // The intro panel, the text view and both buttons get no frame here; the layoutSubviews call at
  // the end of build sizes them from the bounds.
  introPanel_ = std::make_shared<ui::View>();
  introPanel_->setBackgroundColor(UIColorEx::colorFromHex("f5f1ec"));
  addSubview(introPanel_);
  introTitle_ = std::make_shared<ui::Label>(gfx::Rect(13, 193, 200, 22));
  introTitle_->setFont(gfx::Font::systemFont(19));
  introTitle_->setTextColor(UIColorEx::colorFromHex("565656"));
  introTitle_->setText(storeLocalized("Introduction"));
  addSubview(introTitle_);
  introView_ = std::make_shared<ui::TextView>();
  introView_->setEditable(false);
  introView_->setFont(gfx::Font::systemFont(17));
  introView_->setBackgroundColor(gfx::Color::clear());
  addSubview(introView_);

  downloadButton_ = std::make_shared<ui::Button>();
  downloadButton_->setBackgroundColor(UIColorManage::getThemeColor());
  downloadButton_->setTitle(storeLocalized("Download"));
  // The highlighted state repeats the same title and colour, so pressing the button still shows
  // the same white text.
  downloadButton_->setTitle(storeLocalized("Download"), ui::ControlStateHighlighted);
  downloadButton_->setTitleColor(gfx::Color::white());
  downloadButton_->setTitleColor(gfx::Color::white(), ui::ControlStateHighlighted);
  downloadButton_->setTitleFont(gfx::Font::systemFont(20));
  addSubview(downloadButton_);

  comicButton_ = std::make_shared<ui::Button>();
  comicButton_->setBackgroundColor(UIColorManage::getThemeColor());
  comicButton_->setTitle("漫画版");
  comicButton_->setTitleColor(gfx::Color::white());
  // The comic-version button starts hidden and sits directly above the download button.
  comicButton_->setHidden(true);
  addSubview(comicButton_);
  layoutSubviews();
}

XRBookDetailView::~XRBookDetailView() {
  // A cover download still running is cancelled together with the view.
  if (coverRequest_) coverRequest_->cancel();
}

void XRBookDetailView::layoutSubviews() {
  const double w = bounds().width();
  const double h = bounds().height();
  // Everything below the divider is placed from the bottom button. Example: a height of 500 puts
  // the download button at 456, the panel at 181 with height 275, the intro text at 214 with
  // height 232 and the comic button at 412; std::max keeps heights at 0 on shorter views.
  const double buttonTop = h - kButtonHeight;
  divider_->setFrame(gfx::Rect(0, 180, w, 1));
  introPanel_->setFrame(gfx::Rect(0, 181, w, std::max(0.0, buttonTop - 181)));
  introView_->setFrame(gfx::Rect(15, 214, std::max(0.0, w - 30), std::max(0.0, buttonTop - 10 - 214)));
  downloadButton_->setFrame(gfx::Rect(0, buttonTop, w, kButtonHeight));
  comicButton_->setFrame(gfx::Rect(0, buttonTop - kButtonHeight, w, kButtonHeight));
}

void XRBookDetailView::setDelegate(std::weak_ptr<XRBookDetailViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  downloadButton_->removeTarget(this);
  comicButton_->removeTarget(this);
  // Each action captures only a weak copy of the delegate, so a tap after the delegate has been
  // destroyed does nothing.
  downloadButton_->addAction(ui::ControlEventTouchUpInside, [weak = delegate_](ui::Control&, const ui::Event*) {
    if (auto d = weak.lock()) d->downloadBookClicked();
  });
  comicButton_->addAction(ui::ControlEventTouchUpInside, [weak = delegate_](ui::Control&, const ui::Event*) {
    if (auto d = weak.lock()) d->comicsClicked();
  });
}

void XRBookDetailView::requestShowWithBook(const VQBookDetail& book) {
  // coverName_ is kept so that coverCompleted caches the downloaded image under the same name that
  // the cache lookup used.
  coverName_ = book.coverName();
  auto image = JWImageCacheManager::manager().imageWithName(coverName_);
  if (!image.isEmpty()) {
    coverView_->setImage(image);
  } else {
    // Only one cover download runs at a time: one started for an earlier book is cancelled before
    // the new one starts, and the cover stays blank until the image arrives.
    if (coverRequest_) coverRequest_->cancel();
    coverRequest_ = VQImageDownloadRequest::create(book.largeCoverURL());
    coverRequest_->start(std::dynamic_pointer_cast<XRBookDetailView>(shared_from_this()),
                         &XRBookDetailView::coverCompleted, &XRBookDetailView::coverFailed);
    coverView_->setImage(gfx::Image());
  }
  nameLabel_->setText(book.bookName());
  authorLabel_->setText(storeFormatted(storeLocalized("Author: %@"), book.bookAuthor()));
  char size[64];
  // The size is shown in millions of bytes with two decimals and put into the localized format in
  // place of its %.2f. Example: 2,500,000 bytes gives "2.50"; a format without %.2f is shown
  // unchanged.
  std::snprintf(size, sizeof size, "%.2f", static_cast<double>(book.bookSize()) / 1000000.0);
  std::string sizeFormat = storeLocalized("Size: %.2fM");
  auto at = sizeFormat.find("%.2f");
  sizeLabel_->setText(at == std::string::npos ? sizeFormat
                                              : sizeFormat.substr(0, at) + size + sizeFormat.substr(at + 4));

  // The intro is justified 15-point grey text with 6 points of line spacing and a white shadow one
  // point below.
  ui::AttributedText intro;
  intro.text = book.bookIntro();
  intro.font = gfx::Font::systemFont(15);
  intro.color = UIColorEx::colorFromHex("565656");
  intro.kerning = 0;
  intro.lineSpacing = 6;
  intro.alignment = gfx::TextAlignment::Justified;
  intro.shadowColor = gfx::Color::white();
  intro.shadowOffset = gfx::Size(0, 1);
  introView_->setAttributedText(intro);
}

void XRBookDetailView::coverCompleted(const std::shared_ptr<JWRequest>& request) {
  coverRequest_.reset();
  auto image = gfx::Image::fromData(request->receiveData());
  // Data that does not decode to an image leaves the cover blank and is not cached.
  if (image.isEmpty()) return;
  JWImageCacheManager::manager().cacheImage(image, coverName_);
  coverView_->setImage(image);
}

// A failed cover download only drops the request; the cover stays blank.
void XRBookDetailView::coverFailed(const std::shared_ptr<JWRequest>&) { coverRequest_.reset(); }
