/*
 * Builds the shelf screen from several parts: an edit header bar (XRBookEditView), a body form, a
 * rubbish zone that slides in from the left, a three-button bar below, a blurred overlay and an
 * empty-shelf view. The body starts as the movable grid. chooseForm may swap it once for a grouped
 * grid or a table, and body-specific calls are then forwarded to the current form. doEdit drives
 * the edit mode: it refuses while downloads run, keeps the bar's title in step, slides the button
 * bar, tells the form and posts begin or done notices. Leaving edit mode otherwise goes through
 * notices that the owner answers.
 */
#include "Drawer/XRBookShelfView.h"

#include <algorithm>

#include "Drawer/CustomGridView.h"
#include "Drawer/XRShelfForm.h"
#include "Store/JWDownloader.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/UIViewRKQuartz.h"
#include "base/Bundle.h"
#include "base/RunLoop.h"
#include "gfx/Canvas.h"
#include "gfx/ImageEffects.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "Utilites/NotificationNames.h"

namespace {

// Posts the named notice through the default center with no object. Every shelf mode change and
// the store link use it.
void postShelfNotice(const char* name) { base::NotificationCenter::defaultCenter().post(name, nullptr); }

// A bar button: clear, the background for normal and highlighted, white titles.
std::shared_ptr<ui::Button> barButton(const gfx::Image& background, const std::string& title) {
  // The same background serves both states, so a press shows only as the title dimming to 70%
  // white.
  auto b = ui::Button::create();
  b->setBackgroundColor(gfx::Color::clear());
  b->setBackgroundImage(background, ui::ControlStateNormal);
  b->setBackgroundImage(background, ui::ControlStateHighlighted);
  b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  b->setTitleColor(gfx::Color(1, 1, 1, 0.7), ui::ControlStateHighlighted);
  return b;
}

}  // namespace

// ---- The edit bar ----

std::shared_ptr<XRBookEditView> XRBookEditView::create(const gfx::Rect& frame) {
  auto v = std::make_shared<XRBookEditView>(frame);
  v->build();
  return v;
}

XRBookEditView::XRBookEditView(const gfx::Rect& frame) : ui::View(frame) {}

void XRBookEditView::build() {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  editBtn_ = ui::Button::create();
  editBtn_->setBackgroundImage(UIImageEx::imageNamed("btn_edit_n"), ui::ControlStateNormal);
  editBtn_->setBackgroundImage(UIImageEx::imageNamed("btn_edit_p"), ui::ControlStateHighlighted);
  editBtn_->setTitle(base::Bundle::localizedString("Edit"), ui::ControlStateNormal);
  editBtn_->setTitleColor(gfx::Color::gray(), ui::ControlStateNormal);
  editBtn_->setTitleFont(gfx::Font::systemFont(15));
  std::weak_ptr<XRBookEditView> weak = std::static_pointer_cast<XRBookEditView>(shared());
  // The bar changes its title first, then its delegate hears of the tap.
  editBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    auto self = weak.lock();
    if (!self) return;
    self->doEdit();
    if (auto d = self->delegate()) d->doEdit();
  });
  addSubview(editBtn_);
}

void XRBookEditView::doEdit() {
  // This changes only the bar's flag and title. The shelf's own edit mode changes through its
  // delegate.
  bEdit_ = !bEdit_;
  editBtn_->setTitle(base::Bundle::localizedString(bEdit_ ? "Done" : "Edit"), ui::ControlStateNormal);
}

void XRBookEditView::editDone() {
  // The bar is reset to "Edit" whatever its state, and the exit notice is posted.
  bEdit_ = false;
  editBtn_->setTitle(base::Bundle::localizedString("Edit"), ui::ControlStateNormal);
  postShelfNotice(notify::kExitShelfEditMode);
}

void XRBookEditView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  // For example, at W = 320 the button spans x 80 to 240, 30 points high, at the bar's bottom.
  editBtn_->setFrame({(W - 166) / 2 + 3, H - 30, 160, 30});
}

