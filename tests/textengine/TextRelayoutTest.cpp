// A page's property change reaches the text of its selected parts with no
// view at hand: the application's measuring device lays the text out again.

#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextEngineTest.h"

namespace {

// A text-bearing part as the text kinds will be: a size change re-lays out
// its text on whatever device it is handed.
class TextPart : public CLbParts, public CTextEngine
{
public:
    bool RelayoutProperty(Dc *, unsigned, const void *data, int *) override
    {
        int result = 0;
        const auto size = *static_cast<const uint32_t *>(data);
        return ApplyStyleAttribute(nullptr, {{2, size}}, result, false, true, false);
    }
};

class MeasuringServices : public AppServices
{
public:
    FontTextMetrics fonts;
    TextMetricsProvider *GetTextMetrics() override { return &fonts; }
};

} // namespace

TEST(TextRelayout, LineBreaksFollowASizeChangeWithoutAView)
{
    MeasuringServices services;
    AppServices *previous = AppServices::Install(&services);
    {
        CLbPage page;
        auto *part = new TextPart;
        part->m_layout.SetColumnSpacing(0);
        part->SetTextFrame({0, 0, 1000, 100});
        SetText(*part, &services.fonts, Sjis("あいうえおかきくけこ"), UnitStyle(20));
        ASSERT_EQ(part->Buff()->nLines, 1);
        part->PackEditBuffer();
        page.AddPart(part);
        page.Select(part, 0);

        const uint32_t size = 300; // 10 characters of about 300 in 1000
        EXPECT_TRUE(page.RelayoutSelectedText(nullptr, 0, &size, nullptr, nullptr));
        ASSERT_EQ(part->UnpackEditBuffer(), 1);
        EXPECT_EQ(part->Buff()->nLines, 4);
        EXPECT_GE(part->GetTextFrame().bottom, 4 * 300 - 1);
    }
    AppServices::Install(previous);
}
