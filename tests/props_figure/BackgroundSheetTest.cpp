// The background sheet: its pages write into the working background (fill
// kinds, blur, frame width, gradient tools), "背景無し", the check page's
// preview, and the whole command through the application on a CD label.
#include "props_figure/BackGroundColorPage.h"
#include "props_figure/BackGroundFramePage.h"
#include "props_figure/BackGroundSheet.h"

#include "../support/FolderChoice.h"
#include "../support/MetafileBytes.h"
#include "../support/SaneTestConfig.h"
#include "../support/SampleLayout.h"
#include "app/TestApp.h"
#include "document/VeskDoc.h"
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "props_figure/GradColorDlg.h"
#include "props_figure/GradDataMng.h"
#include "props_figure/GradDetailDlg.h"
#include "props_figure/GradLibraryDialogs.h"
#include "props_image/DibSheet.h"
#include "props_parts/PartPageSheets.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"
#include "app/MainFrame.h"
#include "browser/MaterialBrowser.h"

#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SheetTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    MessageRecorder messages;
    PaletteColors palette;
    CLbBackGround bg;
    std::unique_ptr<CBackGroundSheet> sheet;

    void Open(int shape = 0)
    {
        BackgroundSheetContext c;
        c.label = {shape, CPointD(1200, 800)};
        c.gradientFolder = dir.path();
        c.palette = &palette;
        sheet = std::make_unique<CBackGroundSheet>(std::move(c));
        sheet->m_pBackGround = &bg;
        sheet->OnInitDialog();
        sheet->show();
        QApplication::processEvents();
    }
    CBackGroundColorPage &Fill() { return sheet->FillPage(); }
    CBackGroundFramePage &Frame()
    {
        sheet->SetActivePage(1);
        return sheet->FramePage();
    }
};

} // namespace

TEST_F(SheetTest, BlurRadiosAndSliderFollowTheirRules)
{
    bg.SetBlockEffect({0, 0});
    bg.m_nCdEdgeMode = 1;
    Open();
    // A strength of 0 opens with "なし" whatever the mode.
    EXPECT_TRUE(ui::FindControl<QRadioButton>(&Fill(), 1623)->isChecked());
    ui::FindControl<QSlider>(&Fill(), 1967)->setValue(60);
    EXPECT_EQ(bg.GetBlockEffect().nBlur, 0);
    EXPECT_EQ(bg.m_nCdEdgeMode, 2);
    Fill().ChooseBlur(3);
    EXPECT_EQ(bg.m_nCdEdgeMode, 2);
    EXPECT_EQ(bg.GetBlockEffect().nBlur, 12);
    Fill().ChooseBlur(1);
    EXPECT_EQ(bg.m_nCdEdgeMode, 0);
    Fill().ChooseBlur(0);
    EXPECT_EQ(bg.GetBlockEffect().nBlur, 0);
}

TEST_F(SheetTest, PictureKindsWithoutAPictureKeepThePage)
{
    Open();
    Fill().ChooseKind(4);
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(messages.lastText(), QStringLiteral("PDFを指定して下さい"));
    Fill().ChooseKind(3);
    EXPECT_FALSE(sheet->PressOK());
    EXPECT_EQ(messages.lastText(), QStringLiteral("イラストを指定して下さい"));
    Fill().ChooseKind(0);
    EXPECT_TRUE(sheet->PressOK());
}

