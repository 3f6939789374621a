// Gathering the attributes of selected text parts into one set, and applying
// the marked ones back.
#include "TextPartTestSupport.h"

#include "parts/LbPage.h"
#include "textparts/TextAttrSet.h"

#include <gtest/gtest.h>

namespace {

// Starts from the default style and overrides three fields, so two styles made here differ only in
// the arguments passed. A condensed value of 100 is the normal width, and 80 is condensed.
TEXTSTYLE Style(uint16_t size, int shape = 0, uint16_t condensed = 100)
{
    TEXTSTYLE s = DefaultTextStyle();
    s.SetSize(size);
    s.SetShape(shape);
    s.SetTyoutai(condensed);
    return s;
}

// Page ownership of the parts, selection and the gathering context.
struct Transfer : ::testing::Test {
    CLbPage page;
    TEXTATTRSET set;
    // Used in both directions: gathering writes the common values into these records, and applying
    // reads the new values from them.
    TextAttrRecords records{DefaultTextStyle(), DefaultTextLayout(), DefaultTextGrad(), DefaultTextGrad()};
    TextAttrContext context;

    void SetUp() override
    {
        // The context only points at the fixture's page and set. A test that applies a different
        // set redirects context.set to a local one, which has to outlive the call.
        context.page = &page;
        context.set = &set;
    }

    CLbTextParts *Add(const TEXTSTYLE &style, const char *text = "ABC", bool select = true)
    {
        auto p = std::make_unique<CLbTextParts>();
        p->m_layout = DefaultTextLayout();
        p->m_layout.SetDirection(1);
        p->SetTextFrame(CRectD(0, 0, 500, 100));
        p->m_insertStyle = style;
        p->ReplaceText(text);
        // The page takes ownership in AddPart, so the returned pointer is borrowed and stays good
        // only while the page holds the part.
        CLbTextParts *raw = p.release();
        page.AddPart(raw);
        if (select)
            page.Select(raw, 0);
        return raw;
    }

    static TEXTSTYLE First(CLbTextParts *p) { return p->FirstCharStyle(); }

    // The marked ids of a gathered set, packed as the sheet hands them back.
    TEXTATTRSET ApplyForm() const
    {
        TEXTATTRSET out;
        InitTextAttributeSetNone(out);
        // Unmarked slots hold negative ids and are skipped, and Add fills from the front, so slots
        // 1, -1, 3 become 1, 3 followed by -1.
        for (int id : set.ids)
            if (id >= 0)
                out.Add(id);
        return out;
    }
};

} // namespace

TEST(TextAttrSet, FormsAndMarks)
{
    TEXTATTRSET s;
    InitTextAttributeSetAll(s);
    EXPECT_EQ(CountTextAttributeIds(), 82);
    EXPECT_EQ(s.count, 82);
    // The slots follow a fixed order that is not numeric: 12 comes first although smaller ids such
    // as 2 are also in the set.
    EXPECT_EQ(s.ids[0], 12);
    EXPECT_EQ(s.ids[81], 601);
    EXPECT_TRUE(s.Has(107));
    s.Unmark(107);
    EXPECT_FALSE(s.Has(107));

    InitTextAttributeSetNone(s);
    EXPECT_FALSE(s.Has(1));
    s.Add(2);
    // Adding an id twice takes one slot, so 106 lands in slot 1 and slot 2 still holds -1.
    s.Add(2);
    s.Add(106);
    EXPECT_EQ(s.ids[0], 2);
    EXPECT_EQ(s.ids[1], 106);
    EXPECT_EQ(s.ids[2], -1);
}

