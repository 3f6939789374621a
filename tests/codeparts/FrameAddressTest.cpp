// Merge frames of address data: postcode digits in their boxes, the name rows,
// and the conversion of address lines.
#include "CodePartsTestSupport.h"
#include "FrameTestHost.h"
#include "codeparts/LbFrameParts.h"
#include "platform/DcRecording.h"

#include <gtest/gtest.h>

namespace {

// A recording context whose device units are layout units.
std::unique_ptr<RecordingDc> Recorder(bool printing = false)
{
    return std::make_unique<RecordingDc>(3000, 3000, 254, printing);
}

std::vector<const DcOp *> TextOps(const RecordingDc &dc)
{
    std::vector<const DcOp *> out;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::Text)
            out.push_back(&op);
    return out;
}

int BoxOutlines(const RecordingDc &dc, COLORREF colour)
{
    int n = 0;
    for (const DcOp &op : dc.ops)
        n += op.kind == DcOp::Polyline && op.pen.color == colour;
    return n;
}

} // namespace

TEST(FrameAddress, PostcodeDigitsGoIntoTheirBoxes)
{
    FrameTestHost host;
    struct Case {
        const char *value;
        const char *digits;
    } cases[] = {{"123-4567", "1234567"}, {"〒123-4567", "1234567"}, {"12345678", "1234567"}, {"", ""},
                  // Typed in full-width digits and hyphens.
                  {"１００－０００５", "1000005"}, {"〒１２３-４５６７", "1234567"}};
    for (const Case &c : cases) {
        host.data[0][0] = Sjis(c.value);
        auto f = Frame(0, {0, 0, 489, 95});
        auto dc = Recorder();
        f->DrawDirect(dc.get(), &host);
        EXPECT_EQ(BoxOutlines(*dc, CLbFrameParts::kDefaultBoxColour), 7) << c.value;
        const auto texts = TextOps(*dc);
        // The column name is drawn last on screen.
        std::string drawn;
        const auto boxes = f->PostcodeBoxRects();
        for (size_t i = 0; i + 1 < texts.size(); ++i) {
            drawn += texts[i]->text.toStdString();
            // The digit's cell starts inside its box.
            EXPECT_GE(texts[i]->points[0].x, boxes[i].left + 5 - 1) << c.value << i;
            EXPECT_LE(texts[i]->points[0].x, boxes[i].right + 5) << c.value << i;
        }
        EXPECT_EQ(drawn, c.digits) << c.value;
    }

    // The print option leaves the boxes off paper; the digits print.
    host.data[0][0] = "123-4567";
    host.postcodeBoxesOff = 1;
    auto f = Frame(0, {0, 0, 489, 95});
    auto paper = Recorder(true);
    f->DrawDirect(paper.get(), &host);
    EXPECT_EQ(BoxOutlines(*paper, CLbFrameParts::kDefaultBoxColour), 0);
    EXPECT_EQ(TextOps(*paper).size(), 7u);
    auto screen = Recorder();
    f->DrawDirect(screen.get(), &host);
    EXPECT_EQ(BoxOutlines(*screen, CLbFrameParts::kDefaultBoxColour), 7);

    // A frame too narrow for boxes shows the value as text.
    // (The first drawing in address data snaps the frame to the boxes.)
    auto narrow = Frame(0, {0, 0, 40, 95});
    auto first = Recorder();
    narrow->DrawDirect(first.get(), &host);
    narrow->SetRectPoints({0, 0}, {40, 95});
    auto dc = Recorder();
    narrow->DrawDirect(dc.get(), &host);
    EXPECT_FALSE(TextOps(*dc).empty());
    EXPECT_EQ(BoxOutlines(*dc, CLbFrameParts::kDefaultBoxColour), 0);
}

TEST(FrameAddress, ResizedPostcodeFrameScalesItsBoxes)
{
    FrameTestHost host;
    auto f = Frame(0, {0, 0, 489, 95});
    auto dc = Recorder();
    f->DrawDirect(dc.get(), &host); // takes the value and the address mode
    f->SetSize(&host, 968, 95, {0, 0});
    const auto &b = f->m_nPostcodeBoxes;
    EXPECT_EQ(b[0], 120); // 60 * 958 / 479, rounded
    EXPECT_EQ(b[1], 140);
    EXPECT_EQ(b[5], 85);
    const CSizeD e = f->PostcodeBoxExtent();
    EXPECT_DOUBLE_EQ(f->PointArray()[1].x - f->PointArray()[0].x, e.cx);
    // Limits: a box measure never passes its bound.
    f->SetSize(&host, 6500, 200, {0, 0});
    EXPECT_LE(f->m_nPostcodeBoxes[0], 500);
    EXPECT_LE(f->m_nPostcodeBoxes[5], 200);
}

