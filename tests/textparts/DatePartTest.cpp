#include "TextPartTestSupport.h"

#include "parts/AppServices.h"
#include "platform/DcRaster.h"
#include "textparts/LbDateParts.h"

#include <gtest/gtest.h>

namespace {

// The application's clock, set by the test.
struct Clock : AppServices {
    std::tm now{};
    AppServices *previous = nullptr;
    Clock() { previous = AppServices::Install(this); }
    ~Clock() override { AppServices::Install(previous); }
    void Set(int y, int m, int d, int hh = 0, int mm = 0)
    {
        now = CDateEdit::Make(y, m, d, hh, mm);
    }
    std::tm LocalNow() override { return now; }
};

DATEPARAM Record(int format, int y, int m, int d, int hh = 0, int mm = 0, int update = 0)
{
    DATEPARAM r;
    r.Set(DATEPARAM::Format, format);
    r.Set(DATEPARAM::Year, y - 1900);
    r.Set(DATEPARAM::Month, m);
    r.Set(DATEPARAM::Day, d);
    r.Set(DATEPARAM::Hour, hh);
    r.Set(DATEPARAM::Minute, mm);
    r.Set(DATEPARAM::Update, update);
    return r;
}

std::unique_ptr<CLbDateParts> DatePart(const DATEPARAM &r)
{
    auto p = std::make_unique<CLbDateParts>();
    p->SetTextFrame({100, 100, 400, 200});
    p->ApplySettings(r, nullptr, DefaultTextStyle(), DefaultTextLayout(), DefaultTextGrad(), DefaultTextGrad());
    return p;
}

TEST(DatePart, Offsets)
{
    struct Case {
        int y, m, d, hh, mm;
        int kind, amount, minutes;
        const char *text; // format 9
    } cases[] = {
        {2024, 1, 31, 0, 0, 2, 1, 0, "2024年2月29日 0時00分"},   {2023, 11, 30, 0, 0, 2, 3, 0, "2024年2月29日 0時00分"},
        {2024, 2, 29, 0, 0, 1, 1, 0, "2025年2月28日 0時00分"},   {2024, 3, 5, 23, 50, 4, 25, 30, "2024年3月7日 1時20分"},
        {2023, 12, 31, 12, 0, 3, 1, 0, "2024年1月1日 12時00分"}, {2024, 3, 5, 9, 0, 3, 999, 0, "2026年11月29日 9時00分"},
    };
    for (const Case &c : cases) {
        DATEPARAM r = Record(9, c.y, c.m, c.d, c.hh, c.mm);
        r.Set(DATEPARAM::OffsetKind, c.kind);
        const DATEPARAM::Field f = c.kind == 1   ? DATEPARAM::AddYears
                                   : c.kind == 2 ? DATEPARAM::AddMonths
                                   : c.kind == 3 ? DATEPARAM::AddDays
                                                 : DATEPARAM::AddHours;
        r.Set(f, c.amount);
        r.Set(DATEPARAM::AddMinutes, c.minutes);
        CLbDateParts p;
        EXPECT_EQ(Utf8(p.BuildText(r)), c.text) << c.y << "-" << c.m << "-" << c.d << " kind " << c.kind;
    }
}

TEST(DatePart, ShowsItsDateAndSizesToIt)
{
    Clock clock;
    clock.Set(2030, 1, 1);
    auto p = DatePart(Record(2, 2024, 3, 5));
    EXPECT_EQ(Utf8(p->GetText()), "令和6年3月5日");
    const CRectD f = p->GetTextFrame();
    EXPECT_EQ(f.left, 100);
    EXPECT_EQ(f.top, 100);
    EXPECT_NE(f.Width(), 300);
    p->StoreBoxSize();
    p->AddPoint({500, 600}); // placed by a click
    p->FitToContent(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(p->GetTextFrame().Width(), f.Width());
    EXPECT_DOUBLE_EQ(p->GetTextFrame().left, 500);
}

// Update modes on load, save and print.
TEST(DatePart, UpdateModes)
{
    Clock clock;
    clock.Set(2024, 3, 5, 14, 7);
    struct Case {
        int update;
        const char *afterLoad; // when read on 2030-06-01
    } cases[] = {{0, "2000/1/2"}, {1, "2030/6/1"}, {2, "2024/3/5"}, {3, "2000/1/2"}};
    for (const Case &c : cases) {
        clock.Set(2024, 3, 5, 14, 7);
        auto p = DatePart(Record(11, 2000, 1, 2, 0, 0, c.update));
        const QByteArray bytes = StoreObject(*p);
        // Saving never changes the part in memory.
        EXPECT_EQ(p->m_date[DATEPARAM::Year], 100) << c.update;
        EXPECT_EQ(Utf8(p->GetText()), "2000/1/2") << c.update;
        clock.Set(2030, 6, 1);
        auto q = LoadObject<CLbDateParts>(bytes);
        ASSERT_TRUE(q);
        EXPECT_EQ(Utf8(q->GetText()), c.afterLoad) << c.update;
    }
}

// Mode 3 shows the stored date on screen and the moment of printing on
// paper, and is as before afterwards.
struct SpyDate : CLbDateParts {
    std::string drawn;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override
    {
        drawn = Utf8(GetText());
        CLbDateParts::DrawDirect(dc, options);
    }
};

TEST(DatePart, PrintingShowsTheMomentOfPrinting)
{
    Clock clock;
    clock.Set(2030, 6, 1);
    SpyDate p;
    p.SetTextFrame({0, 0, 300, 100});
    p.ApplySettings(Record(11, 2000, 1, 2, 0, 0, 3), nullptr, DefaultTextStyle(), DefaultTextLayout(),
                    DefaultTextGrad(), DefaultTextGrad());
    const std::vector<CPointD> points(p.PointArray(), p.PointArray() + p.GetPointCount());
    RasterDc screen(200, 100);
    p.Draw(&screen, nullptr);
    EXPECT_EQ(p.drawn, "2000/1/2");
    RasterDc paper(200, 100);
    paper.SetPrinting(true);
    p.Draw(&paper, nullptr);
    EXPECT_EQ(p.drawn, "2030/6/1");
    EXPECT_EQ(Utf8(p.GetText()), "2000/1/2");
    EXPECT_EQ(p.m_date[DATEPARAM::Year], 100);
    ASSERT_EQ(p.GetPointCount(), points.size());
    EXPECT_TRUE(p.PointArray()[1] == points[1]);

    // A hidden part draws nothing on screen.
    p.drawn.clear();
    p.SetVisible(0);
    p.Draw(&screen, nullptr);
    EXPECT_EQ(p.drawn, "");
}

// The older 28-byte record, and stored values no date page writes.
TEST(DatePart, OlderAndDamagedRecords)
{
    Clock clock;
    clock.Set(2024, 3, 5);
    const QByteArray old = OldForm("CLbDateParts", [](Archive &ar) {
        WriteOldText(ar, 0xA00, DefaultTextStyle());
        const DATEPARAM r = Record(2, 2001, 2, 3, 0, 0, 5);
        ar.Write(r.data(), 28);
    });
    auto p = LoadObject<CLbDateParts>(old, 0xA00);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_date[DATEPARAM::Update], 0);
    EXPECT_EQ(p->m_date[DATEPARAM::OffsetKind], 0);
    EXPECT_EQ(p->GetText(), "AB"); // mode 0 keeps the stored text

    auto fresh = DatePart(Record(2, 2001, 2, 3, 0, 0, 1));
    QByteArray bytes = StoreObject(*fresh);
    // The record is the last 52 bytes: a format far past the table, a huge
    // offset.
    DATEPARAM bad = Record(9999, 2001, 2, 3, 0, 0, 1);
    bad.Set(DATEPARAM::OffsetKind, 1);
    bad.Set(DATEPARAM::AddYears, 2000000000);
    bytes.replace(bytes.size() - 52, 52, QByteArray(reinterpret_cast<const char *>(bad.data()), 52));
    auto q = LoadObject<CLbDateParts>(bytes);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_date[DATEPARAM::Format], 0);
    EXPECT_EQ(q->m_date[DATEPARAM::AddYears], 20);
    EXPECT_EQ(Utf8(q->GetText()), "3月5日");
}