TEST_F(SheetTest, TheStopEditorLivesOnlyWithTheGradientKind)
{
    bg.m_fill.SetColorCount(3);
    bg.m_fill.SetStopPosition(1, 30);
    bg.m_fill.SetStopPosition(2, 100);
    bg.m_fill.SetStopColor(1, RGB(0, 255, 0));
    Open();
    EXPECT_EQ(Fill().Gradient().Editor(), nullptr);
    Fill().ChooseKind(2);
    ASSERT_NE(Fill().Gradient().Editor(), nullptr);
    EXPECT_EQ(Fill().Gradient().Editor()->InnerPosition(0), 30);
    // Edited stops go into the background and into a registration.
    CGradColorDlg *editor = Fill().Gradient().Editor();
    const QPoint at(editor->XOfPosition(70), editor->Bar().center().y());
    editor->MousePress(at);
    editor->MouseRelease(at);
    EXPECT_EQ(bg.m_fill.ColorCount(), 4);
    EXPECT_EQ(bg.m_fill.StopPosition(2), 70);
    Fill().Gradient().runRegister = [](CRegistGradDialog &dlg) {
        dlg.OnInitDialog();
        dlg.NameBox()->setEditText("mine");
        dlg.OnOK();
        return dlg.result();
    };
    Fill().Gradient().Register();
    CGradDataMng lib(dir.path());
    ASSERT_EQ(lib.Load(), CGradDataMng::LoadResult::Loaded);
    EXPECT_EQ(lib.GetAt(0).Grad().nColorCount, 4);
    EXPECT_EQ(lib.GetAt(0).Grad().nPositions[2], 70);
    EXPECT_TRUE(ui::FindControl(&Fill(), 1659)->isEnabled());
    Fill().ChooseKind(0);
    EXPECT_EQ(Fill().Gradient().Editor(), nullptr);
    // Registering is for gradients only.
    Fill().Gradient().Register();
    EXPECT_EQ(messages.lastText(), QStringLiteral("確定していないデータがあるため、登録できませんでした。"));
}

TEST_F(SheetTest, TheDetailDialogsAngleIsStoredAsAWholeNumber)
{
    bg.m_fill.SetKind(BG_GRADIENT);
    Open();
    Fill().Gradient().runDetail = [](CGradDetailDlg &dlg) {
        dlg.m_grad.nShape = 8;
        dlg.m_grad.dAngle = 12.7;
        dlg.m_grad.wParam1 = 30;
        return IDOK;
    };
    Fill().Gradient().Detail();
    EXPECT_EQ(bg.m_fill.GradAngle(), 12.0);
    EXPECT_EQ(bg.m_fill.GradShape(), 8);
    EXPECT_EQ(bg.m_fill.GradWord(1), 30);
}

