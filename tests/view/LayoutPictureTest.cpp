// Pictures of the layout: the selection, the label or the sheet saved as a
// BMP or JPEG file of a chosen size with its 4-pixel margin, and the sheet's
// thumbnail for the document file.
#include "ClipboardFixture.h"
#include "image/DIB.h"
#include "document/PartsArchive.h"

#include <QImageReader>

namespace {

struct LayoutPictureFixture : ClipboardFixture {
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(LayoutPictureFixture, OneSelectedPartOfFortyByTwentyMillimetresGivesAFiveHundredTwentyBy264Picture)
{
    OpenUnitZoom();
    CLbFigParts *part = AddFigure(-200, -100, 200, 100);
    part->Look().fill.crFace = RGB(250, 0, 0);
    Page().Select(part, 0);
    services.fileName = Path("part.bmp");
    view->OnCmdMsg(ID_SAVE_IMAGE, nullptr);
    QImage picture(Path("part.bmp"));
    ASSERT_EQ(picture.size(), QSize(520, 264));
    EXPECT_EQ(QColor(picture.pixel(1, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(picture.pixel(518, 262)), QColor(Qt::white));
    EXPECT_EQ(QColor(picture.pixel(260, 132)), QColor(250, 0, 0));
    // The folder is kept for the next picture.
    services.fileName = Path("again.jpg");
    view->OnCmdMsg(ID_SAVE_IMAGE, nullptr);
    EXPECT_EQ(services.askedFolder, dir.path());
    QImageReader jpeg(Path("again.jpg"));
    EXPECT_EQ(jpeg.format(), QByteArray("jpeg"));
    EXPECT_EQ(jpeg.size(), QSize(520, 264));
}

TEST_F(LayoutPictureFixture, WithoutASelectionTheLabelStandsOnTheDeskColour)
{
    OpenUnitZoom();
    ASSERT_TRUE(view->SaveImage(Path("label.BMP"), 256));
    QImage picture(Path("label.BMP"));
    // 864 x 423: 256 across, MulDiv(423, 256, 864) = 125 down.
    ASSERT_EQ(picture.size(), QSize(264, 133));
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(QColor(picture.pixel(132, 66)), QColor(Qt::white));
}

TEST_F(LayoutPictureFixture, OnlyBmpAndJpgNamesAreTaken)
{
    OpenUnitZoom();
    services.fileName = Path("label.png");
    view->OnCmdMsg(ID_SAVE_IMAGE, nullptr);
    EXPECT_FALSE(QFile::exists(Path("label.png")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ファイルの拡張子は'bmp'か'jpg'で指定してください。"));
}

TEST_F(LayoutPictureFixture, ThumbnailsOfTheSheetAndOfParts)
{
    OpenUnitZoom();
    // A4, 2100 x 2970: the long side 128, the other 2100 / (2970 / 128).
    std::unique_ptr<CDIB> sheet = view->MakeSheetThumbnail();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetWidth(), 90 + 8);
    EXPECT_EQ(sheet->GetHeight(), 128 + 8);
    EXPECT_EQ(sheet->GetBitCount(), 24);
    // The label view is back as it was.
    EXPECT_EQ(view->SheetView, 0);

    struct Case {
        int w, h;
        IntSize size;
    };
    for (const Case &c : {Case{400, 100, {128, 32}}, Case{100, 400, {32, 128}}, Case{300, 300, {128, 128}},
                          Case{1000, 3, {128, 0}}}) {
        const IntSize s = PartsArchive::ThumbnailSize(c.w, c.h);
        EXPECT_EQ(s.cx, c.size.cx) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.size.cy) << c.w << "x" << c.h;
    }
}
