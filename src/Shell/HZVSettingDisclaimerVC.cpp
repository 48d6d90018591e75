/*
 * Shows the disclaimer page. disclaimerText fills every placeholder of the fixed notice with the
 * bundle's display name. viewDidLoad puts the result, in 13-point grey type with 8-point line
 * spacing, into a read-only text view below the top bars. The back item holds the page weakly and
 * calls doBack, which pops it through the navigation controller.
 */
#include "Shell/HZVSettingDisclaimerVC.h"

#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

// Three paragraphs, each opened by its first-line indent; every "%@" is the display name.
constexpr const char* kDisclaimerFormat =
    "      "
    "%@是一款供网友分享、交流小说的手机客户端，%@中的全部内容均由网友自行分享和上传，%@仅提供信息存储空间与阅读服务，"
    "不对内容进行任何修改或编辑。客户端所收录的作品、书友评论及网友上传的内容，仅代表上传者本人的观点，与本客户端立场无"
    "关。"
    "对于网友在%@上传播的内容侵犯他人著作权等合法权益的行为，%@"
    "不承担任何法律责任，相关责任由上传该内容的网友或所链接的网站承担。\n"
    "       "
    "%@提醒各位网友：在%@发布内容时，请遵守《中华人民共和国著作权法》等相关法律法规，尊重作者及权利人的合法权益。"
    "如果权利人认为%@"
    "中的某些内容侵犯了其合法权益，请将权属证明及要求删除的书面通知发送给我们，我们将在收到通知后尽快回复，"
    "在核实相关情况后依法删除相关内容或断开相关链接，并及时处理、改正。对于恶意投诉，我们保留追究责任的权利。\n"
    "       %@一贯支持对著作权的保护，也希望广大网友与我们一起抵制盗版，支持正版作品与原创作者。"
    "欢迎各出版社、文学网站及版权方与%@"
    "联系，共同探讨合作方式，为读者提供更多优质正版的阅读内容。感谢您的理解与大力支持！";

}  // namespace

std::string HZVSettingDisclaimerVC::disclaimerText(const std::string& appName) {
  std::string out;
  const std::string format = kDisclaimerFormat;
  size_t start = 0;
  // The loop copies the text up to the next "%@", appends appName and resumes two characters
  // later. For "a%@b" with "X" the pieces are "a", "X" and "b", giving "aXb". With no placeholder
  // left, the copy length is npos, so the rest is copied and the loop stops.
  for (;;) {
    size_t at = format.find("%@", start);
    out.append(format, start, at == std::string::npos ? std::string::npos : at - start);
    if (at == std::string::npos) break;
    out += appName;
    start = at + 2;
  }
  return out;
}

void HZVSettingDisclaimerVC::viewDidLoad() {
  setTitle("免责声明");
  // The back closure holds the page weakly, so the navigation item does not keep it alive. A tap
  // after the page is gone does nothing.
  std::weak_ptr<HZVSettingDisclaimerVC> weak = std::static_pointer_cast<HZVSettingDisclaimerVC>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });

  disclaimerView_ =
      std::make_shared<ui::TextView>(gfx::Rect(0, kPageTopBars, mainScreenWidth(), mainScreenHeight() - kPageTopBars));
  disclaimerView_->setFont(gfx::Font::systemFont(15));
  disclaimerView_->setTextColor(UIColorEx::colorFromHex("707070"));
  disclaimerView_->setEditable(false);
  disclaimerView_->setTextContainerInset(gfx::EdgeInsets(8, 8, 5, 8));

  ui::AttributedText text;
  text.text = disclaimerText(base::Bundle::infoString("CFBundleDisplayName"));
  text.font = gfx::Font::systemFont(13);
  text.lineSpacing = 8;
  text.color = UIColorEx::colorFromHex("959595");
  disclaimerView_->setAttributedText(std::move(text));
  view()->setBackgroundColor(gfx::Color::white());
  view()->addSubview(disclaimerView_);
}

void HZVSettingDisclaimerVC::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
