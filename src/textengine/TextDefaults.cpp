/*
 * Ties the text defaults to profile entries, with one list of binder calls serving both
 * directions: the store flag given to the binder decides whether a call reads or writes. The Int,
 * Word and Real calls name an entry, a record, a byte offset in it and a default, so an offset
 * must match the record's layout and the call the field's width. LoadSaveTextDefaults works on
 * "Settings", then hands the style and the fill to LoadSaveTextStyle, which opens its own binder
 * on the section it is given.
 */
#include "textengine/TextDefaults.h"

#include "foundation/ProfileBinder.h"
#include "platform/Profile.h"

namespace {

using Binder = ProfileBinder;

std::string Numbered(const std::string &name, int i)
{
    return ProfileBinder::Numbered(name, i);
}

// The prefix keeps two gradations apart within one section: "Text" gives "TextGradation",
// "TextKage" gives "TextKageGradation".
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
    // The defaults 0 and 100 put the two default colours at the ends. Eight 4-byte positions from
    // 48 end at 80, where the colours begin.
    for (int i = 0; i < 8; ++i)
        b.Int(Numbered(prefix + "GradColorPos", i), g, 48 + 4 * size_t(i), i == 1 ? 100 : 0);
    for (int i = 0; i < 8; ++i)
        b.Int(Numbered(prefix + "GradColorTbl", i), g, 80 + 4 * size_t(i),
              i == 0 ? 0x00FFFF : i == 1 ? 0x0080FF : 0);
    // Five words from 32 end at 42; the colour count follows at 44, on a 4-byte boundary.
    for (int i = 0; i < 5; ++i)
        b.Word(Numbered(prefix + "GradExParam", i), g, 32 + 2 * size_t(i), 0);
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
    // The first two gradation colours repeat crFace and crBack; the other gradation fields keep
    // what GRADPARAM starts with.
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
    // The two spacings are 16-bit fields at 12 and 14. Bound as Int, the first would run over the
    // second.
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
    // A face is bound through a local string, not an offset: storing sends the style's current
    // face out, reading puts the string back with SetJpnFace.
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
    // This has to stay a Word: an Int would also cover the two bytes behind it, which are cleared
    // above on reading.
    b.Word("TextDecoJpn", s, ts::DecoJpn, 0);
    b.Word("TextDecoEng", s, ts::DecoEng, 0);
    b.Int("TextItalicStyle", s, ts::ItalicStyle, 0);
    b.Real("TextItalicAngle", s, ts::ItalicAngle, "14.0");
    // A profile can hold any number, so the angle is bounded after it is read and before anything
    // uses it. Storing writes the angle as the style has it.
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
    // Shadow offsets are percentages of the character height: 3 on a height of 50 moves the shadow
    // by 1.5.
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

    BindFillParam(b, "Back", fill);
}
