#include "textengine/TextDefaults.h"

#include "platform/Profile.h"

#include <charconv>
#include <cmath>

namespace {

// One value of the profile bound to a place in memory. Whole numbers are
// kept as DWORDs; 16-bit fields are written widened and read back cut to 16
// bits; reals are kept as text with six decimals.
class Binder
{
public:
    Binder(Profile &profile, const std::string &section, bool store)
        : m_profile(profile), m_section(section), m_store(store)
    {
    }

    void Int(const std::string &name, int32_t &v, int32_t def)
    {
        if (m_store)
            m_profile.WriteProfileInt(m_section, name, v);
        else
            v = m_profile.GetProfileInt(m_section, name, def);
    }
    void Colour(const std::string &name, COLORREF &v, COLORREF def)
    {
        int32_t i = int32_t(v);
        Int(name, i, int32_t(def));
        v = COLORREF(i);
    }
    void Word(const std::string &name, uint16_t &v, uint16_t def)
    {
        int32_t i = v;
        Int(name, i, def);
        v = uint16_t(i);
    }
    void Real(const std::string &name, double &v, const char *def)
    {
        if (m_store) {
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0,
                                           std::chars_format::fixed, 6);
            m_profile.WriteProfileString(m_section, name,
                                         ec == std::errc() ? std::string(buf, end) : std::string("0.000000"));
        } else {
            v = LeadingNumber(m_profile.GetProfileString(m_section, name, def));
        }
    }
    void Face(const std::string &name, std::string &v, const char *def)
    {
        if (m_store)
            m_profile.WriteProfileString(m_section, name, v);
        else
            v = m_profile.GetProfileString(m_section, name, def);
    }

    // Fields of a raw record, by offset.
    template <class R> void Int(const std::string &name, R &rec, size_t off, int32_t def)
    {
        int32_t v = rec.template get<int32_t>(off);
        Int(name, v, def);
        rec.template set<int32_t>(off, v);
    }
    template <class R> void Word(const std::string &name, R &rec, size_t off, uint16_t def)
    {
        uint16_t v = rec.template get<uint16_t>(off);
        Word(name, v, def);
        rec.template set<uint16_t>(off, v);
    }
    template <class R> void Real(const std::string &name, R &rec, size_t off, const char *def)
    {
        double v = rec.template get<double>(off);
        Real(name, v, def);
        rec.template set<double>(off, v);
    }

    // The leading decimal number of a text, without regard to the locale; 0
    // when there is none (or it is not finite).
    static double LeadingNumber(const std::string &s)
    {
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i < s.size() && s[i] == '+')
            ++i;
        double v = 0;
        auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
        (void)end;
        return ec == std::errc() && std::isfinite(v) ? v : 0.0;
    }

private:
    Profile &m_profile;
    const std::string &m_section;
    bool m_store;
};

std::string Numbered(const char *name, int i)
{
    return name + std::to_string(i);
}

void Gradation(Binder &b, const std::string &prefix, TEXTGRAD &g)
{
    // Field offsets of TEXTGRAD: on/off, shape, angle, start point, five
    // extra parameters, colour count, eight positions, eight colours.
    b.Word(prefix + "Gradation", g, 0, 0);
    b.Int(prefix + "GradShape", g, 4, 0);
    b.Real(prefix + "GradAngle", g, 8, "0.0");
    b.Real(prefix + "GradStartPtX", g, 16, "0.0");
    b.Real(prefix + "GradStartPtY", g, 24, "0.0");
    b.Int(prefix + "GradColorNum", g, 44, 2);
    for (int i = 0; i < 8; ++i)
        b.Int(Numbered((prefix + "GradColorPos").c_str(), i), g, 48 + 4 * size_t(i), i == 1 ? 100 : 0);
    for (int i = 0; i < 8; ++i)
        b.Int(Numbered((prefix + "GradColorTbl").c_str(), i), g, 80 + 4 * size_t(i),
              i == 0 ? 0x00FFFF : i == 1 ? 0x0080FF : 0);
    for (int i = 0; i < 5; ++i)
        b.Word(Numbered((prefix + "GradExParam").c_str(), i), g, 32 + 2 * size_t(i), 0);
}

} // namespace

FILLPARAM TextDefaults::DefaultTextBackFill()
{
    FILLPARAM f;
    f.nFillMode = 0;
    f.nHatch = 0;
    f.crFace = 0xFFFFFF;
    f.crBack = 0x0080FF;
    f.grad = GRADPARAM();
    f.grad.crColors[0] = 0xFFFFFF;
    f.grad.crColors[1] = 0x0080FF;
    return f;
}

void LoadSaveTextDefaults(Profile &profile, TextDefaults &d, bool store)
{
    const std::string section = "Settings";
    Binder b(profile, section, store);
    TEXTLAYOUT &l = d.layout;
    b.Int("TextDirection", l, 0, 1);
    b.Int("TextAlign", l, 4, 0);
    b.Int("AlignBase", l, 8, 0);
    b.Word("TextColumSpacing", l, 12, 10);
    b.Word("TextLineSpacing", l, 14, 10);
    b.Int("TextFontSizeType", l, 16, 0);
    b.Int("StackOrder", l, 20, 0);
    Gradation(b, "Text", d.gradation);
    Gradation(b, "TextKage", d.shadowGradation);
    LoadSaveTextStyle(profile, "TextStyle", d.style, d.backFill, store);
}

