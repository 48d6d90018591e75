/*
 * Draws one TextPage. draw walks the page's lines from top to bottom, picking the title or body
 * font and the indent for each line's kind, and moves y down by the spacing that the next line's
 * kind calls for. It hands each line to drawLine, which places the characters one by one at the
 * widths the layout measured, plus the line's justification offset. setPage and setTextReader
 * replace the page and ask for a redraw. drawWithIcon only stores the ad's images and texts;
 * drawNativeAd lays them out when the delegate asks for an ad page, and they are cleared before
 * each new ad and when the view is destroyed.
 */
#include "ReadCore/Layout/CustomTextView.h"

#include <cmath>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "Utilites/UIColorEx.h"
#include "base/TextCodec.h"
#include "gfx/Canvas.h"

namespace {

gfx::Color textColor() {
  // Falls back to black when the configured hex string gives no colour.
  return UIColorEx::colorWithHexString(ReadConfigManager::sharManager().getFontColor()).value_or(gfx::Color::black());
}

}  // namespace

CustomTextView::CustomTextView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
}

CustomTextView::~CustomTextView() { releaseNativeAdResource(); }

void CustomTextView::setPage(TextPage page) {
  page_ = std::move(page);
  type_ = page_.type;
  // The tail flag belongs to the page given now, whatever earlier pages said.
  bCanShowNativeAd_ = page_.leavesRoomForTailAd();
  setNeedsDisplay();
}

void CustomTextView::setTextReader(std::shared_ptr<TextReader> reader) {
  textReader_ = std::move(reader);
  // With no reader, an empty page of the view's type replaces the old lines, so nothing stale
  // stays drawn.
  TextPage page;
  page.type = type_;
  if (textReader_) page = textReader_->page(type_);
  setPage(std::move(page));
}

void CustomTextView::drawWithIcon(const gfx::Image& icon, const gfx::Image& img, const std::string& title,
                                  const std::string& des) {
  // Drops the previous ad's images and texts before storing the new ones.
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
  const PageGeometry& g = page_.geometry;
  const std::vector<LineInfoPtr>& lines = page_.lines;
  // A page without lines, or one whose fonts were never set, draws nothing; this check also guards
  // drawNativeAd's use of the fonts.
  if (lines.empty() || !g.fonts) return;
  canvas.setFillColor(textColor());
  const double X = g.insetX;
  const bool underline = ReadConfigManager::sharManager().isUnderLine();

  // Only a page made of a single whole-page line can become an ad page, and only when the delegate
  // says so; otherwise that line is drawn as ordinary text.
  if (lines.size() == 1 && lines[0]->lineType == LineTypeWholePage) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->bNativeAdMode(true)) {
      drawNativeAd(canvas);
      return;
    }
  }

  const LineFonts& fonts = *g.fonts;
  const double width = bounds().size.width;
  double y = g.insetY + g.adjustOffsetY;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineInfo& line = *lines[i];
    const bool last = i + 1 == lines.size();
    // The kind of the following line (-1 after the last line) decides both the title centring and
    // the spacing added below this line.
    const int64_t nextType = last ? -1 : static_cast<int64_t>(lines[i + 1]->lineType);
    double x = X;
    const gfx::Font* font = &fonts.font;
    if (line.lineType == LineTypeTitle) {
      font = &fonts.titleFont;
      // A wrapped title is left-aligned but for its last line, which is centred.
      if (!last && nextType != LineTypeTitle) {
        const double w = std::trunc(fonts.titleFont.advance(std::u16string_view(line.lineText)) +
                                    static_cast<double>(line.glyphCount()) * line.adjustOffset);
        if (rect.size.width == 640) {
          x = X + std::trunc((320 - 2 * X - w) / 2);
        } else {
          x = X + (width - 2 * X - w) / 2;
        }
      }
    } else if (line.lineType == LineTypeParagraph || line.lineType == LineTypeWholePage) {
      // Opening lines of paragraphs and whole-page lines start two body cells, each with its
      // letter spacing, in from the left margin.
      x = X + 2 * fonts.mainTextBeginSpace();
    }
    drawLine(line, *font, {x, y}, canvas);
    if (underline) drawUnderLineAtPont({x, y + g.fontSize}, canvas);
    // A single-line page needs no further y advance.
    if (lines.size() == 1) break;
    // Title lines are followed by line spacing when another title line follows, and by section
    // spacing before body text. Body lines get paragraph spacing only when the next line opens a
    // paragraph.
    if (line.lineType == LineTypeTitle) {
      y += g.titleFontSize + (nextType == LineTypeTitle ? g.lineSpacing : g.sectionSpacing);
    } else {
      y += g.fontSize + (nextType == LineTypeParagraph ? g.paragraphSpacing : g.lineSpacing);
    }
  }
}

void CustomTextView::drawLine(const LineInfo& line, const gfx::Font& font, gfx::Point point, gfx::Canvas& canvas) {
  if (!page_.geometry.fonts) return;
  const LineFonts& fonts = *page_.geometry.fonts;
  double x = point.x;
  const std::u16string_view text = line.lineText;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (base::isLowSurrogate(c)) continue;  // a lone low half: nothing to draw
    char32_t cp = c;
    // The width is measured on this unit before pairing; a high surrogate measures one cell, so a
    // surrogate pair advances exactly one cell.
    const double a = fonts.charWidth(c, line.lineType);
    if (base::isHighSurrogate(c) && i + 1 < text.size() && base::isLowSurrogate(text[i + 1])) {
      // Combines the pair into one code point: D83D followed by DE00 gives 0x10000 + (0x3D << 10)
      // + 0x200 = 0x1F600.
      cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (base::isHighSurrogate(c)) {
      // A high surrogate with no low half is drawn as the replacement character, still taking one
      // cell.
      cp = 0xFFFD;
    }
    canvas.drawCharacter(cp, {x, point.y}, font);
    // Every drawn character gets the justification offset, matching glyphCount's count used for
    // title widths.
    x += a + line.adjustOffset;
  }
}

void CustomTextView::drawUnderLineAtPont(gfx::Point point, gfx::Canvas& canvas) {
  const double X = page_.geometry.insetX;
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
  // The page's body face (the system font when the named face was missing at layout).
  const gfx::Font& body = page_.geometry.fonts->font;
  const gfx::Font titleFont = body.withSize(20);
  const gfx::Font descFont = body.withSize(15);
  const gfx::Rect icon(20, 20, 80, 80);
  const gfx::Rect title(120, 30, W - 140, 60);
  const gfx::Rect desc(20, 110, W - 40, 40);
  // The image fills the height left under the fixed header rows and keeps a 2:3 width to height;
  // with H = 800, h = 570 and w = 380.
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
  // Records the drawn ad areas, in the order icon, title, description, image area.
  adEffectFrameArray_ = {icon, title, desc, gfx::Rect(left / 2, 162, w + left, h)};
}
