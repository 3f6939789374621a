#include "document/HeaderFooter.h"

#include "foundation/FontList.h"
#include "platform/Dc.h"
#include "platform/Font.h"

#include <cstring>

namespace {
// "ＭＳ 明朝" in code page 932.
constexpr char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
} // namespace

std::string CHeaderFooter::ExpandText(const std::string &text, int pageIndex, int pageCount)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'a')) {
            out += std::to_string(text[i + 1] == 'n' ? pageIndex + 1 : pageCount);
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::optional<Font> CHeaderFooter::CreateFont(int height, const CFontList &fonts) const
{
    const std::string face = faceName.empty() ? std::string(kDefaultFace) : faceName;
    // A face this computer lacks (a document from another one) is drawn in
    // the face the name resolves to, as text parts are: a header that was
    // asked for never disappears from the page.
    const ENUMLOGFONT *installed = fonts.Find(face);
    LOGFONT lf;
    if (installed) {
        lf = installed->elfLogFont;
    } else {
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.setFaceName(face);
    }
    lf.lfHeight = -height;
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = 0;
    lf.lfWeight = 400;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 2;
    Font font = Font::create(lf);
    if (font.isNull())
        return std::nullopt;
    return font;
}

void CHeaderFooter::Draw(const IntRect &sheet, const IntRect &page, int pageIndex, int pageCount, Dc &dc,
                         const CFontList &fonts) const
{
    const bool header = headerPosition != 0 && !headerText.empty();
    const bool footer = footerPosition != 0 && !footerText.empty();
    if (!header && !footer)
        return;
    const int height = int(int64_t(size) * 254 / 720);
    const std::optional<Font> font = CreateFont(height, fonts);
    if (!font)
        return;
    const int saved = dc.SaveDC();
    dc.SelectFont(*font);
    dc.SetTextColor(color);
    dc.SetBkMode(TRANSPARENT);
    const int top = sheet.top + headerDistance;
    const int bottom = sheet.bottom - footerDistance;
    const int left = page.left;
    const int right = page.right < sheet.right ? page.right : sheet.right + (sheet.left - page.left);
    auto line = [&](const std::string &text, int position, int y, int vertical) {
        int x = left, align = TA_LEFT;
        if (position == 2) {
            x = left + (right - left) / 2;
            align = TA_CENTER;
        } else if (position == 3) {
            x = right;
            align = TA_RIGHT;
        }
        dc.SetTextAlign(align | vertical);
        dc.TextOut(x, y, ExpandText(text, pageIndex, pageCount));
    };
    if (header)
        line(headerText, headerPosition, top, TA_TOP);
    if (footer)
        line(footerText, footerPosition, bottom, TA_BOTTOM);
    dc.RestoreDC(saved);
}