TEST_F(SheetTest, FrameWidthTextIsReadAsANumber)
{
    Open();
    CBackGroundFramePage &page = Frame();
    page.SetFrameOn(true);
    EXPECT_EQ(bg.m_bFrameOn, 1);
    struct Case {
        const char *text;
        int delta; // 0: typed only
        int stored;
        bool leaves;
    } cases[] = {
        {"1.5", 1, 16, true}, {"2", 1, 21, true},  {"1.55", 1, 16, true}, {"2.3", -1, 22, true},
        {"0", 0, 1, false},   {"45", 0, 300, false}, {"x", 0, 1, false},  {"30.0", 1, 300, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        page.WidthEdit()->setText(c.text);
        page.EditChanged(c.text);
        page.StepWidth(c.delta);
        EXPECT_EQ(bg.m_frame.Width(), c.stored);
        EXPECT_EQ(page.WidthSlider()->value(), c.stored);
        messages.shown.clear();
        EXPECT_EQ(page.OnKillActive(), c.leaves);
        if (!c.leaves) {
            EXPECT_EQ(messages.lastText(), QStringLiteral("枠線の太さは 0.1 ～ 30.0 mmまでの間で指定して下さい"));
        }
    }
}

TEST_F(SheetTest, APatternFramesFirstButtonIsItsFace)
{
    bg.m_frame.SetColor(RGB(10, 0, 0));
    bg.m_frame.SetColor2(RGB(0, 20, 0));
    Open();
    CBackGroundFramePage &page = Frame();
    page.SetFrameOn(true);
    EXPECT_EQ(page.Button(1)->m_color, RGB(10, 0, 0));
    page.ChooseKind(1);
    EXPECT_EQ(page.Button(1)->m_color, RGB(0, 20, 0));
    EXPECT_EQ(page.Button(2)->m_color, RGB(10, 0, 0));
    EXPECT_EQ(bg.m_frame.Color(), RGB(10, 0, 0));
}

TEST_F(SheetTest, NoBackgroundEndsWithOKAndAsksForRemoval)
{
    Open();
    ui::FindControl<QPushButton>(sheet.get(), 1428)->click();
    EXPECT_EQ(sheet->m_nRemove, 1);
    EXPECT_EQ(sheet->result(), IDOK);
}

TEST_F(SheetTest, TheCheckPageShowsTheBackgroundInTheLabelsShape)
{
    bg.m_fill.SetColor(RGB(0, 0, 200));
    Open(3);
    sheet->SetActivePage(2);
    QWidget *preview = ui::FindControl(&sheet->CheckPage(), 1406);
    const QImage img = preview->grab().toImage();
    EXPECT_EQ(img.pixelColor(preview->width() / 2, preview->height() / 2), QColor(0, 0, 200));
    // Outside the disc the workspace colour shows.
    EXPECT_EQ(img.pixelColor(preview->width() / 10 + 4, preview->height() / 10 + 4), QColor(0xC0, 0xC0, 0xC0));
}

// The background command through the application: a CD label gets a
// gradient with a frame ring from the sheet, in one undo step.
TEST(BackgroundCommand, ACdLabelGetsAGradientWithAFrameRing)
{
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    Profile::setApp(&profile);
    auto app = MakeTestApp(tmp, profile);
    ASSERT_TRUE(app->InitInstance());
    RegisterAllPropertySheets(app->PartSheets());
    app->OnFileNewA4();
    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    doc->ChangePaper(sample::CdSheet(), 1, 0, false);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    view->CurPage = doc->GetLabelPage(0);

    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *sheet = dynamic_cast<CBackGroundSheet *>(w);
            if (!sheet || !sheet->isVisible())
                continue;
            sheet->FillPage().ChooseKind(2);
            sheet->FillPage().Gradient().PickPreset(2);
            ASSERT_TRUE(sheet->SetActivePage(1));
            sheet->FramePage().SetFrameOn(true);
            sheet->FramePage().WidthEdit()->setText("3.0");
            sheet->FramePage().EditChanged("3.0");
            sheet->PressOK();
        }
    });
    view->OnCmdMsg(CVeskView::kBackgroundCommand, nullptr);
    auto *bg = dynamic_cast<CLbBackGround *>(view->CurPage->GetBackground());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->m_fill.Kind(), BG_GRADIENT);
    EXPECT_EQ(bg->m_fill.GradShape(), 2);
    EXPECT_EQ(bg->m_bFrameOn, 1);
    EXPECT_EQ(bg->m_frame.Width(), 30);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());

    // The design view draws the ring along the disc: the corners of the
    // label's square stay the desk's colour.
    app->MainFrame()->resize(1000, 800);
    app->MainFrame()->show();
    QApplication::processEvents();
    const QImage shown = view->grab().toImage();
    auto colourAt = [&](int x, int y) {
        const IntPoint d = view->LPtoDP({x, y});
        return shown.pixelColor(d.x, d.y);
    };
    const COLORREF desk = ViewServices::Get().DeskColor(true);
    EXPECT_EQ(colourAt(-570, -570), QColor(GetRValue(desk), GetGValue(desk), GetBValue(desk)));
    EXPECT_EQ(colourAt(0, -575), QColor(Qt::black));
    app->CloseAllDocuments(true);
    app.reset();
    Profile::setApp(nullptr);
}

// On a disc label with a 46 mm hole the sheet's previews leave the hole as
// the printed disc leaves it: the check page shows the workspace colour in
// the middle of the disc, the background around it.
TEST(BackgroundCommand, TheCheckPageShowsTheDiscsHole)
{
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    Profile::setApp(&profile);
    auto app = MakeTestApp(tmp, profile);
    ASSERT_TRUE(app->InitInstance());
    RegisterAllPropertySheets(app->PartSheets());
    app->OnFileNewA4();
    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    FORMDATA disc = sample::CdSheet();
    disc.front.fixed[0].cdCaliber = 460;
    disc.back = disc.front;
    doc->ChangePaper(disc, 1, 0, false);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    view->CurPage = doc->GetLabelPage(0);

    QImage shown;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *sheet = dynamic_cast<CBackGroundSheet *>(w);
            if (!sheet || !sheet->isVisible())
                continue;
            sheet->FillPage().ChooseKind(2);
            sheet->FillPage().Gradient().PickPreset(2);
            ASSERT_TRUE(sheet->SetActivePage(2));
            QApplication::processEvents();
            shown = ui::FindControl(&sheet->CheckPage(), 1406)->grab().toImage();
            sheet->PressCancel();
        }
    });
    view->OnCmdMsg(CVeskView::kBackgroundCommand, nullptr);
    ASSERT_FALSE(shown.isNull());
    const COLORREF desk = ViewServices::Get().DeskColor(true);
    const QColor workspace(GetRValue(desk), GetGValue(desk), GetBValue(desk));
    // The disc fills the middle four fifths of the square preview.
    const int cx = shown.width() / 2, cy = shown.height() / 2;
    const double radius = std::min(shown.width(), shown.height()) * 0.8 / 2;
    EXPECT_EQ(shown.pixelColor(cx, cy), workspace);
    EXPECT_EQ(shown.pixelColor(cx + int(radius * 460 / 1160 * 0.8), cy), workspace);
    // Between the hole and the rim: the background.
    EXPECT_NE(shown.pixelColor(cx + int(radius * 0.7), cy), workspace);
    app->CloseAllDocuments(true);
    app.reset();
    Profile::setApp(nullptr);
}