TEST(FrameAddress, NameRows)
{
    FrameTestHost host;
    struct Case {
        const char *name;
        int vertical;
        std::vector<int> along; // where each character's cell starts
        int across;
    } cases[] = {
        // Row (2, 2): 100, 370, 720, 990 thousandths of a 1000-unit frame
        // with cells of 160 (80 % of the frame's height).
        {"山田　太郎", 0, {81, 299, 582, 800}, 20},
        // Without the space: row (0, 4).
        {"山田太郎", 0, {81, 318, 556, 794}, 20},
        // Nine characters have no row: even spacing.
        {"あいうえおかきくけ", 0, {0, 109, 219, 328, 437, 546, 655, 765, 874}, 48},
    };
    for (const Case &c : cases) {
        host.data[0][1] = Sjis(c.name);
        auto f = Frame(1, {0, 0, 1000, 200});
        f->m_style.SetVertical(uint16_t(c.vertical));
        auto dc = Recorder(true);
        f->DrawDirect(dc.get(), &host);
        const auto texts = TextOps(*dc);
        ASSERT_EQ(texts.size(), c.along.size()) << c.name;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_NEAR(texts[i]->points[0].x, c.along[i], 1) << c.name << " " << i;
            EXPECT_NEAR(texts[i]->points[0].y, c.across, 1) << c.name << " " << i;
        }
    }
    // A vertical name runs down a column centred across the frame.
    host.data[0][1] = Sjis("山田　太郎");
    auto f = Frame(1, {0, 0, 200, 1000});
    f->m_style.SetVertical(1);
    auto dc = Recorder(true);
    f->DrawDirect(dc.get(), &host);
    const auto texts = TextOps(*dc);
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_GT(texts[i]->points[0].y, texts[i - 1]->points[0].y);
    EXPECT_NEAR(texts[0]->points[0].x, 200 - 20, 1);
}

TEST(FrameAddress, AddressLineConversion)
{
    struct Case {
        const char *value;
        int vertical, kanji, keepHorizontal, hyphen;
        std::vector<const char *> lines;
    } cases[] = {
        {"東京都千代田区丸の内1-2-3", 0, 0, 0, 0, {"東京都千代田区丸の内１‐２‐３"}},
        {"東京都千代田区丸の内1-2-3", 1, 1, 0, 1, {"東京都千代田区丸の内一の二の三"}},
        {"東京都千代田区丸の内1-2-3", 1, 1, 0, 0, {"東京都千代田区丸の内一‐二‐三"}},
        {"東京都千代田区丸の内1-2-3", 0, 1, 1, 0, {"東京都千代田区丸の内１‐２‐３"}},
        {"東京都千代田区丸の内1-2-3", 0, 1, 0, 0, {"東京都千代田区丸の内一‐二‐三"}},
        {"本町12-34", 1, 0, 0, 0, {"本町12‐34"}},
        // A long-vowel mark is a dash between numerals, a sound in a word.
        {"東京都港区1ー2-3メゾン・ド・ルーブル", 1, 1, 0, 1, {"東京都港区一の二の三メゾン・ド・ルーブル"}},
        {"本町1-2\r\nABCビル101", 1, 0, 0, 0, {"本町1‐2", "ＡＢＣビル101"}},
        {"\r\n  本町３丁目\r\n", 0, 0, 0, 0, {"本町３丁目"}},
        {"", 0, 0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        CLbFrameParts f;
        f.m_strValue = Sjis(c.value);
        f.m_style.SetVertical(uint16_t(c.vertical));
        f.m_bKanjiNumbers1 = c.kanji;
        f.m_bKeepHorizontalDigits = c.keepHorizontal;
        f.m_bConvertHyphen = c.hyphen;
        std::vector<std::string> lines;
        f.BuildAddressLines(0, lines);
        std::vector<std::string> expected;
        for (const char *l : c.lines)
            expected.push_back(Sjis(l));
        EXPECT_EQ(lines, expected) << c.value << " v" << c.vertical << " k" << c.kanji;
    }
}

TEST(FrameAddress, AddressLinesFitTheFrame)
{
    FrameTestHost host;
    for (int vertical : {0, 1}) {
        auto f = Frame(2, vertical ? CRectD(0, 0, 200, 1200) : CRectD(0, 0, 1200, 200));
        f->m_style.SetVertical(uint16_t(vertical));
        auto dc = Sheet(1300, 1300, true);
        f->DrawDirect(dc.get(), &host);
        const QImage &img = dc->Image();
        int dark = 0, outside = 0;
        const int w = (vertical ? 200 : 1200) * kTestDpi / 254, h = (vertical ? 1200 : 200) * kTestDpi / 254;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    ++dark;
                    outside += x > w + 3 || y > h + 3;
                }
        EXPECT_GT(dark, 2000) << vertical;
        EXPECT_EQ(outside, 0) << vertical;
    }
}
