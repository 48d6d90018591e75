#include "Shell/TutoriaViewController.h"

#include "Utilites/UIColorEx.h"
#include "gfx/Font.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"

void TutoriaViewController::viewDidLoad() {
  auto v = view();
  setWantsFullScreenLayout(true);
  const double w = v->bounds().width(), h = v->bounds().height();
  v->setBackgroundColor(UIColorManage::getThemeColor());

  auto welcome = std::make_shared<ui::Label>(gfx::Rect(0, h * 0.3, w, 60));
  welcome->setText(kWelcomeText);
  welcome->setFont(gfx::Font::boldSystemFont(44));
  welcome->setTextColor(gfx::Color::white());
  welcome->setTextAlignment(gfx::TextAlignment::Center);
  v->addSubview(welcome);

  auto line = std::make_shared<ui::Label>(gfx::Rect(20, h * 0.3 + 70, w - 40, 30));
  line->setText("书架、书城，随时随地读小说");
  line->setFont(gfx::Font::systemFont(16));
  line->setTextColor(gfx::Color::white());
  line->setTextAlignment(gfx::TextAlignment::Center);
  v->addSubview(line);

  auto enter = std::make_shared<ui::Button>(gfx::Rect((w - 160) / 2, h - 120, 160, 44));
  enter->setTitle(kEnterTitle);
  enter->setTitleColor(UIColorManage::getThemeColor());
  enter->setTitleFont(gfx::Font::systemFont(16));
  enter->setBackgroundColor(gfx::Color::white());
  enter->layer().setCornerRadius(6);
  std::weak_ptr<TutoriaViewController> weak = std::static_pointer_cast<TutoriaViewController>(sharedController());
  enter->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->exitTutoria();
  });
  v->addSubview(enter);
}

void TutoriaViewController::viewWillAppear(bool) {
  ui::StatusBar::shared().setHidden(true);
  if (bPush_)
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void TutoriaViewController::viewWillDisappear(bool) {
  ui::StatusBar::shared().setHidden(false);
  if (bPush_)
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void TutoriaViewController::exitTutoria() {
  if (bSetting_) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  if (auto d = delegate_.lock()) d->exitTutoriaClick(*this);
}
