// The open dialog's preview: what each kind of file shows, the switch, and
// how a picture is fitted into the preview area.
#include "document/DocServices.h"
#include "document/ViewFileDialog.h"
#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "platform/Messages.h"
#include "support/MetafileBytes.h"
#include "support/PhotoCdPack.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QImage Filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Services that give every saved layout a picture.
struct ThumbnailServices : DocServices {
    // The returned 32 by 24 picture is the size the table below expects for the pictured files. A
    // non-zero result from Attach means failure, and the document then gets no thumbnail at all.
    std::unique_ptr<CDIB> RenderThumbnail(CVeskDoc &) override
    {
        MemBlock bits = PackedDibFromImage(Filled(32, 24, Qt::blue), nullptr);
        auto dib = std::make_unique<CDIB>();
        if (dib->Attach(bits) != 0)
            return nullptr;
        return dib;
    }
};

TEST(ViewFileDialog, PreviewOfEachKindOfFile)
{
    QTemporaryDir tmp;
    MessageRecorder messages;
    auto path = [&](const char *name) { return tmp.filePath(name); };
    {
        // The order matters: the plain files are saved before the thumbnail services are
        // installed, the pictured ones after. The same document therefore gives both kinds of
        // file, and only the services decide whether a picture is stored.
        CVeskDoc plain;
        ASSERT_TRUE(plain.SaveFile(path("plain.VPF"), DOCMODE_DOCUMENT));
        ASSERT_TRUE(plain.SaveFile(path("data.VDF"), DOCMODE_DATA));
        ThumbnailServices services;
        DocServices *previous = DocServices::Install(&services);
        ASSERT_TRUE(plain.SaveFile(path("pictured.VPF"), DOCMODE_DOCUMENT));
        ASSERT_TRUE(plain.SaveFile(path("pictured.VLF"), DOCMODE_LAYOUT));
        // The services object lives only in this block, so the earlier one must be put back before
        // the block ends, or a dangling pointer would stay installed.
        DocServices::Install(previous);
    }
    QFile old(path("ancient.VP2"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The content is no document of any kind, so the expected OldDocument result cannot rest on
    // readable contents.
    old.write("anything at all");
    old.close();
    ASSERT_TRUE(Filled(40, 30, Qt::red).save(path("photo.png")));
    // Gives the picture an upper-case extension too. Where file names ignore case the copy does
    // nothing, because QFile::copy does not overwrite, and the name still opens the first file.
    QFile::copy(path("photo.png"), path("photo.PNG"));
    QFile pcd(path("photo.PCD"));
    ASSERT_TRUE(pcd.open(QIODevice::WriteOnly));
    // One flat colour is enough here, since only the size of the decoded picture is checked.
    pcd.write(testpcd::MakePack([](int, int, int) { return testpcd::Ycc{100, 156, 137}; }, 0, 0, 2));
    pcd.close();

    // A placeable metafile one inch by half an inch, filled red.
    mfbytes::Wmf wmf;
    wmf.objects = 1;
    // The window is 1440 units to the inch, so 1440 by 720 becomes 96 by 48 pixels at 96 dpi. The
    // brush colour has red in its low byte, 0x0000FF, while the pixel read back below has red on
    // top, 0xFF0000.
    wmf.Window(0, 0, 1440, 720).Brush(0, 0x0000FF).Select(0).Polygon({{0, 0}, {1440, 0}, {1440, 720}, {0, 720}});
    const std::vector<uint8_t> wmfBytes = wmf.Bytes(1440, 0, 0, 1440, 720);
    QFile chart(path("chart.WMF"));
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    chart.write(reinterpret_cast<const char *>(wmfBytes.data()), qint64(wmfBytes.size()));
    chart.close();

    using D = CViewFileDialog;
    // An empty size is an invalid QSize and means that no picture may come back.
    struct Case {
        const char *name;
        D::Mode mode;
        int kind;
        QSize size;
    };
    const Case cases[] = {
        {"pictured.VPF", D::DocumentMode, D::Image, {32, 24}},
        {"pictured.VLF", D::DocumentMode, D::Image, {32, 24}},
        {"plain.VPF", D::DocumentMode, D::DocumentWithoutPreview, {}},
        {"ancient.VP2", D::DocumentMode, D::OldDocument, {}},
        {"data.VDF", D::DocumentMode, D::NoPreview, {}},
        {"missing.VPF", D::DocumentMode, D::NoPreview, {}},
        {"photo.PNG", D::ImageMode, D::Image, {40, 30}},
        {"photo.PCD", D::ImageMode, D::Image, {384, 256}},
        {"chart.WMF", D::ImageMode, D::Metafile, {96, 48}}, // as large as on a 96-dpi screen
        {"chart.WMF", D::DocumentMode, D::NoPreview, {}},
        {"photo.png", D::DocumentMode, D::NoPreview, {}},
        {"plain.VPF", D::ImageMode, D::NoPreview, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture;
        EXPECT_EQ(D::LoadPreview(path(c.name), c.mode, picture), c.kind);
        if (c.size.isValid()) {
            EXPECT_EQ(picture.size(), c.size);
            if (c.kind == D::Metafile) {
                // The middle of the 96 by 48 picture, well inside the polygon, shows that the
                // records were really played and not just measured.
                EXPECT_EQ(picture.pixel(48, 24) & 0xFFFFFF, 0xFF0000u);
            }
        }
        else
            EXPECT_TRUE(picture.isNull());
    }
    // Missing, old and unsuitable files must give their result without a message box, as the
    // preview runs while the user is only browsing.
    EXPECT_TRUE(messages.shown.empty());
    // The pictured files are the seeds of the preview's fuzz harness.
    if (const char *seeds = std::getenv("VESK_WRITE_SEEDS"))
        for (const char *name : {"pictured.VPF", "pictured.VLF"})
            QFile::copy(path(name), QDir(QString::fromLocal8Bit(seeds)).filePath(QString::fromLatin1(name)));
}

TEST(ViewFileDialog, PicturesAreCentredAndOnlyLargeOnesScaled)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(Filled(10, 10, Qt::red).save(tmp.filePath("small.png")));
    ASSERT_TRUE(Filled(400, 100, Qt::red).save(tmp.filePath("wide.png")));
    CViewFileDialog dlg(QString(), QString(), CViewFileDialog::ImageMode, QString());
    const QRect area(0, 0, 104, 104); // 100 by 100 inside the frame's border
    // Each call starts from a black image, so a red pixel can only come from the picture drawn in
    // that call.
    auto draw = [&] {
        QImage out(area.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        dlg.DrawPreview(p, area);
        return out;
    };
    const QRgb red = qRgb(255, 0, 0);

    dlg.OnSelChange(tmp.filePath("small.png"));
    QImage img = draw();
    // The inner area starts at 2, so 10 pixels centred in 100 cover 2 + 45 = 47 to 56 both ways:
    // 47 is the first red pixel and 45 is still outside.
    EXPECT_EQ(img.pixel(52, 52), red);
    EXPECT_EQ(img.pixel(47, 47), red);
    EXPECT_NE(img.pixel(45, 52), red); // drawn at its own size
    EXPECT_NE(img.pixel(52, 45), red);

    dlg.OnSelChange(tmp.filePath("wide.png"));
    img = draw();
    // 400 by 100 into 100 by 100 keeps 4:1: 100 by 25, centred.
    EXPECT_EQ(img.pixel(3, 52), red);
    // With a height of 25 the picture covers about y 39 to 64, so 35 and 68 lie just above and
    // below it, while x 3 and 100 lie near both ends of the full width.
    EXPECT_EQ(img.pixel(100, 52), red);
    EXPECT_NE(img.pixel(52, 35), red);
    EXPECT_NE(img.pixel(52, 68), red);

    // Switched off, the area shows no picture at once.
    dlg.SetPreviewOn(false);
    // The call must also move the dialog's check box. The wide picture stays selected, so the
    // switch alone has to hide it.
    EXPECT_FALSE(ui::FindControl<QCheckBox>(&dlg, 1372)->isChecked());
    img = draw();
    EXPECT_NE(img.pixel(52, 52), red);
}

TEST(PasteModeDialog, OffersOnlyWhatTheClipboardHolds)
{
    // The handlers are called directly, without running the dialog. The second flag matches button
    // 1631 and the first, false here, button 1038, while 1304 is the choice made at the start.
    CPasteModeDialog dlg(false, true);
    dlg.OnInitDialog();
    EXPECT_TRUE(ui::FindControl<QRadioButton>(&dlg, 1304)->isChecked());
    EXPECT_FALSE(ui::FindControl<QRadioButton>(&dlg, 1038)->isEnabled());
    EXPECT_TRUE(ui::FindControl<QRadioButton>(&dlg, 1631)->isEnabled());
    ui::FindControl<QRadioButton>(&dlg, 1631)->setChecked(true);
    dlg.OnOK();
    // The mode is read from the checked button when OK is handled; button 1631 stands for 2.
    EXPECT_EQ(dlg.m_nMode, 2);
}

} // namespace
