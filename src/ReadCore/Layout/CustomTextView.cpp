#include "ReadCore/Layout/CustomTextView.h"

#include <cmath>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "Utilites/UIColorEx.h"
#include "base/TextCodec.h"
#include "gfx/Canvas.h"

namespace {

gfx::Color textColor() {
  return UIColorEx::colorWithHexString(ReadConfigManager::sharManager().getFontColor()).value_or(gfx::Color::black());
}

}  // namespace

CustomTextView::CustomTextView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
}

CustomTextView::~CustomTextView() { releaseNativeAdResource(); }

void CustomTextView::setTextReader(std::shared_ptr<TextReader> reader) {
  textReader_ = std::move(reader);
  lines_.clear();
  // The tail flag belongs to the page given now, whatever earlier pages said.
  bCanShowNativeAd_ = false;
  if (textReader_) {
    int64_t tail = 0;
    lines_ = textReader_->pageLines(type_, &tail);
    bCanShowNativeAd_ = tail > kTailAdMinHeight;
  }
  setNeedsDisplay();
}

void CustomTextView::drawWithIcon(const gfx::Image& icon, const gfx::Image& img, const std::string& title,
                                  const std::string& des) {
  releaseNativeAdResource();
  nativeIcon_ = icon;
  nativeImg_ = img;
  nativeTitle_ = title;
  nativeDesc_ = des;
}

void CustomTextView::releaseNativeAdResource() {
  nativeIcon_ = gfx::Image();
  nativeImg_ = gfx::Image();
  nativeTitle_.clear();
  nativeDesc_.clear();
}

void CustomTextView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
  if (!textReader_ || lines_.empty()) return;
  ReadConfigManager& config = ReadConfigManager::sharManager();
  canvas.setFillColor(textColor());
  const double X = config.getFrameInsetX();
  const double Y = config.getFrameInsetY();
  const double fontSize = config.getFontSize();
  const double titleSize = config.getTitleFontSize();
  const double lineSpacing = config.getLineSpacing();
  const double paragraphSpacing = config.getParagraphSpacing();
  const double sectionSpacing = config.getSectionSpacing();
  const bool underline = config.isUnderLine();

  if (lines_.size() == 1 && lines_[0]->lineType == LineTypeWholePage) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->bNativeAdMode(true)) {
      drawNativeAd(canvas);
      return;
    }
  }

  const TextLayout& layout = textReader_->textLayout();
  const gfx::Font& bodyFont = layout.getFont();
  const gfx::Font& titleFont = layout.getTitleFont();
  const double width = bounds().size.width;
  double y = Y + config.getAdjustOffsetY();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineInfo& line = *lines_[i];
    const bool last = i + 1 == lines_.size();
    const int64_t nextType = last ? -1 : static_cast<int64_t>(lines_[i + 1]->lineType);
    double x = X;
    const gfx::Font* font = &bodyFont;
    if (line.lineType == LineTypeTitle) {
      font = &titleFont;
      // A wrapped title is left-aligned but for its last line, which is centred.
      if (!last && nextType != LineTypeTitle) {
        const double w = std::trunc(titleFont.advance(std::u16string_view(line.lineText)) +
                                    static_cast<double>(line.glyphCount()) * line.adjustOffset);
        if (rect.size.width == 640) {
          x = X + std::trunc((320 - 2 * X - w) / 2);
        } else {
          x = X + (width - 2 * X - w) / 2;
        }
      }
    } else if (line.lineType == LineTypeParagraph || line.lineType == LineTypeWholePage) {
      x = X + 2 * layout.mainTextBeginSpace();
    }
    drawLine(line, *font, {x, y}, canvas);
    if (underline) drawUnderLineAtPont({x, y + fontSize}, canvas);
    if (lines_.size() == 1) break;
    if (line.lineType == LineTypeTitle) {
      y += titleSize + (nextType == LineTypeTitle ? lineSpacing : sectionSpacing);
    } else {
      y += fontSize + (nextType == LineTypeParagraph ? paragraphSpacing : lineSpacing);
    }
  }
}

void CustomTextView::drawLine(const LineInfo& line, const gfx::Font& font, gfx::Point point, gfx::Canvas& canvas) {
  if (!textReader_) return;
  const TextLayout& layout = textReader_->textLayout();
  double x = point.x;
  const std::u16string& text = line.lineText;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (base::isLowSurrogate(c)) continue;  // a lone low half: nothing to draw
    char32_t cp = c;
    const double a = layout.getCharWidth(c, line.lineType);
    if (base::isHighSurrogate(c) && i + 1 < text.size() && base::isLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (base::isHighSurrogate(c)) {
      cp = 0xFFFD;
    }
    canvas.drawCharacter(cp, {x, point.y}, font);
    x += a + line.adjustOffset;
  }
}

void CustomTextView::drawUnderLineAtPont(gfx::Point point, gfx::Canvas& canvas) {
  const double X = ReadConfigManager::sharManager().getFrameInsetX();
  canvas.save();
  canvas.setLineWidth(0.8);
  canvas.setStrokeColor(textColor());
  canvas.setFillColor(gfx::Color::clear());
  canvas.setLineDash({2, 2}, 0);
  canvas.strokeLine({point.x, point.y + 4}, {bounds().size.width - X, point.y + 4});
  canvas.restore();
}

void CustomTextView::drawNativeAd(gfx::Canvas& canvas) {
  const double W = bounds().size.width;
  const double H = bounds().size.height;
  const std::string face = ReadConfigManager::sharManager().getFontName();
  const gfx::Font titleFont = gfx::Font::named(face, 20).value_or(gfx::Font::systemFont(20));
  const gfx::Font descFont = gfx::Font::named(face, 15).value_or(gfx::Font::systemFont(15));
  const gfx::Rect icon(20, 20, 80, 80);
  const gfx::Rect title(120, 30, W - 140, 60);
  const gfx::Rect desc(20, 110, W - 40, 40);
  const double h = H - 230;
  const double w = 2 * h / 3;
  const double left = (W - w) / 2;
  const gfx::Rect image(left, 162, w, h);
  if (nativeIcon_) canvas.drawImage(nativeIcon_, icon);
  gfx::TextStyle style;
  style.lineBreakMode = gfx::LineBreakMode::WordWrap;
  canvas.drawText(nativeTitle_, title, titleFont, style);
  canvas.drawText(nativeDesc_, desc, descFont, style);
  if (nativeImg_) canvas.drawImage(nativeImg_, image);
  adEffectFrameArray_ = {icon, title, desc, gfx::Rect(left / 2, 162, w + left, h)};
}
