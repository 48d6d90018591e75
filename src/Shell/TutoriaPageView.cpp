/*
 * Builds one page of the welcome tutorial. The constructor makes the full-screen picture, the text
 * and dots pictures and the enter button, and create then runs init, which adds them as subviews
 * and wires the button. The setters only store pictures, sizes and tops; layoutSubviews turns them
 * into frames. A tap on the enter button goes through the page, held weakly, to the delegate's
 * exitTutoria.
 */
#include "Shell/TutoriaPageView.h"

#include <cmath>

#include "Shell/TutoriaViewController.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

// init calls shared(), so it runs only after make_shared has put the page under a shared_ptr.
std::shared_ptr<TutoriaPageView> TutoriaPageView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<TutoriaPageView>(frame);
  v->init();
  return v;
}

TutoriaPageView::TutoriaPageView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  // Makes a clear image view with the given content mode; its frame is set later by
  // layoutSubviews.
  auto picture = [](ui::ContentMode mode) {
    auto v = std::make_shared<ui::ImageView>(gfx::Rect());
    v->setContentMode(mode);
    v->setBackgroundColor(gfx::Color::clear());
    return v;
  };
  // The picture covers the whole screen without distortion: the 16:9 art on a 3:4 pad is
  // scaled to cover it and its overflow cut.
  pageImageView_ = picture(ui::ContentMode::ScaleAspectFill);
  // Clipping keeps the aspect-fill overflow from drawing outside the screen-sized frame.
  pageImageView_->setClipsToBounds(true);
  textImageView_ = picture(ui::ContentMode::Center);
  pointView_ = picture(ui::ContentMode::Center);
  exitButton_ = std::make_shared<ui::Button>(gfx::Rect());
  // Caps of 6 on every side keep the button picture's corners while its middle stretches to the
  // frame.
  exitButton_->setBackgroundImage(UIImageEx::imageNamed(kButtonImage).resizable({6, 6, 6, 6}));
  exitButton_->setTitle(kEnterTitle);
  exitButton_->setTitleColor(gfx::Color::white());
  exitButton_->setTitleFont(gfx::Font::systemFont(16));
}

void TutoriaPageView::init() {
  addSubview(pageImageView_);
  addSubview(textImageView_);
  addSubview(pointView_);
  addSubview(exitButton_);
  // A weak capture, because the page owns the button and the button owns this action; a strong one
  // would keep all three alive.
  std::weak_ptr<TutoriaPageView> weak = std::static_pointer_cast<TutoriaPageView>(shared());
  exitButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    auto self = weak.lock();
    if (!self) return;
    if (auto target = self->delegate_.lock()) target->exitTutoria();
  });
}

// Only stores the flag; the button's hidden state is applied in layoutSubviews.
void TutoriaPageView::setHaveButton(bool on) {
  haveButton_ = on;
  setNeedsLayout();
}

void TutoriaPageView::setImage(const gfx::Image& image, gfx::Size size, double startY) {
  pageImageView_->setImage(image);
  imgSize_ = size;
  imgStartY_ = startY;
}

// The size and top feed the text picture's frame in layoutSubviews; no layout is requested here.
void TutoriaPageView::setTextImg(const gfx::Image& image, gfx::Size size, double startY) {
  textImageView_->setImage(image);
  textSize_ = size;
  textStartY_ = startY;
}

void TutoriaPageView::setPointImg(const gfx::Image& image) { pointView_->setImage(image); }

void TutoriaPageView::layoutSubviews() {
  // The page picture follows the main screen's size, while the other pieces follow this view's
  // bounds.
  const double W = mainScreenWidth(), H = mainScreenHeight();
  const double bw = bounds().width(), bh = bounds().height();
  pageImageView_->setFrame({0, 0, W, H});
  textImageView_->setFrame({(bw - textSize_.width) / 2, textStartY_, textSize_.width, textSize_.height});
  // The 69×6 dots sit 28 above the bottom on resolution class 3 and 19 above it otherwise; with bw
  // 320 they start at x 125.5.
  const double dotsY = UIDeviceResolutions::currentResolution() == 3 ? bh - 28 : bh - 19;
  pointView_->setFrame({(bw - 69) / 2, dotsY, 69, 6});

  exitButton_->setHidden(!haveButton_);
  // The button scales with screen height against a base of 960. With H 568 the height is
  // ceil(33.13) = 34, the width ceil(130.76) = 131, and the top is 568 − 108 − 34 + 25 = 451.
  const double height = std::ceil(H * 56 / 960);
  const double width = std::ceil(H * 221 / 960);
  const double top = H - std::ceil(H * 182 / 960) - height + 25;
  // Centred on the screen, the top kept.
  exitButton_->setFrame({W / 2 - width / 2, top, width, height});
}
