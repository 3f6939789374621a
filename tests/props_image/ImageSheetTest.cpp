// The image sheet driven as a user drives it: an image part's properties in
// a design view, the pages' checks, their cached previews, the outline and
// level-correction dialogs, and the replace question.
#include "view/ViewFixture.h"

#include "foundation/DibBits.h"
#include "foundation/widgets/PaletteColors.h"
#include "codeparts/LbFrameParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "props_parts/MergeFrameSheets.h"
#include "parts/LbWmfParts.h"
#include "parts/PartGeometry.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_image/BackRotate.h"
#include "props_image/DibBokashi.h"
#include "props_image/DibBright.h"
#include "props_image/DibCheck.h"
#include "props_image/DibEffect.h"
#include "props_image/DibFilter.h"
#include "props_image/DibFrame.h"
#include "props_image/DibFrameBezierLine.h"
#include "props_image/DibHarituke.h"
#include "props_image/DibKirinuki.h"
#include "props_image/DibPreview.h"
#include "props_image/DibSheet.h"
#include "props_image/DibStyle.h"
#include "props_image/DibTrans.h"
#include "props_image/ImageSheets.h"
#include "view/InsertServices.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"
#include "support/InputMethod.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

constexpr unsigned kProperties = 32870;

QString Photo()
{
    return QStringLiteral(VESK_FIXTURES "/image/board-photo.jpg");
}

struct SheetServices : ViewServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    std::function<int(ui::PropertySheet &)> answer;
    QStringList pages;
    QString first;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        pages.clear();
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            pages << sheet.GetPage(i)->Caption();
        sheet.OnInitDialog();
        sheet.show();
        first = sheet.GetActivePage()->Caption();
        const int result = answer ? answer(sheet) : 2;
        sheet.hide();
        return result;
    }
};

template <typename P> P *Find(ui::PropertySheet &sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (auto *p = dynamic_cast<P *>(sheet.GetPage(i)))
            return p;
    return nullptr;
}

template <typename P> P *Page(ui::PropertySheet &sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (auto *p = dynamic_cast<P *>(sheet.GetPage(i))) {
            EXPECT_TRUE(sheet.SetActivePage(i));
            return p;
        }
    return nullptr;
}

// Turns a check box of a page on by a click, unless it is on already.
void CheckOn(QWidget *page, unsigned id)
{
    auto *box = ui::FindControl<QCheckBox>(page, id);
    ASSERT_NE(box, nullptr);
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
}

struct ImageSheet : ViewFixture {
    SheetServices services;
    ViewServices *previous = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        RegisterImageSheets(services.registry);
        previous = ViewServices::Install(&services);
        Open(0);
    }
    void TearDown() override
    {
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
    CLbImageParts *AddPhoto()
    {
        auto *part = new CLbImageParts(CRectD(-300, -200, 300, 200));
        EXPECT_TRUE(part->LoadImageFile(Photo()));
        view->CurPage->AddPart(part);
        view->CurPage->Select(part, 1);
        return part;
    }
    IMAGEEFFECT EffectOf(CLbImageParts *part)
    {
        IMAGEEFFECT e;
        part->GetProperty(kPropImageEffect, &e, nullptr);
        return e;
    }
    void Properties() { view->OnCmdMsg(kProperties, nullptr); }
    // The crop page comes with the adjustment of a background's picture: the
    // sheet of a background holding the part's picture.
    void AdjustAsBackground(CLbImageParts *part)
    {
        CLbBackGround background;
        ASSERT_TRUE(background.SetImageItem(CloneImageItem(part->GetImageItem())));
        ASSERT_TRUE(services.registry.adjustBackgroundImage);
        services.registry.adjustBackgroundImage(*view, background, view);
    }
};

// The part is cut to shape on the die-cut page; a crop page against the
// label, which the part does not draw, is not offered.
TEST_F(ImageSheet, APhotoIsCutAsAHeartFadedAndShadowedThroughTheSheet)
{
    CLbImageParts *part = AddPhoto();
    const IMAGEEFFECT before = EffectOf(part);
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *frame = Page<CDibFrame>(sheet);
        frame->PickCell(8); // ハート
        EXPECT_EQ(frame->Record().DieCutShape(), 8);

        auto *fade = Page<CDibBokashi>(sheet);
        fade->m_fade->click();
        fade->m_buttons[12]->click(); // an elliptic fade
        auto *shadow = Page<CDibEffect>(sheet);
        shadow->m_check->click();
        shadow->m_x->setText(QStringLiteral("5"));

        // The check page shows the combined picture.
        auto *check = Page<CDibCheck>(sheet);
        EXPECT_NE(check->CheckedPicture(), nullptr);
        EXPECT_EQ(check->DrawnRecord().DieCutShape(), 8);
        return sheet.PressOK() ? 1 : 2;
    };
    Properties();
    EXPECT_EQ(services.first, QStringLiteral("枠"));
    EXPECT_EQ(services.pages, (QStringList{"枠", "透明", "型抜き", "画質調整 ", "特殊効果", "影", "パターンぼかし",
                                           " イメージ確認 ", "位置"}));
    const IMAGEEFFECT after = EffectOf(part);
    EXPECT_EQ(after.DieCutShape(), 8);
    EXPECT_EQ(after.FadeMask().kind, 2);
    EXPECT_EQ(part->GetShadow().nOn, 1);
    EXPECT_EQ(part->GetShadow().nOffsetX, 5);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    view->Host.Undo();
    EXPECT_TRUE(EffectOf(static_cast<CLbImageParts *>(view->CurPage->GetParts().front())) == before);
}