void XRBookEditView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const double W = bounds().width(), H = bounds().height();
  // The lines run from each edge to 3 points short of the button. At W = 320, side is 77, so the
  // lines cover 0–77 and 243–320 at height H/2 + 5.
  const double side = (W - 166) / 2;
  canvas.setStrokeColor(gfx::Color::gray());
  UIViewRKQuartz::drawLineFrom(canvas, {0, H / 2 + 5}, {side, H / 2 + 5});
  UIViewRKQuartz::drawLineFrom(canvas, {W - side, H / 2 + 5}, {W, H / 2 + 5});
}

// ---- The shelf view ----

std::shared_ptr<XRBookShelfView> XRBookShelfView::initWithFrame(const gfx::Rect& frame) {
  auto v = std::make_shared<XRBookShelfView>(frame);
  v->build(frame);
  return v;
}

XRBookShelfView::XRBookShelfView(const gfx::Rect& frame) : ui::View(frame) {}

// Cancels the delayed blur capture posted in build, so it cannot run after this view is gone.
XRBookShelfView::~XRBookShelfView() { base::RunLoop::main().cancelPerforms(this); }

int64_t XRBookShelfView::itemPerLine() {
  if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) return 3;
  // Three per line on a pad. On other devices it is four when UIDeviceResolutions reports 7, and
  // three otherwise.
  return UIDeviceResolutions::currentResolution() == 7 ? 4 : 3;
}

void XRBookShelfView::build(const gfx::Rect& frame) {
  setBackgroundColor(gfx::Color::white());
  // The rubbish zone waits left of the shelf and the delete bar below it: neither shows beside
  // the shelf (over the drawer menu while the shelf slides aside) until it slides in.
  setClipsToBounds(true);
  shelfEditMode_ = false;

  editHeaderView_ = XRBookEditView::create({0, 0, frame.width(), kEditBarHeight});
  // The shelf is the bar's delegate, so a tap reaches this view's doEdit after the bar has flipped
  // its own title.
  editHeaderView_->setDelegate(std::static_pointer_cast<XRBookShelfView>(shared()));

  logoView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("logo"));
  logoView_->setHidden(true);

  // The movable grid is the body from the start; chooseForm can replace it once.
  form_ = XRShelfForm::movableGrid(*this);
  form_->install();

  rubishView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("delete_n"));
  addSubview(rubishView_);

  std::weak_ptr<XRBookShelfView> weak = std::static_pointer_cast<XRBookShelfView>(shared());
  // The delete and cache buttons only forward their taps to the delegate.
  deleteButton_ = barButton(UIImageEx::imageNamed("shelf_delete_btn"), base::Bundle::localizedString("Delete books"));
  deleteButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock())
      if (auto d = self->delegate()) d->doDelete();
  });
  addSubview(deleteButton_);
  bringSubviewToFront(deleteButton_.get());

  swapButton_ = barButton(UIImageEx::imageNamed("shelf_delete_btn"), "删除缓存");
  swapButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock())
      if (auto d = self->delegate()) d->doSwapDelete();
  });
  addSubview(swapButton_);
  bringSubviewToFront(swapButton_.get());

  editDontButton_ =
      barButton(UIImageEx::imageNamed("btn_blue").resizable({6, 6, 6, 6}), base::Bundle::localizedString("Done"));
  // The Done button does not leave edit mode itself: doEditDone only posts the exit notice.
  editDontButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doEditDone();
  });
  addSubview(editDontButton_);
  bringSubviewToFront(editDontButton_.get());

  topBlurView_ = std::make_shared<ui::ImageView>();
  topBlurView_->setHidden(true);
  addSubview(topBlurView_);
  // The blurred snapshot is taken after kBlurDelay. The closure holds the shelf weakly, and the
  // destructor cancels it.
  base::RunLoop::main().performAfter(this, kBlurDelay, [weak] {
    if (auto self = weak.lock()) self->setBlurImg();
  });

  outLabel_ = std::make_shared<ui::Label>();
  outLabel_->setBackgroundColor(gfx::Color::clear());
  outLabel_->setTextColor(gfx::Color::white());
  outLabel_->setText("点击退出");
  outLabel_->setTextAlignment(gfx::TextAlignment::Center);
  // The label starts invisible; showOutLabel fades it in and out.
  outLabel_->setAlpha(0);
  addSubview(outLabel_);
}

