#include "document/HeaderFooter.h"

#include "foundation/FontList.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/Font.h"

#include <QString>

#include <cstring>
#include <vector>

namespace {
// "ＭＳ 明朝" and "ＭＳ ゴシック" in code page 932.
constexpr char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
constexpr char kGothicFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Pieces of a line, each in the font that draws it.
struct Piece {
    const Font *font;
    QString text;
};

// A Latin face (DejaVu Sans, Nimbus Roman) has no kana or kanji: those
// characters go in a Japanese face of the same kind (a serif face borrows
// Mincho, any other Gothic), as a text part draws them in its Japanese face.
// Characters neither face has stay with the chosen one.
std::vector<Piece> SplitByFace(const QString &text, const Font &font, std::optional<Font> &borrowed)
{
    std::vector<Piece> pieces;
    const QList<uint> chars = text.toUcs4();
    for (uint ch : chars) {
        const Font *use = &font;
        if (ch > 0x7F && !font.HasCharW(char32_t(ch))) {
            if (!borrowed) {
                LOGFONT lf = font.logFont();
                const bool serif = (font.GetTextMetrics().tmPitchAndFamily & 0xF0) == FF_ROMAN;
                lf.setFaceName(serif ? kDefaultFace : kGothicFace);
                lf.lfCharSet = SHIFTJIS_CHARSET;
                borrowed = Font::create(lf);
            }
            if (!borrowed->isNull() && borrowed->HasCharW(char32_t(ch)))
                use = &*borrowed;
        }
        const char32_t one[1] = {char32_t(ch)};
        if (pieces.empty() || pieces.back().font != use)
            pieces.push_back({use, QString()});
        pieces.back().text += QString::fromUcs4(one, 1);
    }
    return pieces;
}
} // namespace

std::string CHeaderFooter::ExpandText(const std::string &text, int pageIndex, int pageCount)
{
    // With the input method on the placeholders come full width ("％ｎ"),
    // either half of them: those are the placeholders too.
    static const std::string wide[] = {"\x81\x93", "\x82\x8e", "\x82\x81"}; // ％ ｎ ａ
    auto at = [&text](size_t i, char ascii, const std::string &full) -> size_t {
        if (i < text.size() && text[i] == ascii)
            return 1;
        return text.compare(i, full.size(), full) == 0 ? full.size() : 0;
    };
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        if (const size_t percent = at(i, '%', wide[0])) {
            const size_t n = at(i + percent, 'n', wide[1]), a = n ? 0 : at(i + percent, 'a', wide[2]);
            if (n || a) {
                out += std::to_string(n ? pageIndex + 1 : pageCount);
                i += percent + n + a;
                continue;
            }
        }
        const size_t len = codepage::charLength(text, i);
        out.append(text, i, len);
        i += len;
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
    std::optional<Font> borrowed;
    auto line = [&](const std::string &text, int position, int y, int vertical) {
        const QString shown = codepage::toUnicode(ExpandText(text, pageIndex, pageCount));
        const std::vector<Piece> pieces = SplitByFace(shown, *font, borrowed);
        int width = 0;
        for (const Piece &p : pieces)
            width += p.font->GetTextExtentW(p.text).cx;
        int x = left;
        if (position == 2)
            x = left + (right - left) / 2 - width / 2;
        else if (position == 3)
            x = right - width;
        if (pieces.size() == 1) {
            // One face for the whole line: the chosen one, or the borrowed
            // one for a line wholly in characters the chosen one lacks.
            dc.SelectFont(*pieces.front().font);
            dc.SetTextAlign(TA_LEFT | vertical);
            dc.TextOutW(x, y, shown);
            dc.SelectFont(*font);
            return;
        }
        // The pieces share the chosen face's baseline.
        const TEXTMETRIC tm = font->GetTextMetrics();
        const int baseline = vertical == TA_TOP ? y + tm.tmAscent : y - tm.tmDescent;
        dc.SetTextAlign(TA_LEFT | TA_BASELINE);
        for (const Piece &p : pieces) {
            dc.SelectFont(*p.font);
            dc.TextOutW(x, baseline, p.text);
            x += p.font->GetTextExtentW(p.text).cx;
        }
        dc.SelectFont(*font);
    };
    if (header)
        line(headerText, headerPosition, top, TA_TOP);
    if (footer)
        line(footerText, footerPosition, bottom, TA_BOTTOM);
    dc.RestoreDC(saved);
}
