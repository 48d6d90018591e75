/*
 * Builds bar button items whose custom view is a button: a titled one 64 points wide with
 * background images, or an image one of any size, both running an optional action on touch-up
 * inside. setTitle and title later reach that button through the item's custom view.
 */
#include "Utilites/Widgets/MCBarButtonItem.h"

#include "Utilites/UIColorEx.h"
#include "gfx/Font.h"

namespace {
std::shared_ptr<ui::Button> makeButton(const gfx::Rect& bounds, MCBarButtonItem::Action action) {
  auto button = ui::Button::create();
  button->setFrame(bounds);
  // An empty action adds no handler, so the button can be touched but runs nothing.
  if (action) {
    button->addAction(ui::ControlEventTouchUpInside, [action](ui::Control&, const ui::Event*) { action(); });
  }
  return button;
}
}  // namespace

std::shared_ptr<MCBarButtonItem> MCBarButtonItem::initWithTitle(const std::string& title, double height,
                                                                const gfx::Image& normalImage,
                                                                const gfx::Image& highlightImage, Action action) {
  auto button = makeButton({0, 0, 64, height}, std::move(action));
  button->setTitleFont(gfx::Font::systemFont(12));
  // The text has six characters, so the black fallback is not reached.
  const gfx::Color color = UIColorEx::colorWithHexString("4c1d06").value_or(gfx::Color::black());
  // The highlighted state gets the same title and colour as the normal one.
  for (unsigned state : {unsigned(ui::ControlStateNormal), unsigned(ui::ControlStateHighlighted)}) {
    button->setTitle(title, state);
    button->setTitleColor(color, state);
  }
  button->setBackgroundImage(normalImage, ui::ControlStateNormal);
  button->setBackgroundImage(highlightImage, ui::ControlStateHighlighted);
  auto item = std::make_shared<MCBarButtonItem>();
  item->setCustomView(button);
  return item;
}

std::shared_ptr<MCBarButtonItem> MCBarButtonItem::initWithTitle(const std::string& title, const gfx::Image& normalImage,
                                                                const gfx::Image& highlightImage, Action action) {
  // Height 30, matching the bounds setTitle restores.
  return initWithTitle(title, 30, normalImage, highlightImage, std::move(action));
}

std::shared_ptr<MCBarButtonItem> MCBarButtonItem::initWithWidth(double width, double height,
                                                                const gfx::Image& normalImage,
                                                                const gfx::Image& highlightImage, Action action) {
  auto button = makeButton({0, 0, width, height}, std::move(action));
  // Foreground images here, unlike the background images of the titled item.
  button->setImage(normalImage, ui::ControlStateNormal);
  button->setImage(highlightImage, ui::ControlStateHighlighted);
  auto item = std::make_shared<MCBarButtonItem>();
  item->setCustomView(button);
  return item;
}

void MCBarButtonItem::setTitle(const std::string& title) {
  auto button = std::dynamic_pointer_cast<ui::Button>(customView());
  if (!button) return;
  button->setTitle(title, ui::ControlStateNormal);
  button->setTitle(title, ui::ControlStateHighlighted);
  // The bounds are reset to 64 x 30 whatever the item was built with, so an item of another height
  // or width returns to that size.
  button->setBounds({0, 0, 64, 30});
}

std::string MCBarButtonItem::title() const {
  auto button = std::dynamic_pointer_cast<ui::Button>(customView());
  // An empty string when the custom view is not a button.
  return button ? button->titleForState(ui::ControlStateNormal) : std::string();
}
