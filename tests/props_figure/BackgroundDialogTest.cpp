// The wizard's background dialog: no background and the kinds, a picture
// that cannot be read keeps the user's fill, the remembered folder, the
// detail dialog's turned angle, and the disc preview with its hole.
#include "props_figure/BackGroundDialog.h"

#include "foundation/widgets/PaletteColors.h"
#include "parts/LbBackGround.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "props_figure/GradDetailDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the background dialog without a modal loop: each test calls its methods directly and
// replaces the file chooser and the detail dialog with function hooks. The dialog edits the
// fixture's background through a pointer, so the tests read results from that object. The starting
// fill is set before Open, which hands over the pointer and the no-background flag before
// OnInitDialog reads them. Messages and remembered settings land in the fixture's recorder and
// profile.
class BackgroundDialogTest : public ::testing::Test
{
protected:
    Profile profile;
    MessageRecorder messages;
    PaletteColors palette;
    CLbBackGround bg;
    // Declared after the palette and the background it points to, so it is destroyed before them.
    CBackGroundDialog dlg{&palette};
    QTemporaryDir dir;

    void SetUp() override { Profile::setApp(&profile); }
    // The profile dies with the fixture, so the application-wide pointer must not outlive it.
    void TearDown() override { Profile::setApp(nullptr); }
    void Open(bool none)
    {
        dlg.m_pBackGround = &bg;
        dlg.m_bNoBackGround = none;
        dlg.OnInitDialog();
        dlg.show();
    }
};

} // namespace

TEST_F(BackgroundDialogTest, NoBackgroundThenAColourKeepsTheButtonsColour)
{
    bg.m_fill.SetColor(RGB(1, 2, 3));
    Open(true);
    EXPECT_EQ(dlg.KindIndex(), 0);
    dlg.ChooseKind(1);
    EXPECT_EQ(bg.m_fill.Kind(), BG_COLOR);
    EXPECT_EQ(bg.m_fill.Color(), RGB(1, 2, 3));
    dlg.ChooseKind(3);
    EXPECT_NE(dlg.Editor(), nullptr);
    // Going back to no background removes the editor and resets the fill to white; the earlier
    // colour is not kept.
    dlg.ChooseKind(0);
    EXPECT_EQ(dlg.Editor(), nullptr);
    EXPECT_EQ(bg.m_fill.Color(), RGB(255, 255, 255));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST_F(BackgroundDialogTest, APictureThatCannotBeReadKeepsTheFill)
{
    bg.m_fill.SetKind(BG_GRADIENT);
    bg.m_fill.SetGradShape(8);
    bg.m_fill.SetStopColor(0, RGB(9, 8, 7));
    Open(false);
    const QString broken = QDir(dir.path()).filePath("broken.png");
    {
        // The inner scope closes the file, so its bytes are on disk before the dialog tries to
        // read it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    dlg.chooseImageFile = [&](const QString &) { return broken; };
    dlg.ChoosePicture();
    EXPECT_EQ(messages.lastText(), QStringLiteral("背景用イメージの読込ができません。"));
    EXPECT_EQ(bg.m_fill.Kind(), BG_GRADIENT);
    EXPECT_EQ(bg.m_fill.GradShape(), 8);
    EXPECT_EQ(bg.m_fill.StopColor(0), RGB(9, 8, 7));
    // The folder is remembered all the same.
    EXPECT_EQ(codepage::toUnicode(profile.GetProfileString("Inport", "ImageFileDirectory", "")), dir.path());

    // A picture that loads becomes the fill.
    const QString good = QDir(dir.path()).filePath("sub/good.png");
    // QImage::save does not create missing folders.
    QDir().mkpath(QDir(dir.path()).filePath("sub"));
    QImage(8, 8, QImage::Format_RGB32).save(good);
    dlg.chooseImageFile = [&](const QString &) { return good; };
    dlg.ChoosePicture();
    EXPECT_EQ(bg.m_fill.Kind(), BG_IMAGE);
    EXPECT_NE(bg.GetImageItem(), nullptr);
    EXPECT_EQ(codepage::toUnicode(profile.GetProfileString("Inport", "ImageFileDirectory", "")),
              QDir(dir.path()).filePath("sub"));
}

TEST_F(BackgroundDialogTest, OkWithThePictureKindNeedsAPicture)
{
    Open(false);
    dlg.ChooseKind(4);
    dlg.OnOK();
    EXPECT_EQ(messages.lastText(), QStringLiteral("背景用イメージを指定してください。"));
    // The result is still 0 because the refused OK did not end the dialog.
    EXPECT_EQ(dlg.result(), 0);
}

TEST_F(BackgroundDialogTest, TheDetailDialogSeesTheAngleTurnedTheOtherWay)
{
    bg.m_fill.SetKind(BG_GRADIENT);
    bg.m_fill.SetGradAngle(30);
    Open(false);
    // No angle the test expects, so a hook that never ran would fail the check below.
    double shown = -1;
    dlg.runDetail = [&](CGradDetailDlg &d) {
        shown = d.m_grad.dAngle;
        d.m_grad.dAngle = 330;
        return IDOK;
    };
    dlg.Detail();
    EXPECT_EQ(shown, 330);
    // A stored 30 is shown as 360 - 30 = 330; on return the angle is only negated, so 330 is
    // stored as -330, the same direction as 30 but not wrapped.
    EXPECT_EQ(bg.m_fill.GradAngle(), -330);
}

TEST_F(BackgroundDialogTest, ADiscShowsItsHoleInTheWorkspaceColour)
{
    bg.m_fill.SetColor(RGB(0, 0, 200));
    dlg.m_nShapeKind = 3;
    dlg.m_crPreview = RGB(0xC0, 0xC0, 0xC0);
    Open(false);
    QWidget *preview = ui::FindControl(&dlg, 1406);
    const QImage img = preview->grab().toImage();
    const int cx = preview->width() / 2, cy = preview->height() / 2;
    EXPECT_EQ(img.pixelColor(cx, cy), QColor(0xC0, 0xC0, 0xC0));
    const int side = std::min(preview->width(), preview->height()) * 8 / 10;
    // Three quarters of the radius out from the centre, between hole and rim: a 200 pixel preview
    // gives a disc 160 wide and a point 60 right of the centre.
    EXPECT_EQ(img.pixelColor(cx + side * 3 / 8, cy), QColor(0, 0, 200));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(0xC0, 0xC0, 0xC0));
}
