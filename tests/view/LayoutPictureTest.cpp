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

TEST_F(LayoutPictureFixture, PicturesHoldNoneOfTheWindowsMarks)
{
    // The sheet's thumbnail, a picture saved from the sheet view and the
    // thumbnail of a parts file come out the same whatever the window shows
    // beside the layout: the selection's handles, the current label's frame,
    // the printable area, the grid, guide lines and the frames of every part.
    OpenUnitZoom();
    CLbFigParts *part = AddFigure(-200, -100, 200, 100);
    part->SetKind(CLbFigParts::ELLIPSE);
    const int plainLabel = 3;
    auto pictures = [&](bool marks) {
        doc->FrontPages[0]->Deselect(nullptr);
        view->CurLabel = marks ? 0 : plainLabel;
        view->CurPage = doc->FrontPages[size_t(view->CurLabel)].get();
        if (marks)
            doc->FrontPages[0]->Select(part, 0);
        services.printable = {marks, 50, 50, 2000, 2870};
        view->GridShow = marks;
        view->HorzGuides = marks ? std::vector<double>{0} : std::vector<double>{};
        view->VertGuides = view->HorzGuides;
        view->Host.m_nBlockFrameView = marks ? 1 : 0;
        std::vector<QImage> out;
        std::unique_ptr<CDIB> thumbnail = view->MakeSheetThumbnail();
        out.push_back(thumbnail ? CVeskView::PackedDibToImage(thumbnail->Detach()) : QImage());
        view->SheetView = 1;
        EXPECT_TRUE(view->SaveImage(Path("sheet.bmp"), 400));
        out.push_back(QImage(Path("sheet.bmp")));
        view->SheetView = 0;
        view->CurLabel = 0;
        view->CurPage = doc->FrontPages[0].get();
        const std::vector<CLbParts *> parts{part};
        const IntRect box = PartsArchive::BoundsOf(parts);
        out.push_back(CVeskView::PackedDibToImage(view->RenderToDib(&parts, 128, 64, box.Width(), box.Height(), box)));
        return out;
    };
    const std::vector<QImage> plain = pictures(false), marked = pictures(true);
    ASSERT_EQ(plain.size(), marked.size());
    const char *names[] = {"thumbnail", "sheet picture", "parts picture"};
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_FALSE(plain[i].isNull());
        EXPECT_EQ(plain[i].convertToFormat(QImage::Format_RGB32), marked[i].convertToFormat(QImage::Format_RGB32));
    }
}