void XRBookShelfView::setDelegate(const std::shared_ptr<XRBookShelfViewDelegate>& delegate) {
  delegate_ = delegate;
  // The form gets the delegate too. The movable grid takes it as both its delegate and its data
  // source.
  form_->setDelegate(delegate);
}

std::shared_ptr<ui::View> XRBookShelfView::shelfBody() const { return form_->body(); }
std::shared_ptr<XRGridMoveView> XRBookShelfView::gridMoveView() const { return form_->gridMoveView(); }
std::shared_ptr<CustomGridView> XRBookShelfView::jwGridView() const { return form_->jwGridView(); }
std::shared_ptr<ui::TableView> XRBookShelfView::tbTableView() const { return form_->tbTableView(); }

void XRBookShelfView::chooseForm(const std::function<std::unique_ptr<XRShelfForm>()>& make) {
  // Only the first successful choice counts: later calls return at once. If the factory yields
  // null, the current form stays and the choice stays open.
  if (formChosen_) return;
  auto form = make();
  if (!form) return;
  formChosen_ = true;
  // The old form is taken down before the new one goes up. The layout pass runs at once, so the
  // new body has its frame before reloadData fills it.
  form_->uninstall();
  form_ = std::move(form);
  form_->install();
  setNeedsLayout();
  layoutIfNeeded();
  form_->reloadData();
}

void XRBookShelfView::showFeedsGrid(const std::function<std::shared_ptr<CustomGridView>()>& makeGrid) {
  chooseForm([&]() -> std::unique_ptr<XRShelfForm> {
    // A missing factory or a null grid gives no form, so the movable grid stays.
    auto grid = makeGrid ? makeGrid() : nullptr;
    if (!grid) return nullptr;
    return XRShelfForm::groupedGrid(*this, std::move(grid));
  });
}

void XRBookShelfView::showTableView(const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                                    const std::shared_ptr<ui::TableViewDelegate>& delegate) {
  chooseForm([&] { return XRShelfForm::list(*this, dataSource, delegate); });
}

void XRBookShelfView::placeBarButtons(bool up) {
  const double W = bounds().width(), H = bounds().height();
  // Three buttons with 10-point margins and gaps fill the width. At W = 320 each is 93.3 wide.
  const double w = (W - 40) / 3;
  // When raised, the bar sits 10 points above the bottom edge. When lowered, it sits 10 points
  // below it, clipped out of sight.
  const double y = up ? H - 10 - kBarButtonHeight : H + 10;
  deleteButton_->setFrame({10, y, w, kBarButtonHeight});
  swapButton_->setFrame({deleteButton_->frame().maxX() + 10, y, w, kBarButtonHeight});
  editDontButton_->setFrame({swapButton_->frame().maxX() + 10, y, w, kBarButtonHeight});
}

void XRBookShelfView::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height();
  // The logo lives in the grid's content view, so y = -58 puts it above the content's top edge.
  logoView_->setFrame({(W - 127) / 2, -58, 127, 48});
  form_->layout();
  // The zone's x follows editMode_: 0 when it is in, -kRubbishWidth when it is out.
  rubishView_->setFrame({editMode_ ? 0 : -kRubbishWidth, (H - kRubbishHeight) / 2, kRubbishWidth, kRubbishHeight});
  // The bar stays where the edit mode puts it (a layout pass must not drop a raised bar).
  placeBarButtons(shelfEditMode_);
  topBlurView_->setFrame(bounds());
  outLabel_->setFrame({20, H - 100, W - 40, 20});

  // These views exist only between showNoItemView(true) and showNoItemView(false).
  if (headBGView_) {
    headBGView_->setFrame({0, 0, W, 215});
    headIconView_->setFrame({(W - 63) / 2, 85, 63, 52});
    headLabel_->setFrame({0, headIconView_->frame().maxY() + 10, W, 20});
    // For example: the header is 215 high, the icon spans y 85–137 and its label 147–167. The face
    // spans 285–339, its label 359–376, and the store button 386–421.
    bodyImgView_->setFrame({(W - 54) / 2, headBGView_->frame().maxY() + 70, 54, 54});
    bodyLabel_->setFrame({0, bodyImgView_->frame().maxY() + 20, W, 17});
    gotoStoreBtn_->setFrame({(W - 140) / 2, bodyLabel_->frame().maxY() + 10, 140, 35});
  }
}