TEST_F(Transfer, GatheringMarksOnlyWhatEveryPartAgreesOn)
{
    struct Case {
        const char *what;
        TEXTSTYLE a, b;
        std::vector<int> unmarked, marked;
        int condensedSeen;
    };
    const Case cases[] = {
        {"two sizes", Style(100), Style(120), {2}, {1, 3, 15, 7, 102}, 0},
        {"condensed and normal", Style(100, 1, 80), Style(100), {3}, {2, 4}, 1},
        {"equal parts", Style(100, 1, 80), Style(100, 1, 80), {}, {2, 3, 4}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one page. Without emptying the selection the second case would gather
        // four parts instead of two.
        while (!page.GetSelection().empty())
            page.Deselect(page.GetSelection().front());
        Add(c.a);
        Add(c.b);
        // Each gathering starts again from a fully marked set: the first case unmarks id 2, and
        // the second finds it marked.
        EXPECT_EQ(GatherTextAttributesOfSelection(context, records), 2);
        EXPECT_EQ(context.severalParts, 1);
        for (int id : c.unmarked)
            EXPECT_FALSE(set.Has(id)) << id;
        for (int id : c.marked)
            EXPECT_TRUE(set.Has(id)) << id;
        EXPECT_EQ(set.extra[TEXTATTRSET::CondensedSeen], c.condensedSeen);
        if (c.condensedSeen) {
            // The condensed value is kept even when the parts disagree. In the second case id 3 is
            // unmarked, yet the record holds the 80 of the first part, not the 100 of the second.
            EXPECT_EQ(records.style.Tyoutai(), 80);
        }
    }
}

TEST_F(Transfer, APartMixingTwoFacesUnmarksTheFaceAlone)
{
    CLbTextParts *p = Add(Style(100), "AB");
    p->UnpackEditBuffer();
    bool sizeChanged = false;
    int rc = 0;
    // The range 0 to 1 covers only the first of the two letters, which leaves two faces within one
    // part. Range edits work on the unpacked buffer, hence the unpacking before and packing after.
    p->ApplyAttributesToRange({TEXTATTR{1, Sjis("ＭＳ ゴシック")}}, 0, 1, sizeChanged, rc);
    p->PackEditBuffer();

    EXPECT_EQ(GatherTextAttributesOfSelection(context, records), 1);
    EXPECT_EQ(context.severalParts, 0);
    EXPECT_FALSE(set.Has(1));
    EXPECT_TRUE(set.Has(2));
}

TEST_F(Transfer, LockedAndNonTextPartsAreNeitherGatheredNorChanged)
{
    CLbTextParts *locked = Add(Style(300));
    locked->SetLocked(1);
    EXPECT_EQ(GatherTextAttributesOfSelection(context, records), 0);
    // Nothing gathered: every id stays marked and no value was stored.
    EXPECT_TRUE(set.Has(2));
    for (int i = 0; i < 82; ++i)
        EXPECT_EQ(set.same[size_t(i)], 0);

    CLbTextParts *open = Add(Style(100));
    TEXTATTRSET apply;
    InitTextAttributeSetNone(apply);
    apply.Add(2);
    records.style.SetSize(240);
    context.set = &apply;
    // Both parts are selected, but the result counts only the unlocked one.
    EXPECT_EQ(ApplyTextAttributesToSelection(context, records), 1);
    EXPECT_EQ(First(open).Size(), 240);
    EXPECT_EQ(First(locked).Size(), 300);
}

TEST_F(Transfer, ApplyingAGatheredSetKeepsWhatThePartsDisagreedOn)
{
    CLbTextParts *a = Add(Style(100));
    CLbTextParts *b = Add(Style(120));
    GatherTextAttributesOfSelection(context, records);
    TEXTATTRSET apply = ApplyForm();
    // Set after gathering, which would otherwise overwrite it. Id 2 is unmarked because 100 and
    // 120 differ, so the size in the record reaches neither part.
    records.style.SetJpnFace(Sjis("ＭＳ ゴシック"));
    context.set = &apply;
    ApplyTextAttributesToSelection(context, records);
    EXPECT_EQ(First(a).Size(), 100);
    EXPECT_EQ(First(b).Size(), 120);
    EXPECT_EQ(First(a).JpnFace(), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(First(b).JpnFace(), Sjis("ＭＳ ゴシック"));
}

TEST_F(Transfer, AFailedFitKeepsTheLayoutAndAppliesTheRest)
{
    // No text: there is nothing to fit.
    CLbTextParts *p = Add(Style(100), "");
    const TEXTLAYOUT before = p->m_layout;
    TEXTATTRSET apply;
    InitTextAttributeSetNone(apply);
    apply.Add(106);
    apply.Add(9);
    records.layout.SetAutoFit(1);
    records.style.set<uint16_t>(ts::Deco, 4);
    context.set = &apply;
    ApplyTextAttributesToPart(*p, context, records);
    EXPECT_EQ(p->m_layout.AutoFit(), 1) << "the size type is still set";
    TEXTLAYOUT expected = before;
    expected.SetAutoFit(1);
    // Comparing whole layouts shows that the failed fit changed nothing but the size type.
    EXPECT_EQ(p->m_layout, expected);
    EXPECT_EQ(p->m_insertStyle.get<uint16_t>(ts::Deco) & 4, 4);
}

TEST_F(Transfer, AFittedSizeTypeSetsTheSizeAndWidthOfThePart)
{
    CLbTextParts *p = Add(Style(100), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    TEXTATTRSET apply;
    InitTextAttributeSetNone(apply);
    apply.Add(106);
    records.layout.SetAutoFit(1);
    context.set = &apply;
    ApplyTextAttributesToPart(*p, context, records);
    EXPECT_EQ(p->m_layout.AutoFit(), 1);
    // The shared set is left as it was; the part's own fit added its ids.
    EXPECT_FALSE(apply.Has(2));
    int ratio = 100, size = 0;
    p->UnpackEditBuffer();
    // The expected size is calculated from the part itself, so the test does not depend on the
    // metrics of the installed fonts.
    ASSERT_TRUE(p->CalcAutoFitSize(nullptr, ratio, size));
    p->PackEditBuffer();
    EXPECT_EQ(First(p).Size(), size);
}