TEST_F(ImageSheet, PagesRefuseOutOfRangeValuesWithTheirMessages)
{
    AddPhoto();
    const struct {
        const char *message;
        std::function<ui::PropertyPage *(ui::PropertySheet &)> set;
    } cases[] = {
        {"太さは0～20の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibStyle>(s);
             p->m_check->click();
             p->m_width->setText(QStringLiteral("25"));
             EXPECT_EQ(p->Record().BorderWidth(), 0); // stored as 0 at once
             return p;
         }},
        {"許容範囲は0～100の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibTrans>(s);
             p->m_check->click();
             p->m_tolerance->setText(QStringLiteral("101"));
             return p;
         }},
        {"明るさは -100 ～ 100 の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibBright>(s);
             p->m_edits[0]->setText(QStringLiteral("150"));
             EXPECT_EQ(p->Record().Brightness(), 0); // ignored while typing
             return p;
         }},
        // What is no number is refused like a number out of range.
        {"ｶﾞﾝﾏ補正値は0.01～5.00の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibBright>(s);
             p->m_edits[2]->setText(QStringLiteral("nan"));
             return p;
         }},
        {"ｺﾝﾄﾗｽﾄは -100 ～ 100 の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibBright>(s);
             p->m_edits[1]->setText(QStringLiteral("1e300"));
             return p;
         }},
        // A whole-number field takes no fraction: 80.5 is not 80.
        {"明るさは -100 ～ 100 の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibBright>(s);
             p->m_edits[0]->setText(QStringLiteral("８０。５"));
             return p;
         }},
        {"許容範囲は0～100の間で指定してください。",
         [](ui::PropertySheet &s) {
             auto *p = Page<CDibTrans>(s);
             p->m_check->click();
             p->m_tolerance->setText(QStringLiteral("inf"));
             return p;
         }},
        {"ぼかしパターンを指定してください。",
         [](ui::PropertySheet &s) {
             // A fade that no preset has shows no pattern chosen.
             IMAGEEFFECT &r = Find<CDibBokashi>(s)->Record();
             FADEMASKPARAM f = r.FadeMask();
             f.kind = 1, f.centred = 9, f.direction = 5;
             r.SetFadeMask(f);
             auto *p = Page<CDibBokashi>(s);
             EXPECT_TRUE(p->m_fade->isChecked());
             EXPECT_EQ(p->m_nSelected, -1);
             return p;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        services.answer = [&](ui::PropertySheet &sheet) {
            ui::PropertyPage *page = c.set(sheet);
            EXPECT_FALSE(sheet.PressOK());
            EXPECT_EQ(sheet.GetActivePage(), page);
            return 2;
        };
        Properties();
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

// Each number field of the pages typed into as the user does: the page's tab
// clicked, a click into the field, what it holds selected, the keys typed and
// OK. A whole-number field takes no fraction and nothing but one number;
// what it refuses comes back with the page's message, the focus in the field
// and the part unchanged.
TEST_F(ImageSheet, NumberFieldsTakeTheWholeNumberTypedOrRefuseIt)
{
    AddPhoto();
    using Stored = std::function<double(CLbImageParts &)>;
    auto effect = [this](std::function<double(const IMAGEEFFECT &)> of) -> Stored {
        return [this, of](CLbImageParts &p) { return of(EffectOf(&p)); };
    };
    const struct {
        QString tab;
        unsigned field;
        std::function<void(QWidget *page)> setUp; // puts the field in use
        QString message, pastRange;
        std::vector<std::pair<QString, double>> takes; // the rest is refused
        Stored stored;
    } fields[] = {
        {"枠", 1163, [](QWidget *page) { CheckOn(page, 1161); }, "太さは0～20の間で指定してください。", "２１",
         {{"１２", 12}}, effect([](const IMAGEEFFECT &e) { return e.BorderWidth(); })},
        {"透明", 1670, [](QWidget *page) { CheckOn(page, 1599); }, "許容範囲は0～100の間で指定してください。", "１０１",
         {{"１２", 12}}, effect([](const IMAGEEFFECT &e) { return e.Tolerance(); })},
        {"画質調整 ", 1524, nullptr, "明るさは -100 ～ 100 の間で指定してください。", "１０１",
         {{"１２", 12}, {"－５", -5}}, effect([](const IMAGEEFFECT &e) { return e.Brightness(); })},
        {"画質調整 ", 1110, nullptr, "ｶﾞﾝﾏ補正値は0.01～5.00の間で指定してください。", "５。０１",
         {{"２。５", 2.5}}, effect([](const IMAGEEFFECT &e) { return e.Gamma(); })},
        {"特殊効果", 2166,
         [](QWidget *page) {
             auto *list = page->findChild<QListWidget *>();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->item(EFFECT_MOSAIC)).center());
             ASSERT_EQ(list->currentRow(), EFFECT_MOSAIC);
         },
         "2～32 の数字を入力してください。", "３３", {{"１２", 12}},
         effect([](const IMAGEEFFECT &e) { return e.MosaicEffectBlock(); })},
        // A shadow offset past an end stays in the field as typed and is
        // refused, never put back as that end under the typing.
        {"影", 1431, [](QWidget *page) { CheckOn(page, 1430); }, "影の位置は -50～50 の間で指定してください。", "５１",
         {{"１２", 12}, {"－５", -5}}, [](CLbImageParts &p) { return p.GetShadow().nOffsetX; }},
        {"パターンぼかし", 2226, [](QWidget *page) { CheckOn(page, 2190); },
         "見える量は 0 ～ 99 の間で指定してください。", "１００", {{"１２", 12}},
         effect([](const IMAGEEFFECT &e) { return e.FadeMask().start; })},
    };
    for (const auto &f : fields) {
        QStringList inputs = {"８０。５", "５。５", "１２ａ", "２．３．４", "－５", "", f.pastRange};
        for (const auto &[text, value] : f.takes)
            if (!inputs.contains(text))
                inputs << text;
        for (const QString &input : inputs) {
            SCOPED_TRACE((f.tab + " " + QString::number(f.field) + " \"" + input + "\"").toStdString());
            auto *part = static_cast<CLbImageParts *>(view->CurPage->GetParts().front());
            if (!view->CurPage->IsSelected(part))
                view->CurPage->Select(part, 1);
            const IMAGEEFFECT before = EffectOf(part);
            const IMAGESHADOW shadowBefore = part->GetShadow();
            const size_t undo = view->Host.UndoCount();
            const auto taken = std::find_if(f.takes.begin(), f.takes.end(),
                                            [&](const auto &t) { return t.first == input; });
            bool refused = false;
            services.answer = [&](ui::PropertySheet &sheet) {
                sheet.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
                QTabBar *bar = sheet.findChild<QTabWidget *>()->tabBar();
                int tab = 0;
                while (tab < bar->count() && bar->tabText(tab) != f.tab)
                    ++tab;
                EXPECT_LT(tab, bar->count());
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
                ui::PropertyPage *page = sheet.GetActivePage();
                EXPECT_EQ(page->Caption(), f.tab);
                if (f.setUp)
                    f.setUp(page);
                auto *field = ui::FindControl<QLineEdit>(page, f.field);
                EXPECT_NE(field, nullptr);
                if (!field)
                    return 2;
                // The input method is told the field takes numbers.
                EXPECT_TRUE(field->inputMethodHints() & Qt::ImhPreferLatin);
                QTest::mouseClick(field, Qt::LeftButton);
                EXPECT_EQ(QApplication::focusWidget(), field);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                if (input.isEmpty())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
                else
                    TypeAsKeys(input);
                messages.shown.clear();
                sheet.setResult(0);
                for (QPushButton *b : sheet.findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("OK"))
                        QTest::mouseClick(b, Qt::LeftButton);
                if (sheet.result() == 1)
                    return 1;
                refused = true;
                EXPECT_FALSE(messages.shown.empty());
                if (!messages.shown.empty()) {
                    EXPECT_EQ(messages.shown.back().text, f.message);
                }
                EXPECT_EQ(sheet.GetActivePage(), page);
                EXPECT_EQ(QApplication::focusWidget(), field);
                return 2;
            };
            Properties();
            part = static_cast<CLbImageParts *>(view->CurPage->GetParts().front());
            if (taken != f.takes.end()) {
                EXPECT_FALSE(refused);
                EXPECT_EQ(f.stored(*part), taken->second);
            } else {
                EXPECT_TRUE(refused);
                EXPECT_TRUE(EffectOf(part) == before);
                const IMAGESHADOW shadowAfter = part->GetShadow();
                EXPECT_EQ(std::memcmp(&shadowBefore, &shadowAfter, sizeof shadowBefore), 0);
                EXPECT_EQ(view->Host.UndoCount(), undo);
            }
        }
    }
}