void XRBookShelfView::doEdit() {
  // Editing is refused while the downloader has any request.
  if (JWDownloader::donwloader().numberOfRequests() >= 1) {
    auto alert =
        std::make_shared<ui::AlertView>("Pelmaro", base::Bundle::localizedString("Wait until all books downloaded."),
                                        base::Bundle::localizedString("OK"), std::vector<std::string>{});
    alert->show();
    // The bar has already flipped its title for this tap, so it is set back to match the unchanged
    // mode.
    syncEditBar();
    return;
  }
  // The mode flips first so syncEditBar, the bar, the form and the notice all see the new value.
  shelfEditMode_ = !shelfEditMode_;
  syncEditBar();
  showDeleteBar(shelfEditMode_);
  form_->setEditing(shelfEditMode_);
  postShelfNotice(shelfEditMode_ ? notify::kBookShelfEditBegin : notify::kBookShelfEditDone);
}

void XRBookShelfView::syncEditBar() {
  // A tap on the bar flips its title before the mode changes; any other way in (the "Done"
  // button, the owner) or a refusal leaves the title to be put right here.
  if (editHeaderView_->bEdit() != shelfEditMode_) editHeaderView_->doEdit();
}

void XRBookShelfView::doEditDone() { postShelfNotice(notify::kExitShelfEditMode); }

void XRBookShelfView::editDone() {
  editHeaderView_->editDone();
  // The owner may already have left edit mode in answer to the bar's notice.
  if (shelfEditMode_) doEdit();
}

void XRBookShelfView::setEditMode(bool on) {
  // editMode_ is separate from shelfEditMode_ and moves only the rubbish zone. If the value is
  // unchanged, nothing animates.
  if (on == editMode_) return;
  editMode_ = on;
  auto zone = rubishView_;
  ui::View::animate(kModeAnimation, [zone, on] {
    // Slides between x = -66 (out of sight) and x = 0.
    zone->setCenter({(on ? 0 : -kRubbishWidth) + kRubbishWidth / 2, zone->center().y});
  });
}

void XRBookShelfView::showDeleteBar(bool show) {
  std::weak_ptr<XRBookShelfView> weak = std::static_pointer_cast<XRBookShelfView>(shared());
  ui::View::animate(
      kBarAnimation,
      [weak, show] {
        // placeBarButtons(true) raises the bar and placeBarButtons(false) drops it out of sight.
        // The bar buttons are not hidden for this.
        if (auto self = weak.lock()) self->placeBarButtons(show);
      },
      [](bool) {});
}

void XRBookShelfView::setDeleteMode(bool inside) {
  auto zone = rubishView_;
  ui::View::animate(kModeAnimation,
                    [zone, inside] { zone->setImage(UIImageEx::imageNamed(inside ? "delete_p" : "delete_n")); });
}