namespace {

// The shown top-level widget of a class, or null.
template <class T> T *ShownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = dynamic_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The program with a new A4 layout whose first label holds a photo
// background.
struct PhotoBackground : NewLayoutApp {
    void SetUp() override
    {
        NewLayoutApp::SetUp();
        if (HasFatalFailure())
            return;
        view->CurPage = doc->GetLabelPage(0);
        QImage photo(120, 80, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        ASSERT_TRUE(photo.save(tmp.filePath("sea.png")));
        auto *bg = new CLbBackGround;
        ASSERT_TRUE(bg->LoadImageFile(tmp.filePath("sea.png")));
        view->CurPage->SetBackground(bg);
    }
    CLbBackGround *Background() const { return dynamic_cast<CLbBackGround *>(view->CurPage->GetBackground()); }
    // Runs the background command; answer works the sheet once it shows.
    void RunSheet(const std::function<void(CBackGroundSheet &)> &answer)
    {
        QTimer::singleShot(0, [&] {
            if (CBackGroundSheet *sheet = ShownWindow<CBackGroundSheet>()) {
                answer(*sheet);
                if (sheet->isVisible())
                    sheet->reject();
            }
        });
        view->OnCmdMsg(CVeskView::kBackgroundCommand, nullptr);
    }
};

} // namespace

// "イメージ調整" opens the image adjustment sheet over the background's
// photo; its OK keeps the crop's fit mode in the background, its Cancel
// keeps nothing.
TEST_F(PhotoBackground, ThePhotosAdjustmentSheetCropsTheBackground)
{
    ASSERT_NE(Background()->GetImageItem(), nullptr);
    ASSERT_NE(Background()->m_nFitMode, FIT_STRETCH);
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        bool adjusted = false;
        RunSheet([&](CBackGroundSheet &sheet) {
            auto *adjust = ui::FindControl<QPushButton>(&sheet.FillPage(), 1909);
            ASSERT_NE(adjust, nullptr);
            ASSERT_TRUE(adjust->isVisible());
            ASSERT_TRUE(adjust->isEnabled());
            EXPECT_EQ(adjust->text(), QStringLiteral("イメージ調整"));
            QTimer::singleShot(0, [&] {
                CDibSheet *dib = ShownWindow<CDibSheet>();
                ASSERT_NE(dib, nullptr);
                EXPECT_EQ(dib->windowTitle(), QStringLiteral("イメージ調整"));
                // A background has no border, die-cut or shadow of its own.
                EXPECT_EQ(dib->Pages().Pages().size(), 5u);
                ASSERT_TRUE(dib->SetActivePage(dib->Pages().CropPageIndex()));
                auto *whole = ui::FindControl<QRadioButton>(dib, 1835);
                ASSERT_NE(whole, nullptr);
                whole->click();
                adjusted = true;
                if (confirm)
                    dib->PressOK();
                else
                    dib->reject();
            });
            adjust->click();
            sheet.PressOK();
        });
        EXPECT_TRUE(adjusted);
        EXPECT_EQ(Background()->m_nFitMode == FIT_STRETCH, confirm);
        EXPECT_NE(Background()->GetImageItem(), nullptr);
    }
}