// The previews are built once per change, not at every paint.
TEST_F(ImageSheet, PreviewsAreBuiltOncePerChange)
{
    AddPhoto();
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *filter = Page<CDibFilter>(sheet);
        filter->m_list->setCurrentRow(EFFECT_EMBOSS);
        filter->Preview()->Render();
        filter->Preview()->Render();
        EXPECT_EQ(filter->m_nBuilds, 1);
        filter->m_list->setCurrentRow(EFFECT_MOSAIC);
        EXPECT_EQ(filter->m_size->text(), QStringLiteral("8"));
        filter->Preview()->Render();
        EXPECT_EQ(filter->m_nBuilds, 2);

        auto *bright = Page<CDibBright>(sheet);
        bright->Preview()->Render();
        bright->Preview()->Render();
        EXPECT_EQ(bright->m_nBuilds, 1);
        bright->m_blur[3]->click();
        EXPECT_EQ(bright->Record().Blur(), 100);
        bright->Preview()->Render();
        EXPECT_EQ(bright->m_nBuilds, 2);

        auto *fade = Page<CDibBokashi>(sheet);
        fade->Preview()->Render();
        fade->Preview()->Render();
        EXPECT_EQ(fade->m_nBuilds, 1);
        return 2;
    };
    Properties();
}

