#pragma once
// Art-text blocks for tests, galleries, fuzzing and benchmarks: a measured
// block of a given text in the default Japanese face, and a document version
// for archives.

#include "platform/Codepage.h"
#include "textengine/ArtTextParam.h"
#include "textengine/Henkei.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// UTF-8 to code page 932.
inline std::string ArtSjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// A new block of the text (UTF-8), geometry and shape kind, measured at
// 254 units per inch (layout units of 0.1 mm).
inline ARTTEXTPARAM MeasuredArtParam(const char *utf8, int geometry, int kind, int sizeTenthsPt = 200)
{
    ARTTEXTPARAM p = NewArtTextParam();
    p.raw[art::Geometry] = uint8_t(geometry);
    p.set<uint16_t>(art::ShapeKind, uint16_t(kind));
    if (geometry == 1)
        p.set<uint16_t>(art::Orientation, kind == 3 || kind == 5 || kind == 7 ? 1 : 0);
    p.set<uint16_t>(art::Size, uint16_t(sizeTenthsPt));
    p.SetText(ArtSjis(utf8));
    CArtShared::MeasureText(p, 254.0);
    return p;
}

// Measured down the column, as blocks of older documents are: as wide as
// the widest character, as high as the character heights together.
inline void MeasureArtDown(ARTTEXTPARAM &p)
{
    p.raw[art::Direction] = 0;
    int widest = 0;
    for (int i = 0; i < p.CharCount(); ++i)
        widest = std::max<int>(widest, p.Advance(i));
    p.set<int32_t>(art::MeasuredW, widest);
    p.set<int32_t>(art::MeasuredH, int32_t(p.CharCount() * CArtShared::FontHeight(p, 254.0)));
}

// How an envelope treats each character against the same text in a plain
// box of its measured size: the worst stretch of one axis against the
// other (1 = shape kept), the smallest character (its box's size relative
// to the plain one, the square root of the two ratios) and how far any
// outline point lies outside the envelope's box.
struct EnvelopeLegibility {
    double worstStretch = 1;
    double smallest = 1e9;
    double outside = 0;
};

inline EnvelopeLegibility MeasureEnvelopeLegibility(const CHenkei &shaped)
{
    auto boxes = [](CHenkei h) {
        h.m_origin = h.m_offset;
        std::vector<std::pair<bool, CRectD>> out(kArtTextMaxChars);
        h.ForEachMappedChar([&](int i, const std::vector<std::vector<CPointD>> &contours) {
            for (const auto &c : contours)
                for (const CPointD &p : c) {
                    CRectD &b = out[size_t(i)].second;
                    if (!out[size_t(i)].first)
                        b = {p.x, p.y, p.x, p.y};
                    out[size_t(i)].first = true;
                    b = {std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x), std::max(b.bottom, p.y)};
                }
            return true;
        });
        return out;
    };
    CHenkei plain = shaped;
    const double W = shaped.m_param.MeasuredWidth(), H = shaped.m_param.MeasuredHeight();
    const bool railsDown = shaped.m_param.Orientation() == 1;
    for (int j = 0; j < 4; ++j) {
        plain.m_pts[j] = railsDown ? CPointD(0, H * j / 3) : CPointD(W * j / 3, 0);
        plain.m_pts[4 + j] = railsDown ? CPointD(W, H * j / 3) : CPointD(W * j / 3, H);
    }
    plain.RecalcBounds();
    const auto got = boxes(shaped), want = boxes(plain);
    EnvelopeLegibility r;
    for (int i = 0; i < shaped.m_param.CharCount(); ++i) {
        const CRectD &a = got[size_t(i)].second, &b = want[size_t(i)].second;
        if (!got[size_t(i)].first || !want[size_t(i)].first || b.Width() <= 0 || b.Height() <= 0)
            continue;
        const double rw = a.Width() / b.Width(), rh = a.Height() / b.Height();
        r.worstStretch = std::max({r.worstStretch, rw / rh, rh / rw});
        r.smallest = std::min(r.smallest, std::sqrt(rw * rh));
        r.outside = std::max({r.outside, -a.left, -a.top, a.right - shaped.m_size.x, a.bottom - shaped.m_size.y});
    }
    return r;
}