// A date laid out anew when it is read or printed can come out longer than
// a stored text may be (here with a huge spacing between characters and a
// long format): read, the part is refused like a damaged text; printed, it
// keeps the text it had, which can still be edited.
TEST(DatePart, ATextLaidOutPastTheLimitsIsRefusedOnReadAndKeptOnPaper)
{
    Clock clock;
    clock.Set(2024, 3, 5);
    TEXTSTYLE wide = DefaultTextStyle();
    wide.set<int32_t>(ts::FontSizeUnit, 2);
    wide.set<uint16_t>(ts::FontSize, 400);
    TEXTLAYOUT spaced = DefaultTextLayout();
    spaced.SetColumnSpacing(32767);
    const DATEPARAM shortDate = Record(11, 2000, 1, 2, 0, 0, 0);
    CLbDateParts stored;
    stored.SetTextFrame({100, 100, 400, 200});
    stored.ApplySettings(shortDate, nullptr, wide, spaced, DefaultTextGrad(), DefaultTextGrad());
    stored.SetTextFrame({100, 100, 400, 200});
    ASSERT_EQ(Utf8(stored.GetText()), "2000/1/2");
    ASSERT_EQ(CheckTextBlock(stored.TextBlock().data(), stored.TextBlock().size()), TextBlockError::None);
    QByteArray bytes = StoreObject(stored);
    ASSERT_TRUE(LoadObject<CLbDateParts>(bytes));

    // The same part, its record asking for the long form on opening.
    const DATEPARAM longDate = Record(9, 2000, 1, 2, 0, 0, 1);
    bytes.replace(bytes.size() - 52, 52, QByteArray(reinterpret_cast<const char *>(longDate.data()), 52));
    EXPECT_THROW(LoadObject<CLbDateParts>(bytes), ArchiveException);

    // Printed in the long form, the part keeps its short text and place.
    DATEPARAM onPrint = Record(9, 2000, 1, 2, 0, 0, 3);
    stored.m_date = onPrint;
    const std::vector<CPointD> points(stored.PointArray(), stored.PointArray() + stored.GetPointCount());
    EXPECT_EQ(stored.RebuildText(), 0);
    EXPECT_EQ(CheckTextBlock(stored.TextBlock().data(), stored.TextBlock().size()), TextBlockError::None);
    ASSERT_EQ(stored.GetPointCount(), points.size());
    EXPECT_TRUE(stored.PointArray()[1] == points[1]);
    stored.BeginEdit(nullptr);
    EXPECT_TRUE(stored.IsUnpacked());
    stored.EndEdit();
}

} // namespace