TEST_F(ImageSheet, TransparencyPicksKeyColoursFromThePreview)
{
    AddPhoto();
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *p = Page<CDibTrans>(sheet);
        p->m_topLeft->click(); // before transparency: only the flag
        p->m_check->click();   // now the top-left pixel is taken
        const CDIB *preview = p->Data().preview;
        EXPECT_EQ(p->Record().KeyColor(0), preview->GetPixelColor(0, 0));
        // Box 0 follows the corner: clicks into the picture pick nothing.
        const COLORREF key0 = p->Record().KeyColor(0);
        p->Preview()->Render();
        p->PreviewClicked(p->Preview()->Area().center());
        EXPECT_EQ(p->Record().KeyColor(0), key0);
        p->SelectBox(1);
        p->PreviewClicked(p->Preview()->Area().center());
        EXPECT_NE(p->Record().KeyColor(1), IMAGEEFFECT::kUnusedKey);
        p->ClearClicked();
        EXPECT_EQ(p->Record().KeyColor(1), IMAGEEFFECT::kUnusedKey);
        p->SelectBox(0);
        p->ClearClicked();
        EXPECT_EQ(p->Record().KeyColor(0), RGB(255, 255, 255));
        EXPECT_FALSE(p->m_topLeft->isChecked());
        return 2;
    };
    Properties();
}

TEST_F(ImageSheet, DieCutWindowSetsThePartSizeOnThePositionPage)
{
    AddPhoto();
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *frame = Page<CDibFrame>(sheet);
        frame->PickCell(1);
        const QRect w = frame->Window();
        // The right edge pulled in to half the width.
        frame->PressAt(QPoint(w.x() + w.width(), w.center().y()));
        frame->MoveTo(QPoint(w.center().x(), w.center().y()));
        frame->ReleaseAt({});
        EXPECT_EQ(frame->Record().WindowWidth(), 50);
        // Below 10 % the width stays.
        frame->PressAt(QPoint(frame->Window().x() + frame->Window().width(), w.center().y()));
        frame->MoveTo(QPoint(frame->Window().x() + 2, w.center().y() + 5));
        frame->ReleaseAt({});
        EXPECT_EQ(frame->Record().WindowWidth(), 50);
        auto *position = dynamic_cast<CPositionPage *>(sheet.GetPage(sheet.GetPageCount() - 1));
        EXPECT_EQ(position->m_strWidth, QStringLiteral("30.0"));
        EXPECT_EQ(position->m_strHeight, QStringLiteral("40.0"));
        return sheet.PressOK() ? 1 : 2;
    };
    Properties();
    CLbParts *part = view->CurPage->GetParts().front();
    CRectD box;
    GetBoundingRectD(int(part->GetPointCount()), part->PointArray(), box);
    EXPECT_NEAR(box.right - box.left, 300, 1);
    EXPECT_NEAR(box.bottom - box.top, 400, 1);
}

TEST_F(ImageSheet, ADieCutWindowIsKeptAndSizesThePart)
{
    CLbImageParts *part = AddPhoto();
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *frame = Page<CDibFrame>(sheet);
        frame->PickCell(8); // ハート
        const QRect w = frame->Window();
        frame->PressAt(QPoint(w.x() + w.width(), w.center().y()));
        frame->MoveTo(QPoint(w.center().x(), w.center().y()));
        frame->ReleaseAt({});
        EXPECT_EQ(frame->Record().WindowWidth(), 50);
        // Another page and back: the window stays.
        Page<CDibBright>(sheet);
        Page<CDibFrame>(sheet);
        EXPECT_EQ(frame->Record().WindowWidth(), 50);
        EXPECT_NEAR(frame->Window().width(), w.width() / 2, 1);
        return sheet.PressOK() ? 1 : 2;
    };
    Properties();
    const IMAGEEFFECT cut = EffectOf(part);
    EXPECT_EQ(cut.DieCutShape(), 8);
    EXPECT_EQ(cut.WindowWidth(), 50);
    CRectD box;
    GetBoundingRectD(int(part->GetPointCount()), part->PointArray(), box);
    EXPECT_NEAR(box.right - box.left, 300, 1);
}

// The mean width of the mosaic blocks across a middle row, as a share of
// the picture's width (runs of one pixel are the blends at block edges).
double BlockShare(int width, const std::function<QRgb(int x)> &pixel)
{
    int runs = 0, covered = 0, run = 1;
    for (int x = 1; x <= width; ++x) {
        if (x < width && pixel(x) == pixel(x - 1)) {
            ++run;
            continue;
        }
        if (run >= 2)
            ++runs, covered += run;
        run = 1;
    }
    return runs ? double(covered) / runs / width : 1.0;
}

// A photo 2000 pixels wide, every column its own colour, on the label and
// selected.
CLbImageParts *AddWidePhoto(CVeskView &view, const QTemporaryDir &dir)
{
    QImage photo(2000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, x / 8, 128));
    const QString path = dir.filePath("wide.png");
    if (!photo.save(path))
        return nullptr;
    auto *part = new CLbImageParts(CRectD(-300, -150, 300, 150));
    if (!part->LoadImageFile(path)) {
        delete part;
        return nullptr;
    }
    view.CurPage->AddPart(part);
    view.CurPage->Select(part, 1);
    return part;
}

// The share of the width one mosaic block covers on paper.
double PrintedBlockShare(CLbImageParts &part)
{
    RasterDc dc(600, 300, 254, 254);
    dc.SetPrinting(true);
    dc.SetWindowOrg(-300, -150);
    part.Draw(&dc, nullptr);
    const QImage paper = dc.Image();
    return BlockShare(paper.width(), [&](int x) { return paper.pixel(x, paper.height() / 2); });
}

double PreviewBlockShare(const CDIB *preview)
{
    EXPECT_NE(preview, nullptr);
    if (!preview)
        return 0;
    return BlockShare(preview->GetWidth(),
                      [&](int x) { return QRgb(preview->GetPixelColor(x, preview->GetHeight() / 2)); });
}

