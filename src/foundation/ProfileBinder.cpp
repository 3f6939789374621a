/*
 * Moves settings between memory and one profile section, each call serving both directions: the
 * store flag decides whether a value is written or replaced by what the profile holds. Colours and
 * 16-bit words pass through Int as 32-bit integers, while reals travel as text. The profile is
 * held by reference and must outlive the binder.
 */
#include "foundation/ProfileBinder.h"

#include "platform/Profile.h"

#include <charconv>
#include <cmath>

ProfileBinder::ProfileBinder(Profile &profile, std::string section, bool store)
    : m_profile(profile), m_section(std::move(section)), m_store(store)
{
}

void ProfileBinder::Int(const std::string &name, int32_t &v, int32_t def)
{
    if (m_store)
        m_profile.WriteProfileInt(m_section, name, v);
    else
        v = m_profile.GetProfileInt(m_section, name, def);
}

void ProfileBinder::Colour(const std::string &name, COLORREF &v, COLORREF def)
{
    int32_t i = int32_t(v);
    Int(name, i, int32_t(def));
    v = COLORREF(i);
}

void ProfileBinder::Word(const std::string &name, uint16_t &v, uint16_t def)
{
    int32_t i = v;
    Int(name, i, def);
    // Keeps the low 16 bits, so a stored 65537 loads as 1 and the range test sees the cut value.
    v = uint16_t(i);
    if (m_store)
        return;
    if (const auto range = m_profile.Range(m_section, name)) {
        // A signed word is judged by its signed reading: 0xFFFF counts as -1, not 65535. Outside
        // the range v takes def, not the nearest limit.
        const double read = range->kind == ProfileRange::SignedWord ? double(int16_t(v)) : double(v);
        if ((range->kind == ProfileRange::Word || range->kind == ProfileRange::SignedWord) && !range->Holds(read))
            v = def;
    }
}

void ProfileBinder::Real(const std::string &name, double &v, const char *def)
{
    if (m_store) {
        char buf[64];
        auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, 6);
        // A finite value too long for the buffer, such as 1e60 with its 61 digits before the
        // point, is stored as zero, like a NaN.
        m_profile.WriteProfileString(m_section, name,
                                     ec == std::errc() ? std::string(buf, end) : std::string("0.000000"));
    } else {
        v = LeadingNumber(m_profile.GetProfileString(m_section, name, def));
        if (const auto range = m_profile.Range(m_section, name);
            range && range->kind == ProfileRange::Real && !range->Holds(v))
            v = LeadingNumber(def);
    }
}

void ProfileBinder::Face(const std::string &name, std::string &v, const char *def)
{
    if (m_store)
        m_profile.WriteProfileString(m_section, name, v);
    else
        v = m_profile.GetProfileString(m_section, name, def);
}

double ProfileBinder::LeadingNumber(const std::string &s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over here: " +80.5 mm"
    // gives 80.5.
    if (i < s.size() && s[i] == '+')
        ++i;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    (void)end;
    return ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

void BindFillParam(ProfileBinder &b, const std::string &prefix, FILLPARAM &fill, COLORREF faceDefault)
{
    constexpr COLORREF kWhite = 0xFFFFFF, kOrange = 0x0080FF;
    b.Int(prefix + "FillMode", fill.nFillMode, 0);
    b.Int(prefix + "FillHatch", fill.nHatch, 0);
    b.Colour(prefix + "FillFaceColor", fill.crFace, faceDefault);
    b.Colour(prefix + "FillBackColor", fill.crBack, kOrange);
    GRADPARAM &g = fill.grad;
    b.Int(prefix + "GradShape", g.nShape, 0);
    b.Int(prefix + "GradDibSize", g.nBitmapSize, 512);
    b.Real(prefix + "GradAngle", g.dAngle, "0.0");
    b.Real(prefix + "GradOffsetX", g.ptOffset.x, "0.0");
    b.Real(prefix + "GradOffsetY", g.ptOffset.y, "0.0");
    b.Int(prefix + "GradColorNum", g.nColorCount, 2);
    // With the default count of 2, the stops sit at 0 and 100 and run from white to orange.
    for (int i = 0; i < kGradMaxStops; ++i)
        b.Int(ProfileBinder::Numbered(prefix + "GradColorPos", i), g.nPositions[i], i == 1 ? 100 : 0);
    for (int i = 0; i < kGradMaxStops; ++i)
        b.Colour(ProfileBinder::Numbered(prefix + "GradColorTbl", i), g.crColors[i],
                 i == 0 ? kWhite : i == 1 ? kOrange : 0);
    // The position in this array is the number in the stored name, so reordering it would load
    // saved values into other fields.
    uint16_t *ex[5] = {&g.wFlags, &g.wParam1, &g.wParam2, &g.wReserved1, &g.wReserved2};
    for (int i = 0; i < 5; ++i)
        b.Word(ProfileBinder::Numbered(prefix + "GradExParam", i), *ex[i], 0);
}
