// The text defaults in the user's settings: built-in values on a first start,
// every field back after a round trip, and the stored forms of the values.

#include "platform/Profile.h"
#include "textengine/TextDefaults.h"

#include <gtest/gtest.h>

TEST(TextDefaults, AnEmptyProfileGivesTheBuiltInDefaults)
{
    Profile profile;
    TextDefaults d;
    // Start from records that differ everywhere the profile has a value.
    d.style.SetSize(1);
    d.style.SetJpnFace("x");
    d.layout.SetDirection(0);
    d.gradation.set<int32_t>(44, 7);
    d.backFill.grad.nBitmapSize = 1;
    LoadSaveTextDefaults(profile, d, false);
    EXPECT_EQ(d.style, DefaultTextStyle());
    EXPECT_EQ(d.layout, DefaultTextLayout());
    EXPECT_EQ(d.gradation, DefaultTextGrad());
    EXPECT_EQ(d.shadowGradation, DefaultTextGrad());
    EXPECT_EQ(d.backFill.grad.nBitmapSize, 512);
    EXPECT_EQ(d.backFill.crBack, 0x0080FFu);
}

TEST(TextDefaults, EveryValueSurvivesARestart)
{
    Profile profile;
    TextDefaults d;
    d.style.SetJpnFace("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"); // ＭＳ ゴシック
    d.style.SetSize(205);
    d.style.set<double>(ts::ItalicAngle, 20.5);
    d.style.set<uint16_t>(ts::OtlSyncro, 1);
    d.style.set<uint32_t>(ts::ringColor(9), 0x123456);
    d.style.set<int16_t>(ts::ShadHorzOffset, -4);
    d.layout.SetAlign(3);
    d.layout.SetColumnSpacing(-50);
    d.layout.SetAutoFit(2);
    d.gradation.set<uint16_t>(0, 1);
    d.gradation.set<double>(8, 45.25);
    d.shadowGradation.set<uint32_t>(80 + 4 * 7, 0xABCDEF);
    d.shadowGradation.set<uint16_t>(32 + 2 * 4, 9);
    d.backFill.nFillMode = 3;
    d.backFill.grad.ptOffset = {12.5, -3};
    d.backFill.grad.wParam2 = 77;
    LoadSaveTextDefaults(profile, d, true);

    // The stored forms: reals as text with six decimals, names as given.
    EXPECT_EQ(profile.GetProfileString("TextStyle", "TextItalicAngle"), "20.500000");
    EXPECT_EQ(profile.GetProfileString("Settings", "TextGradAngle"), "45.250000");
    EXPECT_EQ(profile.GetProfileInt("TextStyle", "TextFontSize", 0), 205);
    EXPECT_EQ(profile.GetProfileInt("Settings", "TextKageGradColorTbl7", 0), 0xABCDEF);
    EXPECT_EQ(profile.GetProfileInt("Settings", "TextFontSizeType", 0), 2);

    TextDefaults back;
    LoadSaveTextDefaults(profile, back, false);
    EXPECT_EQ(back.style, d.style);
    EXPECT_EQ(back.layout, d.layout);
    EXPECT_EQ(back.gradation, d.gradation);
    EXPECT_EQ(back.shadowGradation, d.shadowGradation);
    EXPECT_EQ(back.backFill.nFillMode, 3);
    EXPECT_EQ(back.backFill.grad.ptOffset, CPointD(12.5, -3));
    EXPECT_EQ(back.backFill.grad.wParam2, 77);
}

TEST(TextDefaults, ValuesWrittenByHandAreReadLikeTheirFields)
{
    Profile profile;
    profile.WriteProfileInt("TextStyle", "TextFontSize", 0x10096); // a 16-bit field keeps 0x96
    profile.WriteProfileString("TextStyle", "TextItalicAngle", " 12.5deg");
    profile.WriteProfileString("Settings", "TextGradAngle", "nonsense");
    profile.WriteProfileString("Settings", "textalign", "2"); // names match without regard to case
    TextDefaults d;
    LoadSaveTextDefaults(profile, d, false);
    EXPECT_EQ(d.style.Size(), 0x96);
    EXPECT_DOUBLE_EQ(d.style.get<double>(ts::ItalicAngle), 12.5);
    EXPECT_DOUBLE_EQ(d.gradation.Angle(), 0.0);
    EXPECT_EQ(d.layout.Align(), 2);

    // A slant steeper than 45 degrees comes back at 45.
    profile.WriteProfileString("TextStyle", "TextItalicAngle", "90");
    LoadSaveTextDefaults(profile, d, false);
    EXPECT_DOUBLE_EQ(d.style.get<double>(ts::ItalicAngle), 45.0);
}
