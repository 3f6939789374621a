// The sheet's previews: which sample they draw, how they fit it, and when
// they stay blank.
#include "platform/Codepage.h"
#include "platform/Profile.h"
#include "props_text/FontPreviewWnd.h"
#include "textparts/PrevTextParts.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

struct Preview : ::testing::Test {
    Profile profile;
    void SetUp() override { Profile::setApp(&profile); }
    void TearDown() override { Profile::setApp(nullptr); }

    // Pixels inside the frame that are not white.
    static int Inked(const QImage &image)
    {
        int n = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
};

} // namespace

TEST_F(Preview, SamplesComeFromTheSettingsWithTheirDefaults)
{
    profile.WriteProfileString("SampleText", "TextEng", "");
    profile.WriteProfileString("SampleText", "TextJpn", "Own");
    CFontPreviewWnd preview;
    EXPECT_EQ(preview.m_strWesternSample, "ABCabc123");
    EXPECT_EQ(preview.m_strJapaneseSample, "Own");

    Profile::setApp(nullptr);
    Profile other;
    Profile::setApp(&other);
    CFontPreviewWnd defaults;
    EXPECT_EQ(defaults.m_strJapaneseSample, codepage::fromUtf8("漢字かなカナ").value_or(""));
    EXPECT_EQ(defaults.m_strJapaneseSample.size(), 12u);
}

TEST_F(Preview, FittingFindsTheLargestSizeThatFits)
{
    CFontPreviewWnd preview;
    const std::string text = "ABCabc123";
    const int size = preview.FitToWidth(text, 100, 180);
    EXPECT_LE(preview.Part().GetTextFrame().Width(), 180);
    EXPECT_GT(size, 11);
    // From far below or far above, the same size.
    EXPECT_EQ(preview.FitToWidth(text, 11, 180), size);
    EXPECT_EQ(preview.FitToWidth(text, 2000, 180), size);

    // A sample far too long for the box stops at 1.1 pt and may overflow.
    const std::string longText(400, 'W');
    EXPECT_EQ(preview.FitToWidth(longText, 100, 50), 11);
    EXPECT_GT(preview.Part().GetTextFrame().Width(), 50);
}

TEST_F(Preview, NothingIsDrawnForAnUndecidedCutOrAnInvalidStyle)
{
    CFontPreviewWnd preview;
    EXPECT_GT(Inked(preview.Render(QSize(220, 175))), 0);
    preview.m_nCut = 2;
    EXPECT_EQ(Inked(preview.Render(QSize(220, 175))), 0);
    preview.m_nCut = 0;
    preview.m_bValid = 0;
    EXPECT_EQ(Inked(preview.Render(QSize(220, 175))), 0);
}
