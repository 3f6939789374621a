/*
 * Exercises a part that repeats one picture at a list of points. Each test builds it around a 100
 * x 60 picture and reads the result from the blits a recording device context logged, from the
 * point array or from the parts a clone yields. Cloning gives a group of separate image parts
 * instead of another stamp. The picture sits in a use-counted item, so the checks also follow who
 * holds it.
 */
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "PartsTestSupport.h"
#include "platform/DcRecording.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A stamp of a 100 x 60 pixel picture with the given points.
std::unique_ptr<CBanraiStampParts> Stamp(std::initializer_list<CPointD> points)
{
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(Qt::red);
    auto *source = new CLbImageParts(CRectD(0, 0, 100, 60));
    MemBlock bits = PackedDibFromImage(img, nullptr);
    source->SetPackedDib(bits);
    auto stamp = std::make_unique<CBanraiStampParts>();
    // Nothing here deletes the source: destroying the stamp is what gives up its hold on the image
    // item.
    stamp->SetSource(source);
    for (CPointD p : points)
        stamp->AddPoint(p);
    return stamp;
}

int Blits(const RecordingDc &dc)
{
    return int(std::count_if(dc.ops.begin(), dc.ops.end(), [](const DcOp &op) { return op.kind == DcOp::Blit; }));
}

} // namespace

TEST(RepeatedStamps, StampRectangleAndDrawing)
{
    auto stamp = Stamp({{10.7, -3.2}, {100, 100}});
    // Half the picture's size, 50 x 30, centred on the point with its fractions dropped: 10 - 25 =
    // -15 and -3 - 15 = -18.
    EXPECT_EQ(stamp->StampRect({10.7, -3.2}), (IntRect{-15, -18, 35, 12}));
    RecordingDc screen;
    stamp->Draw(&screen, nullptr);
    EXPECT_EQ(Blits(screen), 2);

    // Hidden: not on the screen, but printed.
    stamp->SetVisible(0);
    RecordingDc hidden, printer(2000, 2000, 600, true);
    stamp->Draw(&hidden, nullptr);
    stamp->Draw(&printer, nullptr);
    EXPECT_EQ(Blits(hidden), 0);
    EXPECT_EQ(Blits(printer), 2);

    CPointD outline[4];
    stamp->GetOutlinePolygon(outline, 0);
    EXPECT_LE(outline[0].x, 10.7 - 25);
    EXPECT_LE(outline[0].y, -3.2 - 25);
}

TEST(RepeatedStamps, MirroredScaleKeepsTheArrangement)
{
    auto stamp = Stamp({{0, 0}, {30, 10}, {50, 40}});
    stamp->Scale(nullptr, -1, 1, {25, 20});
    // The points' box is centred on (25, 20), so real mirroring would have put this one at (20,
    // 10).
    EXPECT_EQ(stamp->PointArray()[1], CPointD(30, 10));
    EXPECT_EQ(stamp->PointArray()[2], CPointD(50, 40));
}

TEST(RepeatedStamps, CommitMakesAGroupWithTheFirstStampInFront)
{
    auto stamp = Stamp({{0, 0}, {20, 0}, {40, 0}});
    std::unique_ptr<CLbParts> committed(stamp->Clone());
    auto *group = dynamic_cast<CLbGroupParts *>(committed.get());
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetChildren().size(), 3u);
    // Children run from the back to the front.
    std::vector<double> lefts;
    for (CLbParts *child : group->GetChildren()) {
        auto *image = dynamic_cast<CLbImageParts *>(child);
        ASSERT_TRUE(image && image->GetImageDib());
        EXPECT_NE(image->GetImageItem(), stamp->GetSource()->GetImageItem()); // a copy of its own
        lefts.push_back(image->PointArray()[0].x);
        EXPECT_DOUBLE_EQ(image->PointArray()[1].x - image->PointArray()[0].x, 50);
        EXPECT_DOUBLE_EQ(image->PointArray()[1].y - image->PointArray()[0].y, 30);
    }
    // Each left edge is 25 below its point's x, last point first: 40 - 25, 20 - 25, 0 - 25.
    EXPECT_EQ(lefts, (std::vector<double>{15, -5, -25}));

    auto empty = Stamp({});
    std::unique_ptr<CLbParts> none(empty->Clone());
    EXPECT_TRUE(static_cast<CLbGroupParts *>(none.get())->GetChildren().empty());
    RecordingDc dc;
    empty->Draw(&dc, nullptr);
    EXPECT_TRUE(dc.ops.empty());
}

TEST(RepeatedStamps, ReleasesOnlyItsShareOfTheSource)
{
    auto stamp = Stamp({{0, 0}});
    CLbImageParts keeper(CRectD(0, 0, 10, 10));
    keeper.SetImageItem(stamp->GetSource()->GetImageItem());
    CLbImageItem *item = keeper.GetImageItem();
    // One share belongs to the stamp's source, the other to the keeper.
    EXPECT_EQ(item->m_useCount, 2);
    stamp.reset();
    EXPECT_EQ(item->m_useCount, 1);
    EXPECT_TRUE(keeper.GetImageDib());
}