TEST_F(ImageSheet, AMosaicPreviewOfALargePhotoShowsTheBlocksThatPrint)
{
    QTemporaryDir dir;
    CLbImageParts *part = AddWidePhoto(*view, dir);
    ASSERT_NE(part, nullptr);

    double shown = 0;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *filter = Page<CDibFilter>(sheet);
        filter->m_list->setCurrentRow(EFFECT_MOSAIC);
        filter->m_size->setText(QStringLiteral("32"));
        shown = PreviewBlockShare(filter->EffectPreview());
        return sheet.PressOK() ? 1 : 2;
    };
    Properties();
    ASSERT_EQ(EffectOf(part).MosaicEffectBlock(), 32);
    const double printed = PrintedBlockShare(*part);
    // 32 of 2000 pixels: 1.6 % of the width a block, on paper and on screen.
    EXPECT_NEAR(printed, 0.016, 0.004);
    EXPECT_NEAR(shown / printed, 1.0, 0.3);
}

TEST_F(ImageSheet, TheQualityPagesMosaicPreviewOfALargePhotoShowsTheBlocksThatPrint)
{
    QTemporaryDir dir;
    CLbImageParts *part = AddWidePhoto(*view, dir);
    ASSERT_NE(part, nullptr);

    double shown = 0, checked = 0;
    int frosting = -1, frostingShown = -1;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *quality = Page<CDibBright>(sheet);
        quality->m_mosaic->click();
        quality->m_mosaicSizes[4]->click(); // 32 pixels
        shown = PreviewBlockShare(quality->ProcessedPreview());
        // Frosted glass of 10 pixels of the photo: as many of the preview's
        // as the preview is smaller.
        auto *filter = Page<CDibFilter>(sheet);
        filter->m_list->setCurrentRow(EFFECT_FROSTED_GLASS);
        filter->m_size->setText(QStringLiteral("10"));
        auto *check = Page<CDibCheck>(sheet);
        checked = PreviewBlockShare(check->CheckedPicture());
        if (const CDIB *picture = check->CheckedPicture())
            frostingShown = int(std::lround(10.0 * picture->GetWidth() / 2000));
        frosting = check->DrawnRecord().SpecialEffect() == EFFECT_FROSTED_GLASS ? check->DrawnRecord().EffectSize() : 0;
        // Printed with the mosaic alone, to measure its blocks on paper.
        filter = Page<CDibFilter>(sheet);
        filter->m_list->setCurrentRow(EFFECT_NONE);
        return sheet.PressOK() ? 1 : 2;
    };
    Properties();
    ASSERT_EQ(EffectOf(part).Mosaic(), 32);
    ASSERT_EQ(EffectOf(part).SpecialEffect(), EFFECT_NONE);
    const double printed = PrintedBlockShare(*part);
    EXPECT_NEAR(printed, 0.016, 0.004);
    EXPECT_NEAR(shown / printed, 1.0, 0.3) << "the quality page";
    EXPECT_NEAR(checked / printed, 1.0, 0.3) << "the check page";
    EXPECT_GT(frostingShown, 0);
    EXPECT_EQ(frosting, frostingShown) << "the frosting on the check page";
}

// A record from a document with a damaged outline: the outline dialog starts
// empty instead of dividing by a zero size.
TEST_F(ImageSheet, OutlineDialogDropsADamagedStoredOutline)
{
    CDibSheet sheet(QStringLiteral("イメージ"), services.palette);
    auto image = std::make_unique<CDIB>();
    {
        QImage q(40, 30, QImage::Format_RGB888);
        q.fill(Qt::red);
        CLbImageParts p(CRectD(0, 0, 40, 30));
        const QString path = QDir::temp().filePath("vesk-outline.png");
        ASSERT_TRUE(q.save(path));
        ASSERT_TRUE(p.LoadImageFile(path));
        ASSERT_TRUE(image->Copy(*p.GetImageDib()));
    }
    IMAGEEFFECT &r = sheet.Data().effect;
    r.SetDieCutShape(kDieCutUserOutline);
    r.SetOutlineRefWidth(0);
    r.SetOutlinePointCount(40);
    sheet.Data().source = image.get();
    sheet.OnInitDialog();
    auto *frame = Page<CDibFrame>(sheet);
    frame->runBezier = [](CDibFrameBezierLine &dlg) {
        dlg.OnInitDialog();
        EXPECT_TRUE(dlg.Outline().IsEmpty());
        // Drawn anew: four clicks and a double click close the curve.
        const QRect ir = dlg.OutlineRect();
        const QPoint pts[] = {ir.topLeft() + QPoint(5, 5), ir.topRight() + QPoint(-5, 5),
                              ir.bottomRight() - QPoint(5, 5), ir.bottomLeft() + QPoint(5, -5)};
        dlg.PressAt(pts[0]);
        dlg.ReleaseAt(pts[0]);
        for (int i = 1; i < 4; ++i) {
            dlg.MoveTo(pts[i]);
            dlg.ReleaseAt(pts[i]);
        }
        dlg.DoubleClick(pts[3]);
        EXPECT_FALSE(dlg.IsDrawing());
        EXPECT_EQ(dlg.Outline().AnchorCount(), 4);
        return 1;
    };
    frame->BezierClicked();
    EXPECT_EQ(r.DieCutShape(), kDieCutUserOutline);
    EXPECT_EQ(r.OutlinePointCount(), 13);
    EXPECT_GT(r.OutlineRefWidth(), 1);

    // Cancelled, the outline stays as it was.
    frame->runBezier = [](CDibFrameBezierLine &dlg) {
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.Outline().AnchorCount(), 4);
        return 2;
    };
    frame->BezierClicked();
    EXPECT_EQ(r.DieCutShape(), kDieCutUserOutline);
    sheet.PressCancel();
}