void XRBookShelfView::showNoItemView(bool show) {
  auto body = shelfBody();
  if (!show) {
    // Leaving the empty state shows the backdrop and body again and drops the empty-state views.
    if (bgView_) bgView_->setHidden(false);
    if (body) body->setHidden(false);
    releaseNoItemView();
    return;
  }
  if (body) body->setHidden(true);
  if (bgView_) bgView_->setHidden(true);
  // Any earlier set is released first, so repeated calls never leave two sets on screen.
  releaseNoItemView();

  headBGView_ = std::make_shared<ui::View>();
  headBGView_->setBackgroundColor(UIColorManage::getThemeColor());
  addSubview(headBGView_);
  headIconView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("noItem_book"));
  addSubview(headIconView_);
  headLabel_ = std::make_shared<ui::Label>();
  headLabel_->setText("最近阅读");
  headLabel_->setTextColor(UIColorEx::colorFromHex("000000").withAlpha(0.5));
  headLabel_->setFont(gfx::Font::systemFont(16));
  headLabel_->setBackgroundColor(gfx::Color::clear());
  headLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(headLabel_);
  bodyImgView_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("noItem_face"));
  addSubview(bodyImgView_);
  bodyLabel_ = std::make_shared<ui::Label>();
  bodyLabel_->setText("一本书都没有");
  bodyLabel_->setTextColor(UIColorEx::colorFromHex("666666"));
  bodyLabel_->setFont(gfx::Font::systemFont(13));
  bodyLabel_->setBackgroundColor(gfx::Color::clear());
  bodyLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(bodyLabel_);
  gotoStoreBtn_ = ui::Button::create();
  gotoStoreBtn_->setBackgroundImage(UIImageEx::imageNamed("btn_p").resizable({7, 7, 7, 7}), ui::ControlStateNormal);
  gotoStoreBtn_->setBackgroundImage(UIImageEx::imageNamed("btn_n").resizable({7, 7, 7, 7}),
                                    ui::ControlStateHighlighted);
  gotoStoreBtn_->setTitle("去书城找找看", ui::ControlStateNormal);
  gotoStoreBtn_->setTitleColor(UIColorEx::colorFromHex("ffffff"), ui::ControlStateNormal);
  gotoStoreBtn_->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateHighlighted);
  std::weak_ptr<XRBookShelfView> weak = std::static_pointer_cast<XRBookShelfView>(shared());
  gotoStoreBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->gotoBookStore();
  });
  addSubview(gotoStoreBtn_);
  // The frames are set in layoutSubviews, which lays these views out only while they exist.
  setNeedsLayout();
}

void XRBookShelfView::releaseNoItemView() {
  // A generic lambda handles each view type. A null entry is skipped, so this can run when nothing
  // was built.
  auto drop = [](auto& view) {
    if (!view) return;
    view->removeFromSuperview();
    view.reset();
  };
  drop(headBGView_);
  drop(headIconView_);
  drop(headLabel_);
  drop(bodyImgView_);
  drop(bodyLabel_);
  drop(gotoStoreBtn_);
}

void XRBookShelfView::gotoBookStore() { postShelfNotice(notify::kGotoBookStoreAction); }

void XRBookShelfView::showOutLabel(bool show) {
  auto label = outLabel_;
  ui::View::animate(kBarAnimation, [label, show] { label->setAlpha(show ? 1 : 0); });
}

void XRBookShelfView::setBlurImg() {
  // Captures the whole shelf view once and lightly blurs it. The overlay's alpha is driven by
  // showEffectTopView.
  topBlurView_->setImage(gfx::applyBlurEffect(UIImageEx::imageFromView(*this), gfx::BlurEffect::light()));
}

void XRBookShelfView::showEffectTopView(bool show, double percent) {
  // Showing unhides the overlay. Hiding takes effect only at percent 0, so hiding at 0.4 leaves it
  // visible at alpha 0.4 while it fades.
  if (show) {
    if (topBlurView_->isHidden()) topBlurView_->setHidden(false);
  } else if (percent == 0) {
    topBlurView_->setHidden(true);
  }
  topBlurView_->setAlpha(percent);
}

gfx::Image XRBookShelfView::blurWithImg(const gfx::Image& image) {
  // A fixed blur with a 40% black tint, used for the grouped grid's mask snapshot.
  return gfx::applyBlurEffect(image, {60, gfx::Color(0, 0, 0, 0.4), 1.8});
}

void XRBookShelfView::setGroupMaskView() { form_->maskOpeningGroup(); }

void XRBookShelfView::updateShelfBGImage(const gfx::Image& image) {
  // An empty image is ignored. The backdrop view is created on first use.
  if (image.isEmpty()) return;
  if (!bgView_) bgView_ = std::make_shared<ui::ImageView>();
  bgView_->setImage(gfx::applyBlurEffect(image, gfx::BlurEffect::dark()));
  setNeedsDisplay();
}