// The picture buttons of the fill page open the material browser: "PDF"
// its PDF kind, "イメージ" the background kind, whose chosen file becomes
// the background's photo. A browser closed without a choice changes
// nothing.
TEST_F(PhotoBackground, ThePictureButtonChoosesInTheMaterialBrowser)
{
    testsane::UseTestBackend(); // the browser asks whether there is a scanner
    RegisterMaterialBrowser(*app);
    QDir().mkpath(tmp.filePath("photos"));
    QImage leaf(50, 50, QImage::Format_RGB32);
    leaf.fill(QColor(20, 160, 40));
    ASSERT_TRUE(leaf.save(tmp.filePath("photos/leaf.png")));
    std::vector<int> kinds;
    app->materialSheetHook = [&](QDialog &dlg) {
        auto &browser = static_cast<ViewerSheet &>(dlg);
        kinds.push_back(browser.Kind());
        if (browser.Kind() != ViewerSheet::Background) {
            browser.reject();
            return browser.result();
        }
        ShowFolderItem(browser, 1, tmp.filePath("photos"));
        browser.PressOK();
        return browser.result();
    };
    RunSheet([&](CBackGroundSheet &sheet) {
        CBackGroundColorPage &fill = sheet.FillPage();
        auto *picture = ui::FindControl<QPushButton>(&fill, 1903);
        ui::FindControl<QRadioButton>(&fill, 1888)->click();
        picture->click();
        EXPECT_EQ(sheet.m_pBackGround->GetImage()->GetWidth(), 120);
        ui::FindControl<QRadioButton>(&fill, 1894)->click();
        picture->click();
        sheet.PressOK();
    });
    EXPECT_EQ(kinds, (std::vector<int>{ViewerSheet::Pdf, ViewerSheet::Background}));
    ASSERT_NE(Background()->GetImage(), nullptr);
    EXPECT_EQ(Background()->GetImage()->GetWidth(), 50);
    EXPECT_EQ(Background()->m_fill.Kind(), BG_IMAGE);
}

// A metafile chosen in the browser is drawn into the background's picture
// by the program's own player; a file that can no longer be read when the
// choice is made says so, and the background keeps what it had.
TEST_F(PhotoBackground, AMetafileFromTheBrowserBecomesThePictureAndABrokenOneSaysSo)
{
    testsane::UseTestBackend();
    RegisterMaterialBrowser(*app);
    // A placeable metafile one inch by half an inch, filled red.
    mfbytes::Wmf wmf;
    wmf.objects = 1;
    wmf.Window(0, 0, 1440, 720).Brush(0, 0x0000FF).Select(0).Polygon({{0, 0}, {1440, 0}, {1440, 720}, {0, 720}});
    const std::vector<uint8_t> bytes = wmf.Bytes(1440, 0, 0, 1440, 720);
    for (bool good : {true, false}) {
        SCOPED_TRACE(good ? "good" : "damaged");
        const QString folder = tmp.filePath(good ? "charts" : "damaged");
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath("chart.wmf");
        auto write = [&](const QByteArray &content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        write(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
        app->materialSheetHook = [&](QDialog &dlg) {
            auto &browser = static_cast<ViewerSheet &>(dlg);
            ShowFolderItem(browser, 1, folder);
            // Damaged on the disc after its thumbnail was shown.
            if (!good)
                write("not a metafile any more");
            browser.PressOK();
            return browser.result();
        };
        messages.shown.clear();
        const int width = Background()->GetImage()->GetWidth();
        RunSheet([&](CBackGroundSheet &sheet) {
            CBackGroundColorPage &fill = sheet.FillPage();
            ui::FindControl<QRadioButton>(&fill, 1894)->click();
            ui::FindControl<QPushButton>(&fill, 1903)->click();
            sheet.PressOK();
        });
        ASSERT_NE(Background()->GetImage(), nullptr);
        if (good) {
            EXPECT_TRUE(messages.shown.empty());
            // One inch by half an inch at the screen's 96 dots per inch,
            // red where the metafile filled it.
            const CDIB *picture = Background()->GetImage();
            EXPECT_EQ(picture->GetWidth(), 96);
            EXPECT_EQ(picture->GetHeight(), 48);
            EXPECT_EQ(picture->GetPixelColor(48, 24), RGB(255, 0, 0));
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, QStringLiteral("背景用イメージの読込ができません。"));
            EXPECT_EQ(Background()->GetImage()->GetWidth(), width);
        }
    }
}