TEST_F(ImageSheet, LevelAndOutlineDialogsLayThePhotoOnceAndDrawTheMarksOverIt)
{
    CDIB photo;
    MemBlock bits = CreateBlank24BitBits(1200, 900);
    ASSERT_EQ(photo.Attach(bits), 0);
    IMAGEEFFECT record;
    const QColor mark(128, 0, 255);

    CBackRotate level(&photo, &photo);
    level.m_pRecord = &record;
    level.OnInitDialog();
    level.m_canvas->Render();
    level.ClickAt({40, 60});
    for (int x = 60; x <= 120; x += 10) {
        level.MoveTo({x, 60});
        const QImage shown = level.m_canvas->Render();
        // The rubber line reaches the mouse at every move.
        EXPECT_EQ(shown.pixelColor(x - 5, 60), mark) << x;
    }
    EXPECT_EQ(level.m_canvas->PicturePaints(), 1);

    CDibFrameBezierLine outline(&photo, &record);
    outline.OnInitDialog();
    outline.m_canvas->Render();
    outline.PressAt({60, 60});
    outline.ReleaseAt({60, 60});
    for (int x = 100; x <= 200; x += 20) {
        outline.MoveTo({x, 120});
        outline.m_canvas->Render();
    }
    EXPECT_EQ(outline.m_canvas->PicturePaints(), 1);
}

TEST_F(ImageSheet, LevelCorrectionRefusesALineOfOnePoint)
{
    CBackRotate dlg(nullptr, nullptr);
    dlg.OnInitDialog();
    const QPoint a(100, 100);
    dlg.ClickAt(a);
    dlg.ClickAt(a); // the same point again does not end the line
    EXPECT_EQ(dlg.m_state, 1);
    dlg.ClickAt({200, 90});
    EXPECT_EQ(dlg.m_state, 2);
    // Nudging the start onto the end is refused as well.
    dlg.m_endRadio->setChecked(true);
    dlg.m_end = a + QPoint(1, 0);
    EXPECT_TRUE(dlg.Nudge(-1, 0));
    EXPECT_NE(dlg.m_end, dlg.m_start);
    dlg.OnOK();
    EXPECT_TRUE(std::isfinite(dlg.m_dAngle));
    EXPECT_NEAR(dlg.m_dAngle, 0, 0.01);
}

TEST_F(ImageSheet, LevelPositionRefusesATypedPlaceThatIsNoNumber)
{
    CDIB photo;
    MemBlock bits = CreateBlank24BitBits(1200, 900);
    ASSERT_EQ(photo.Attach(bits), 0);
    IMAGEEFFECT record;
    for (const char *typed : {"nan", "inf", "1e300"}) {
        SCOPED_TRACE(typed);
        CBackRotate dlg(&photo, &photo);
        dlg.m_pRecord = &record;
        dlg.m_nMode = 1;
        dlg.OnInitDialog();
        dlg.ClickAt(dlg.m_canvas->Area().center());
        ASSERT_EQ(dlg.m_state, 1);
        dlg.m_x->setText(QString::fromLatin1(typed));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0) << "stays open";
        EXPECT_EQ(dlg.m_offsetPercent, QPoint());
        dlg.m_x->setText(QStringLiteral("0"));
        dlg.m_y->setText(QString::fromLatin1(typed));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0) << "stays open";
    }
}

} // namespace

namespace {

TEST_F(ImageSheet, PasteTypeLaysThePictureIntoTheFrameAndLeavesNoCrop)
{
    auto picture = std::make_unique<CDIB>();
    {
        MemBlock bits = MemBlock::Alloc(40 + 600 * 100);
        std::memset(bits.data(), 0, bits.size());
        uint8_t *h = bits.data();
        h[0] = 40, h[4] = 200, h[8] = 100, h[12] = 1, h[14] = 24;
        ASSERT_EQ(picture->Attach(bits), 0);
    }
    IMAGEEFFECT record;
    record.SetWindowWidth(60);
    record.SetWindowOffsetX(10);
    record.SetCropRotation(30);
    CDibHarituke page;
    page.m_pImage = picture.get();
    page.m_pRecord = &record;
    page.m_frameSize = QSize(500, 500);
    page.m_nPasteType = 0;
    page.OnInitDialog();
    EXPECT_TRUE(page.m_types[0]->isChecked());
    // A wide picture in a square frame, by its height: twice as wide as the
    // window, centred on it.
    const QRect w = page.Window(), p = page.PictureRect();
    EXPECT_EQ(p.height(), w.height());
    EXPECT_EQ(p.width(), 2 * w.height());
    EXPECT_EQ(p.center().x(), w.center().x());
    EXPECT_LT(p.left(), w.left());
    page.m_types[2]->click();
    EXPECT_EQ(page.m_nPasteType, 2);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(record.WindowWidth(), 100);
    EXPECT_EQ(record.WindowOffsetX(), 0);
    EXPECT_EQ(record.CropRotation(), 0);
}

} // namespace