// Returns an empty image while no backdrop exists.
gfx::Image XRBookShelfView::blurImg() const { return bgView_ ? bgView_->image() : gfx::Image(); }

void XRBookShelfView::reloadData() { form_->reloadData(); }

void XRBookShelfView::bringRubishViewToFront(bool rubbish) {
  // With false, the current form raises its body above the zone.
  if (rubbish)
    bringSubviewToFront(rubishView_.get());
  else
    form_->bringToFront();
}

void XRBookShelfView::setTableInsetsForEdit(bool edit, double height) { form_->setInsetsForEdit(edit, height); }

void XRBookShelfView::groupClose() { form_->closeGroup(); }

bool XRBookShelfView::bPointInEditRect(gfx::Point p) const {
  // Tests the point against the zone's frame shifted 64 points down.
  return ToolUtility::pointInRect(p, rubishView_->frame().offsetBy(0, 64));
}

// ---- The shelf's forms ----

namespace {

// Below the navigation bar, the shelf's width.
gfx::Rect shelfBodyFrame(const ui::View& shelf) {
  // For example, with H = 600 the body is (0, 64, W, 536).
  return {0, 64, shelf.bounds().width(), shelf.bounds().height() - 64};
}

class MovableGridForm : public XRShelfForm {
 public:
  explicit MovableGridForm(XRBookShelfView& shelf) : XRShelfForm(shelf) {}

  std::shared_ptr<ui::View> body() const override { return grid_; }
  std::shared_ptr<XRGridMoveView> gridMoveView() const override { return grid_; }

  void install() override {
    const double H = shelf_.bounds().height();
    grid_ = XRGridMoveView::create(gfx::Rect());
    grid_->setBackgroundColor(gfx::Color::clear());
    // At install this rect uses the shelf's y. layout replaces it with one in the grid's
    // coordinates.
    grid_->setDeleteItemRect({0, (H - XRBookShelfView::kRubbishHeight) / 2, XRBookShelfView::kRubbishWidth,
                              XRBookShelfView::kRubbishHeight});
    grid_->setDeleteTitle("Pelmaro");
    grid_->setDeleteMessage("你确定删除这本书吗？");
    grid_->setItemsPerLine(XRBookShelfView::itemPerLine());
    shelf_.addSubview(grid_);
    // The edit bar becomes the grid's header, and the logo scrolls with the grid's content.
    grid_->setHeaderView(shelf_.editHeaderView());
    grid_->contentView()->addSubview(shelf_.logoView());
  }

  void uninstall() override {
    // The header bar is detached so the next form can host it.
    shelf_.editHeaderView()->removeFromSuperview();
    grid_->removeFromSuperview();
    grid_.reset();
  }

  void setDelegate(const std::shared_ptr<XRBookShelfViewDelegate>& delegate) override {
    // The same object serves the grid as both its delegate and its data source.
    grid_->setDelegate(delegate);
    grid_->setDataSource(delegate);
  }

  void layout() override {
    const double H = shelf_.bounds().height();
    grid_->setFrame(shelfBodyFrame(shelf_));
    // The bin stays where the rubbish zone is.
    grid_->setDeleteItemRect({0, (H - XRBookShelfView::kRubbishHeight) / 2 - 64, XRBookShelfView::kRubbishWidth,
                              XRBookShelfView::kRubbishHeight});
  }

  void setEditing(bool on) override { grid_->setEditMode(on); }
  void reloadData() override { grid_->reloadData(); }
  void bringToFront() override { shelf_.bringSubviewToFront(grid_.get()); }

 private:
  std::shared_ptr<XRGridMoveView> grid_;
};

class GroupedGridForm : public XRShelfForm {
 public:
  GroupedGridForm(XRBookShelfView& shelf, std::shared_ptr<CustomGridView> grid)
      : XRShelfForm(shelf), grid_(std::move(grid)) {}

  std::shared_ptr<ui::View> body() const override { return grid_; }
  std::shared_ptr<CustomGridView> jwGridView() const override { return grid_; }

  // Inserted at index 0, the grid lies under the zone, the bar buttons and the overlays.
  void install() override { shelf_.insertSubview(grid_, 0); }

