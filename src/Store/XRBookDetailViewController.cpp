#include "Store/XRBookDetailViewController.h"

#include "Store/VQBook.h"
#include "Utilites/ToolUtility.h"
#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

void XRBookDetailViewController::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::white());
  setTitle("书籍详情");
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 120, v->bounds().width(), 30));
  label->setText("书籍 " + std::to_string(book_ ? book_->bookID() : 0));
  label->setFont(gfx::Font::systemFont(17));
  label->setTextAlignment(gfx::TextAlignment::Center);
  v->addSubview(label);
  std::weak_ptr<XRBookDetailViewController> weak =
      std::static_pointer_cast<XRBookDetailViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto self = weak.lock()) self->backAction();
  });
}

void XRBookDetailViewController::backAction() {
  auto nav = navigationController();
  if (bFromPush_) {
    if (nav)
      nav->dismissViewController(true);
    else
      dismissViewController(true);
    return;
  }
  if (nav) nav->popViewControllerAnimated(true);
}