namespace {

// A turned metafile takes a new angle and width in one go: turned first,
// then scaled about the corner of its old turned box.
TEST_F(ImageSheet, AMetafileTakesItsAngleAndThenItsSize)
{
    auto *part = new CLbWmfParts(CRectD(-200, -100, 200, 100));
    part->SetAngle(90);
    view->CurPage->AddPart(part);
    view->CurPage->Select(part, 1);
    bool apply = true;
    services.answer = [&](ui::PropertySheet &sheet) {
        apply = sheet.ApplyButton()->isVisible();
        auto *page = dynamic_cast<CPositionPage *>(sheet.GetActivePage());
        EXPECT_NE(page, nullptr);
        ui::FindControl<QLineEdit>(page, 1106)->setText(QStringLiteral("0.0"));
        ui::FindControl<QLineEdit>(page, 1128)->setText(QStringLiteral("60.0"));
        return sheet.PressOK() ? 1 : 2;
    };
    Properties();
    EXPECT_EQ(services.pages, QStringList{"位置"});
    EXPECT_FALSE(apply);
    EXPECT_EQ(part->GetAngle(), 0);
    CRectD box;
    GetBoundingRectD(int(part->GetPointCount()), part->PointArray(), box);
    EXPECT_NEAR(box.right - box.left, 600, 1);
    EXPECT_NEAR(box.bottom - box.top, 300, 1); // a turned part keeps its proportions
    // The page's position is the old turned box's corner.
    EXPECT_NEAR(box.left, -100, 1);
    EXPECT_NEAR(box.top, -200, 1);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

} // namespace

namespace {

TEST_F(ImageSheet, CropAngleIsTakenWithinATurnAndALevelledTurnIsKeptAsReturned)
{
    CLbImageParts *part = AddPhoto();
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *crop = Page<CDibKirinuki>(sheet);
        crop->m_fits[FIT_CROP]->click();
        // A turn within the range is taken as it is typed; the field is
        // never written under the typing.
        for (const char *typed : {"359.9", "0", "12.5"}) {
            SCOPED_TRACE(typed);
            crop->m_angle->setText(QString::fromUtf8(typed));
            EXPECT_EQ(crop->m_angle->text(), QString::fromUtf8(typed));
            EXPECT_NEAR(crop->Record().CropRotation(), ReadNumber(QString::fromUtf8(typed)).value_or(-1), 1e-9);
        }
        // What is no number, only its start or out of the range ("-15"
        // became 0.05 as the text put right under the typing took the 5)
        // leaves the turn as it was and is refused when the page is left.
        for (const char *typed : {"１２ａ", "", "－", "２．３．４", "-1", "-15", "400"}) {
            SCOPED_TRACE(typed);
            crop->m_angle->setText(QString::fromUtf8(typed));
            EXPECT_EQ(crop->m_angle->text(), QString::fromUtf8(typed));
            EXPECT_NEAR(crop->Record().CropRotation(), 12.5, 1e-9);
            messages.shown.clear();
            EXPECT_FALSE(crop->OnKillActive());
            EXPECT_EQ(messages.lastText(), QStringLiteral("回転角度は 0 ～ 359.9 の間で指定してください。"));
        }
        crop->m_angle->setText(QStringLiteral("１２。５"));
        EXPECT_TRUE(crop->OnKillActive());
        // A level correction of about -2.5 degrees: the record keeps it, the
        // controls show 357.5 and the slider stands at 358.
        crop->runLevel = [](CBackRotate &dlg) {
            dlg.OnInitDialog();
            dlg.ClickAt({100, 110});
            dlg.ClickAt({330, 100}); // atan(10 / -230), -2.49 degrees
            dlg.OnOK();
            return 1;
        };
        crop->m_fits[FIT_JUST]->click();
        crop->LevelClicked(0);
        EXPECT_TRUE(crop->m_fits[FIT_CROP]->isChecked());
        double stored;
        std::memcpy(&stored, crop->Record().data() + 64, 8);
        EXPECT_NEAR(stored, -2.49, 0.001); // kept negative, as returned
        EXPECT_EQ(crop->m_angle->text(), QStringLiteral("357.5"));
        EXPECT_EQ(crop->m_slider->value(), 358);
        // Leaving the page in a fit mode drops the crop and the turn.
        crop->m_fits[FIT_JUST]->click();
        EXPECT_TRUE(crop->OnKillActive());
        EXPECT_EQ(crop->Record().WindowWidth(), 100);
        EXPECT_EQ(crop->Record().CropRotation(), 0);
        return 2;
    };
    AdjustAsBackground(part);
}

} // namespace

namespace {

TEST_F(ImageSheet, AnImageMergeFrameTakesItsBorderAndPasteType)
{
    RegisterMergeFrameSheets(services.registry);
    auto *frame = new CLbFrameParts;
    frame->m_nKind = CLbFrameParts::kImage;
    frame->m_nColumn = 0;
    frame->AddPoint({0, 0});
    frame->SetSize(nullptr, 200, 100, {0, 0});
    view->CurPage->AddPart(frame);
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *paste = Page<CDibHarituke>(sheet);
        EXPECT_TRUE(paste->m_types[std::clamp(int(frame->m_imageEffect.Reserved(3)), 0, 3)]->isChecked());
        paste->m_types[1]->click();
        auto *border = Page<CDibStyle>(sheet);
        border->m_check->click();
        return sheet.PressOK() ? 1 : 2;
    };
    view->ShowPartProperties(frame);
    EXPECT_EQ(services.pages, (QStringList{"枠", "イメージの枠", "貼り付けタイプ", "位置"}));
    EXPECT_EQ(frame->m_imageEffect.Reserved(3), 1);
    EXPECT_EQ(frame->m_imageEffect.BorderOn(), 1);
}

} // namespace