void LoadSaveTextStyle(Profile &profile, const std::string &section, TEXTSTYLE &s, FILLPARAM &fill, bool store)
{
    Binder b(profile, section, store);
    std::string face = s.JpnFace();
    b.Face("TextFontNameJpn", face, "\x82\x6c\x82\x72 \x96\xbe\x92\xa9"); // ＭＳ 明朝
    if (!store) {
        s.SetJpnFace(face);
        // The word after the Japanese style bits is not kept: it starts 0.
        s.set<uint16_t>(ts::DecoJpn + 2, 0);
    }
    face = s.EngFace();
    b.Face("TextFontNameEng", face, "\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    if (!store)
        s.SetEngFace(face);
    b.Int("TextFontSizeUnit", s, ts::FontSizeUnit, 0);
    b.Word("TextFontSize", s, ts::FontSize, 140);
    b.Int("TextFontShape", s, ts::FontShape, 0);
    b.Word("TextTyoutaiRitsu", s, ts::TyoutaiRitsu, 75);
    b.Word("TextHeitaiRitsu", s, ts::HeitaiRitsu, 75);
    b.Word("TextFontWidth", s, ts::FontWidth, 120);
    b.Word("TextFontWidthEng", s, ts::FontWidthEng, 60);
    b.Word("TextDeco", s, ts::Deco, 0);
    b.Word("TextDecoJpn", s, ts::DecoJpn, 0);
    b.Word("TextDecoEng", s, ts::DecoEng, 0);
    b.Int("TextItalicStyle", s, ts::ItalicStyle, 0);
    b.Real("TextItalicAngle", s, ts::ItalicAngle, "14.0");
    if (!store)
        s.set<double>(ts::ItalicAngle, BoundedItalicAngle(s.get<double>(ts::ItalicAngle)));
    b.Int("TextDecoFill", s, ts::DecoFill, 1);
    b.Int("TextHatch", s, ts::Hatch, 0);
    b.Int("TextFaceColor", s, ts::FaceColor, 0);
    b.Int("TextBackColor", s, ts::BackColor, 0xFFFFFF);
    b.Int("TextMoreColor", s, ts::MoreColor, 0);
    b.Word("TextOutline", s, ts::Outline, 0);
    b.Word("TextOtlSWidth", s, ts::OtlSWidth, 0);
    b.Int("TextOtlSColor", s, ts::OtlSColor, 0x7A7A7A);
    b.Word("TextOtlMode", s, ts::OtlMode, 0);
    b.Word("TextOtlLineNum", s, ts::OtlLineNum, 1);
    b.Word("TextOtlJoinType", s, ts::OtlJoinType, 0);
    b.Word("TextOtlSyncro", s, ts::OtlSyncro, 0);
    for (int i = 0; i < ts::kRingCount; ++i)
        b.Word(Numbered("TextOtlWidth", i), s, ts::ringWidth(i), 0);
    for (int i = 0; i < ts::kRingCount; ++i)
        b.Int(Numbered("TextOtlColor", i), s, ts::ringColor(i), 0x7A7A7A);
    b.Int("TextOtlVignette", s, ts::OtlVignette, 0);
    b.Word("TextShadow", s, ts::Shadow, 0);
    b.Word("TextShadHorzOffset", s, ts::ShadHorzOffset, 3);
    b.Word("TextShadVertOffset", s, ts::ShadVertOffset, 3);
    b.Int("TextShadFill", s, ts::ShadFill, 1);
    b.Int("TextShadHatch", s, ts::ShadHatch, 0);
    b.Int("TextShadFColor", s, ts::ShadFColor, 0);
    b.Int("TextShadBColor", s, ts::ShadBColor, 0xFFFFFF);
    b.Int("TextShadMColor", s, ts::ShadMColor, 0);
    b.Int("TextShadVignette", s, ts::ShadVignette, 0);
    b.Int("TextShadSyncro", s, ts::ShadSyncro, 0);
    b.Int("TextShadHutiWidth", s, ts::ShadHutiWidth, 1);

    b.Int("BackFillMode", fill.nFillMode, 0);
    b.Int("BackFillHatch", fill.nHatch, 0);
    b.Colour("BackFillFaceColor", fill.crFace, 0xFFFFFF);
    b.Colour("BackFillBackColor", fill.crBack, 0x0080FF);
    GRADPARAM &g = fill.grad;
    b.Int("BackGradShape", g.nShape, 0);
    b.Int("BackGradDibSize", g.nBitmapSize, 512);
    b.Real("BackGradAngle", g.dAngle, "0.0");
    b.Real("BackGradOffsetX", g.ptOffset.x, "0.0");
    b.Real("BackGradOffsetY", g.ptOffset.y, "0.0");
    b.Int("BackGradColorNum", g.nColorCount, 2);
    for (int i = 0; i < kGradMaxStops; ++i)
        b.Int(Numbered("BackGradColorPos", i), g.nPositions[i], i == 1 ? 100 : 0);
    for (int i = 0; i < kGradMaxStops; ++i)
        b.Colour(Numbered("BackGradColorTbl", i), g.crColors[i], i == 0 ? 0xFFFFFF : i == 1 ? 0x0080FF : 0);
    uint16_t *ex[5] = {&g.wFlags, &g.wParam1, &g.wParam2, &g.wReserved1, &g.wReserved2};
    for (int i = 0; i < 5; ++i)
        b.Word(Numbered("BackGradExParam", i), *ex[i], 0);
}
