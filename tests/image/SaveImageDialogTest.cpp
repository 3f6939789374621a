// The save dialog of pictures: the size field's check, its arrows, and the
// picture written in the format of the name's extension.
#include "foundation/widgets/SpinEdit.h"
#include "image/DIB.h"
#include "image/PictureExport.h"
#include "image/SaveImageDialog.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSizeMessage = QStringLiteral("サイズは整数で32～2048を入力してください。");

// Finds the size field by its control number, 1829; the tests type into it and read it directly.
QLineEdit *SizeEdit(CSaveImageDialog &dlg)
{
    return ui::FindControl<QLineEdit>(&dlg, 1829);
}

} // namespace

TEST(SaveImageDialog, SizeTextCheckedBeforeTheNameIsTaken)
{
    // Spaces around the number are accepted, but a leading zero, a sign, a space between digits or
    // a trailing letter is refused. 32 and 2048 themselves are allowed.
    const struct {
        const char *text;
        int size; // 0: refused
    } cases[] = {
        {"512", 512}, {" 512 ", 512}, {"32", 32}, {"2048", 2048}, {"0512", 0}, {"+512", 0}, {"512a", 0},
        {"31", 0},    {"2049", 0},    {"", 0},    {"abc", 0},     {"-40", 0},  {"5 12", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CSaveImageDialog dlg;
        MessageRecorder messages;
        SizeEdit(dlg)->setText(QString::fromLatin1(c.text));
        // The result is true when the name is refused, so true here means that the dialog must
        // stay open.
        const bool refused = dlg.OnFileNameOK();
        EXPECT_EQ(refused, c.size == 0);
        // A refused text does not reach m_nSize, which stays at 32.
        EXPECT_EQ(dlg.m_nSize, c.size ? c.size : 32);
        if (refused) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, kSizeMessage);
            EXPECT_EQ(messages.shown[0].type & MB_TYPEMASK, MB_OK);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST(SaveImageDialog, FieldsArrowsAndTheDialogsEndings)
{
    QTemporaryDir dir;
    CSaveImageDialog dlg;
    EXPECT_EQ(SizeEdit(dlg)->text(), "512");
    EXPECT_EQ(ui::FindControl<QLabel>(&dlg, 1830)->text(), QStringLiteral("32～2048"));
    EXPECT_EQ(ui::FindControl<QLabel>(&dlg, 2109)->text(), QStringLiteral("保存ｻｲｽﾞ(&H)"));
    EXPECT_EQ(dlg.defaultSuffix(), "bmp");
    EXPECT_EQ(dlg.nameFilters(), QStringList({QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"), QStringLiteral("JPEG (*.JPG)")}));

    auto *spin = dynamic_cast<SpinArrows *>(ui::FindControl(&dlg, 1519));
    ASSERT_NE(spin, nullptr);
    // The arrows never complain: they step from the field's number and hold the result in range.
    // 9999 comes down to 2048, and text that is no number ends at 32.
    spin->Click(1);
    EXPECT_EQ(SizeEdit(dlg)->text(), "513");
    SizeEdit(dlg)->setText("9999");
    spin->Click(1);
    EXPECT_EQ(SizeEdit(dlg)->text(), "2048");
    SizeEdit(dlg)->setText("x");
    spin->Click(-1);
    EXPECT_EQ(SizeEdit(dlg)->text(), "32");

    dlg.setDirectory(dir.path());
    dlg.show();
    dlg.selectNameFilter(QStringLiteral("JPEG (*.JPG)"));
    // Selecting the filter from code does not stand for a user's choice, so the signal is sent by
    // hand to let the dialog change its suffix from bmp to jpg.
    emit dlg.filterSelected(QStringLiteral("JPEG (*.JPG)"));
    EXPECT_EQ(dlg.defaultSuffix(), "jpg");
    // The name is given without an extension; the suffix just chosen must complete it to
    // label.jpg.
    dlg.selectFile(QStringLiteral("label"));
    {
        // A wrong size keeps the dialog open.
        MessageRecorder messages;
        SizeEdit(dlg)->setText("20");
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(messages.lastText(), kSizeMessage);
    }
    // The leading space is dropped, as in the table of texts above, and this time accept() goes
    // through.
    SizeEdit(dlg)->setText(" 640");
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nSize, 640);
    EXPECT_EQ(dlg.GetPathName(), QDir(dir.path()).filePath("label.jpg"));

    // Cancelling never takes the size: the field shows 512 at the start, yet m_nSize remains 32.
    CSaveImageDialog cancelled;
    cancelled.show();
    cancelled.reject();
    EXPECT_EQ(cancelled.m_nSize, 32);
}

TEST(SaveImageDialog, PictureWrittenInTheFormatOfItsExtension)
{
    QTemporaryDir dir;
    QImage picture(50, 40, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // picture is saved.
        QPainter p(&picture);
        // Source mode replaces pixels together with their alpha. With the default mode, filling
        // with a transparent colour would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, 25, 40, QColor(255, 0, 0));
        p.fillRect(0, 30, 50, 10, Qt::transparent);
    }
    // The extension picks the format whatever its case, and an unknown one falls back to BMP. For
    // BMP and JPEG the transparent strip is expected as white.
    const struct {
        const char *name;
        QByteArray format;
        bool keepsAlpha;
    } cases[] = {{"a.bmp", "bmp", false}, {"a.BMP", "bmp", false}, {"a.jpg", "jpeg", false},
                 {"a.JPEG", "jpeg", false}, {"a.png", "png", true},   {"a.tif", "tiff", true},
                 {"a.xyz", "bmp", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        // Something longer is there already: the new file replaces it whole.
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // One mebibyte of filler, far more than the roughly 6 KB that a 50 x 40 picture takes
            // as a 24-bit BMP.
            old.write(QByteArray(1 << 20, 'z'));
        }
        ASSERT_EQ(SavePictureAs(path, picture), IMG_OK);
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), c.format);
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), QSize(50, 40));
        // JPEG does not keep colours exactly, so each channel may be off by up to 11. The sampled
        // points stay well away from the edge at x = 25.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
                   std::abs(a.blue() - b.blue()) < 12;
        };
        EXPECT_TRUE(near(back.pixelColor(5, 5), QColor(255, 0, 0)));
        EXPECT_TRUE(near(back.pixelColor(45, 5), QColor(0, 0, 255)));
        if (c.keepsAlpha)
            EXPECT_EQ(back.pixelColor(10, 35).alpha(), 0);
        else
            EXPECT_TRUE(near(back.pixelColor(10, 35), Qt::white));
    }
    CDIB dib;
    ASSERT_EQ(dib.LoadBmpFile(dir.filePath("a.bmp")), IMG_OK);
    EXPECT_EQ(dib.GetBitCount(), 24);
    // Nothing but the pictures is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype(std::size(cases)));

    // A missing folder and an empty picture give the same error, and the empty picture must not
    // leave a file behind.
    EXPECT_EQ(SavePictureAs(dir.filePath("none/x.png"), picture), IMG_WRITE_ERROR);
    EXPECT_EQ(SavePictureAs(dir.filePath("empty.png"), QImage()), IMG_WRITE_ERROR);
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.png")));
}