namespace {

// The crop frame of the level and position dialogs: the desk-grey line
// drawn round the crop.
QRect CropFrame(const QImage &shown)
{
    QRect frame;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == QColor(0xC0, 0xC0, 0xC0))
                frame |= QRect(x, y, 1, 1);
    return frame;
}

// The level and position dialogs show the part of the photo that the crop
// keeps at full strength and the rest faded, and the crop frame covers
// exactly that part: no strip of the full-strength photo shows outside it,
// whatever window the crop page left (here 80 % wide and 79 % high, as a
// corner drag rounds them).
TEST_F(ImageSheet, TheLevelAndPositionFramesCoverWhatTheCropKeeps)
{
    CLbImageParts *part = AddPhoto();
    // A photo of one pure colour: full strength is pure blue, faded is not.
    {
        MemBlock bits = CreateBlank24BitBits(600, 400);
        DibLayout l;
        ASSERT_TRUE(GetDibLayout(bits, l));
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                l.row(bits.data(), y)[3 * x] = 255;
        ASSERT_TRUE(part->SetPackedDib(bits));
    }
    const QColor full(0, 0, 255);
    int checked = 0;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *crop = Page<CDibKirinuki>(sheet);
        crop->m_fits[FIT_CROP]->click();
        crop->Record().SetWindowWidth(80);
        crop->Record().SetWindowHeight(79);
        crop->Record().SetWindowOffsetX(3);
        crop->Record().SetWindowOffsetY(-4);
        for (int mode : {0, 1}) {
            SCOPED_TRACE(mode == 0 ? "level" : "position");
            crop->runLevel = [&](CBackRotate &dlg) {
                dlg.OnInitDialog();
                const QImage shown = dlg.m_canvas->Render();
                const QRect frame = CropFrame(shown);
                EXPECT_GT(frame.width(), 50);
                EXPECT_GT(frame.height(), 50);
                // One pixel outside the frame all round: faded; one pixel
                // inside its line: full strength.
                for (int x = frame.left() + 2; x <= frame.right() - 2; ++x) {
                    EXPECT_NE(shown.pixelColor(x, frame.top() - 1), full) << x;
                    EXPECT_NE(shown.pixelColor(x, frame.bottom() + 1), full) << x;
                    EXPECT_EQ(shown.pixelColor(x, frame.top() + 1), full) << x;
                    EXPECT_EQ(shown.pixelColor(x, frame.bottom() - 1), full) << x;
                }
                for (int y = frame.top() + 2; y <= frame.bottom() - 2; ++y) {
                    EXPECT_NE(shown.pixelColor(frame.left() - 1, y), full) << y;
                    EXPECT_NE(shown.pixelColor(frame.right() + 1, y), full) << y;
                    EXPECT_EQ(shown.pixelColor(frame.left() + 1, y), full) << y;
                    EXPECT_EQ(shown.pixelColor(frame.right() - 1, y), full) << y;
                }
                ++checked;
                return 2;
            };
            crop->LevelClicked(mode);
        }
        return 2;
    };
    AdjustAsBackground(part);
    EXPECT_EQ(checked, 2);
}

} // namespace

namespace {

// A picture with clear pixels in the level and position dialogs: its clear
// pixels show the dialog's white both inside the crop frame and in the
// faded part round it, not a washed-out grey of the colour they hold.
TEST_F(ImageSheet, ClearPixelsStayClearInTheFadedPartOfTheLevelAndPositionDialogs)
{
    CLbImageParts *part = AddPhoto();
    // Clear black all over but for an opaque blue middle.
    QImage picture(600, 400, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    for (int y = 150; y < 250; ++y)
        for (int x = 250; x < 350; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(part->SetPicture(picture));
    int checked = 0;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *crop = Page<CDibKirinuki>(sheet);
        crop->m_fits[FIT_CROP]->click();
        crop->Record().SetWindowWidth(80);
        crop->Record().SetWindowHeight(80);
        for (QPushButton *button : {crop->m_level, crop->m_position}) {
            SCOPED_TRACE(button->text().toStdString());
            crop->runLevel = [&](CBackRotate &dlg) {
                dlg.OnInitDialog();
                const QImage shown = dlg.m_canvas->Render();
                const QRect frame = CropFrame(shown);
                EXPECT_GT(frame.width(), 50);
                const int x = frame.left() + frame.width() / 4;
                for (int y : {frame.top() - 3, frame.top() + 3}) {
                    const QColor c = shown.pixelColor(x, y);
                    EXPECT_TRUE(c.red() > 240 && c.green() > 240 && c.blue() > 240)
                        << (y < frame.top() ? "faded" : "kept") << " " << c.name().toStdString();
                }
                ++checked;
                return 2;
            };
            QTest::mouseClick(button, Qt::LeftButton);
        }
        return 2;
    };
    AdjustAsBackground(part);
    EXPECT_EQ(checked, 2);
}

} // namespace