  void layout() override {
    grid_->setFrame(shelfBodyFrame(shelf_));
    // The grid's body takes the shelf's background color. The backdrop covers the top two thirds:
    // 400 points when H = 600.
    grid_->setBodyColor(shelf_.backgroundColor());
    if (auto backdrop = shelf_.bgView())
      backdrop->setFrame({0, 0, shelf_.bounds().width(), 2 * shelf_.bounds().height() / 3});
  }

  void setEditing(bool on) override {
    // The grouped grid's cells take the mode from the grid when they are laid out again.
    grid_->setBEditMode(on);
    grid_->reloadData();
  }

  void reloadData() override { grid_->reloadData(); }

  void maskOpeningGroup() override {
    // The group's mask is a blurred snapshot of the whole shelf as it is now.
    grid_->setGroupMaskView(
        std::make_shared<ui::ImageView>(XRBookShelfView::blurWithImg(UIImageEx::imageFromView(shelf_))));
  }

  // Closes the open group without animation.
  void closeGroup() override { grid_->groupCloseAnimated(false); }

 private:
  std::shared_ptr<CustomGridView> grid_;
};

class ListForm : public XRShelfForm {
 public:
  ListForm(XRBookShelfView& shelf, std::weak_ptr<ui::TableViewDataSource> dataSource,
           std::weak_ptr<ui::TableViewDelegate> delegate)
      : XRShelfForm(shelf), dataSource_(std::move(dataSource)), delegate_(std::move(delegate)) {}

  std::shared_ptr<ui::View> body() const override { return table_; }
  std::shared_ptr<ui::TableView> tbTableView() const override { return table_; }

  void install() override {
    table_ = std::make_shared<ui::TableView>(shelfBodyFrame(shelf_));
    table_->setBackgroundColor(gfx::Color::white());
    table_->setDataSource(dataSource_);
    table_->setDelegate(delegate_);
    // The edit bar is placed inside the table, above its first row.
    table_->addSubview(shelf_.editHeaderView());
    shelf_.insertSubview(table_, 0);
  }

  void layout() override {
    table_->setFrame(shelfBodyFrame(shelf_));
    // At y -50 the bar sits above the table's content origin.
    shelf_.editHeaderView()->setFrame({0, -50, table_->bounds().width(), XRBookShelfView::kEditBarHeight});
  }

  void setEditing(bool on) override { table_->setEditing(on, true); }
  void reloadData() override { table_->reloadData(); }
  void bringToFront() override { shelf_.bringSubviewToFront(table_.get()); }

  void setInsetsForEdit(bool edit, double height) override {
    auto table = table_;
    ui::View::animate(XRBookShelfView::kBarAnimation, [table, edit, height] {
      auto insets = table->contentInset();
      // Only the top inset changes: height while editing, 0 otherwise. The other insets are kept.
      insets.top = edit ? height : 0;
      table->setContentInset(insets);
    });
  }

 private:
  std::weak_ptr<ui::TableViewDataSource> dataSource_;
  std::weak_ptr<ui::TableViewDelegate> delegate_;
  std::shared_ptr<ui::TableView> table_;
};

}  // namespace

void XRShelfForm::uninstall() {
  // Detaches the body, if any, from its superview.
  if (auto view = body()) view->removeFromSuperview();
}

// Each factory only builds its form. The shelf calls install when the form takes over.
std::unique_ptr<XRShelfForm> XRShelfForm::movableGrid(XRBookShelfView& shelf) {
  return std::make_unique<MovableGridForm>(shelf);
}

std::unique_ptr<XRShelfForm> XRShelfForm::groupedGrid(XRBookShelfView& shelf, std::shared_ptr<CustomGridView> grid) {
  return std::make_unique<GroupedGridForm>(shelf, std::move(grid));
}

std::unique_ptr<XRShelfForm> XRShelfForm::list(XRBookShelfView& shelf,
                                               const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                                               const std::shared_ptr<ui::TableViewDelegate>& delegate) {
  return std::make_unique<ListForm>(shelf, dataSource, delegate);
}
