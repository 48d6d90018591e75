/*
 * Builds the two static help views from wrapped 14-point black labels and aspect-fit images, and
 * lays each out as one column through layoutColumn. ItunesView's column has two texts and two
 * screenshots. CloudDiskView's column has four texts and three screenshots; its last text names
 * the application through appDisplayName. Because CloudDiskView is a scroll view, it also sets its
 * content size from the column's bottom so the whole column can be scrolled.
 */
#include "Drawer/ImportHelpViews.h"

#include <algorithm>

#include "Drawer/DrawerLook.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"

namespace {

// Unlimited lines with word wrap, so layoutColumn's measured height decides how much of the text
// is visible.
std::shared_ptr<ui::Label> makeHelpLabel(const std::string& text) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::black());
  label->setFont(gfx::Font::systemFont(14));
  label->setNumberOfLines(0);
  label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  label->setText(text);
  return label;
}

// Aspect fit keeps each screenshot's proportions inside the fixed block heights that layoutColumn
// applies.
std::shared_ptr<ui::ImageView> makeImage(const std::string& name) {
  auto image = std::make_shared<ui::ImageView>(UIImageEx::imageNamed(name));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  return image;
}

}  // namespace

double import_help::layoutColumn(const std::vector<std::pair<std::shared_ptr<ui::View>, double>>& blocks,
                                 double width) {
  // Starts 10 points down. The 6-point gap goes only between blocks, never above the first.
  double y = 10;
  bool first = true;
  for (auto& [view, height] : blocks) {
    if (!first) y += 6;
    first = false;
    // The height passed with a label is ignored. The label is measured at width - 40 within a
    // 100-point limit, rounded up and capped at 100; for example, text measuring 42.3 points gets
    // 43.
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
      gfx::TextStyle style;
      style.lineBreakMode = gfx::LineBreakMode::WordWrap;
      double h = label->font().measure(label->text(), {width - 40, 100}, style).height;
      h = std::min(100.0, std::ceil(h));
      view->setFrame({20, y, width - 40, h});
      y += h;
    } else {
      // Non-label views take the full width at the height passed with them.
      view->setFrame({0, y, width, height});
      y += height;
    }
  }
  // Returns the bottom of the last block with no margin below it, or 10 for an empty list.
  return y;
}

std::shared_ptr<ItunesView> ItunesView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<ItunesView>(frame);
  view->build();
  return view;
}

void ItunesView::build() {
  setBackgroundColor(UIColorManage::getTableBackColor());
  _firstLabel = makeHelpLabel(base::Bundle::localizedString("itunes1"));
  _firstImageView = makeImage("itunes_1");
  _secondLabel = makeHelpLabel(base::Bundle::localizedString("itunes2"));
  _secondImageView = makeImage("itunes_2");
  for (auto v : std::vector<std::shared_ptr<ui::View>>{_firstLabel, _firstImageView, _secondLabel, _secondImageView})
    addSubview(v);
}

void ItunesView::layoutSubviews() {
  // The labels' 0 heights go unused, since layoutColumn measures labels itself. The images are 102
  // and 143 points tall.
  import_help::layoutColumn({{_firstLabel, 0}, {_firstImageView, 102}, {_secondLabel, 0}, {_secondImageView, 143}},
                            bounds().width());
}

std::shared_ptr<CloudDiskView> CloudDiskView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<CloudDiskView>(frame);
  view->build();
  return view;
}

void CloudDiskView::build() {
  setBackgroundColor(UIColorManage::getTableBackColor());
  _firstLabel = makeHelpLabel(base::Bundle::localizedString("CloudDisk1"));
  _secondLabel = makeHelpLabel(base::Bundle::localizedString("CloudDisk2"));
  _firstImageView = makeImage("weipan_1");
  _thirdLabel = makeHelpLabel(base::Bundle::localizedString("CloudDisk3"));
  _secondImageView = makeImage("weipan_2");
  // The localized text is followed by the display name in brackets and a closing punctuation mark.
  _forthLabel = makeHelpLabel(base::Bundle::localizedString("CloudDisk4") + "[" + appDisplayName() + "]。");
  _thirdImageView = makeImage("weipan_3");
  for (auto v : std::vector<std::shared_ptr<ui::View>>{_firstLabel, _secondLabel, _firstImageView, _thirdLabel,
                                                       _secondImageView, _forthLabel, _thirdImageView})
    addSubview(v);
}

void CloudDiskView::layoutSubviews() {
  // The base layout runs first; then the blocks are placed in the scroll view's content
  // coordinates.
  ui::ScrollView::layoutSubviews();
  const double w = bounds().width();
  double bottom = import_help::layoutColumn({{_firstLabel, 0},
                                             {_secondLabel, 0},
                                             {_firstImageView, 189},
                                             {_thirdLabel, 0},
                                             {_secondImageView, 189},
                                             {_forthLabel, 0},
                                             {_thirdImageView, 189}},
                                            w);
  // Leaves 20 points below the last image. The content width equals the view's width, so only
  // vertical scrolling is possible.
  setContentSize({w, bottom + 20});
}
