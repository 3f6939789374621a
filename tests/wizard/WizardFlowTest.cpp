// The wizard run through the application: its pages driven as a person
// would, the document it builds adopted by the application and printed.
#include "app/TestApp.h"
#include "support/PdfTools.h"

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "foundation/Geometry.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "platform/Codepage.h"
#include "platform/DcRecording.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/DocTemplate.h"
#include "props_figure/BackGroundDialog.h"
#include "view/SelectLblDlg.h"
#include "view/ViewPrintJob.h"
#include "view/VeskView.h"
#include "wizard/WizPages.h"
#include "wizard/WizSheet.h"
#include "support/InputMethod.h"
#include "support/Sjis.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace {

void CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

struct WizardFixture : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;

    void SetUp() override
    {
        app = MakeTestApp(tmp, profile);
        CopyTree(VESK_SOURCE_DIR "/data/WIZDATA", tmp.filePath("prog/WIZDATA"));
        InstallWizard(*app);
        ASSERT_TRUE(app->InitInstance());
        app->MainFrame()->show();
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
    }
    template <class T> static T *PageOf(CWizSheet &sheet, int id) { return static_cast<T *>(sheet.Page(id)); }

    // The calendar wizard on A4 up to its calendar page, the first design
    // chosen.
    void ToCalendarPage(CWizSheet &sheet)
    {
        ChoosePaper(sheet, "定形", "定形：A4", 0);
        for (int step = 0; step < 4 && sheet.CurrentPage()->Id() != wiz::kPageCalendar; ++step) {
            if (sheet.CurrentPage()->Id() == wiz::kPageDesign)
                PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
            sheet.PressNext();
        }
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCalendar) << messages.lastText().toStdString();
    }

    // The paper page on a maker's model, with the layout choice given.
    static void ChoosePaper(CWizSheet &sheet, const char *maker, const char *model, int layout)
    {
        auto *form = PageOf<CWizForm>(sheet, wiz::kPagePaper);
        form->SelectMaker(Sjis(maker));
        for (int i = 0; i < form->m_models->count(); ++i)
            if (form->m_models->item(i)->text().startsWith(QString::fromUtf8(model)))
                form->SelectLine(i);
        form->m_layoutGroup->button(layout)->click();
    }
};

} // namespace

TEST_F(WizardFixture, AddressLabelsFromPaperToPrintedSheet)
{
    std::vector<int> visited;
    app->wizardSheetHook = [&](int kind, CVeskDoc *&built) {
        CWizSheet sheet(*app, kind, app->MainFrame());
        sheet.OnInitDialog();
        sheet.show();
        auto next = [&] {
            visited.push_back(sheet.CurrentPage()->Id());
            sheet.PressNext();
        };
        ChoosePaper(sheet, "エーワン", "28171", 1); // one design per label
        next();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageLabel);
        PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected = 0;
        next();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        EXPECT_EQ(sheet.m_groups.size(), 1u);
        EXPECT_FALSE(sheet.WizardButtons() & CWizSheet::kNext); // nothing picked yet
        PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(1, false);
        next();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
        PageOf<CWizDataFile>(sheet, wiz::kPageDataFile)->m_choice->button(1)->click();
        next();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageAddressee);
        auto *atena = PageOf<CWizAtena>(sheet, wiz::kPageAddressee);
        // The design has frames for name, code and both address lines, not for departments.
        EXPECT_TRUE(atena->m_edits[0]->isEnabled());
        EXPECT_FALSE(atena->m_edits[5]->isEnabled());
        atena->m_edits[0]->setText(QStringLiteral("山田 太郎"));
        atena->m_edits[1]->setText(QStringLiteral("100-0001"));
        atena->m_edits[2]->setText(QStringLiteral("東京都千代田区1-1, 2F"));
        atena->AddRecord();
        atena->m_edits[0]->setText(QStringLiteral("佐藤 花子"));
        atena->m_edits[2]->setText(QStringLiteral("大阪府\"北\"区"));
        next();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        auto *fin = PageOf<CWizFin>(sheet, wiz::kPageFinish);
        EXPECT_FALSE(fin->m_another->isHidden());
        // The second label: the label position page again, the same design
        // and straight to the finish page, the data being in the document.
        fin->MakeAnother();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageLabel);
        PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected = 1;
        next();
        PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
        next();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        sheet.PressFinish();
        built = sheet.result() == CWizSheet::kFinished ? sheet.TakeBuiltDocument() : nullptr;
        return sheet.result();
    };
    ASSERT_EQ(app->RunWizard(wiz::kAddressLabel), 1);
    const std::vector<int> path = {wiz::kPagePaper,    wiz::kPageLabel,     wiz::kPageDesign,
                                   wiz::kPageDataFile, wiz::kPageAddressee, wiz::kPageLabel,
                                   wiz::kPageDesign};
    EXPECT_EQ(visited, path);

    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Sheet.productName, "28171");
    EXPECT_EQ(doc->SameLayout, 0);
    ASSERT_EQ(doc->Records.size(), 2u);
    // A comma and quotes in a typed address stay inside their column.
    EXPECT_EQ(doc->Records[0]->Cell(1), Sjis("東京都千代田区1-1, 2F"));
    EXPECT_EQ(doc->Records[0]->Cell(8), Sjis("山田 太郎"));
    EXPECT_EQ(doc->Records[1]->Cell(1), Sjis("大阪府\"北\"区"));
    EXPECT_EQ(doc->Records[1]->Cell(8), Sjis("佐藤 花子"));
    EXPECT_EQ(doc->ColumnTitles[8], Sjis("名前"));
    EXPECT_FALSE(doc->GetLabelPage(0)->GetParts().empty());
    EXPECT_FALSE(doc->GetLabelPage(1)->GetParts().empty());
    EXPECT_TRUE(doc->GetLabelPage(2)->GetParts().empty());

    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    const QString pdf = tmp.filePath("labels.pdf");
    PrintJobResult result;
    ASSERT_TRUE(PrintViewToPrinter(*view, pdf, app->JobOptionsForDocument(*doc), &result)) << result.error.toStdString();
    // Names are laid out with spaced characters: compare without blanks.
    const QString text = pdftools::Run("pdftotext", {"-raw", pdf, "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QStringLiteral("山田"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("佐藤"))) << text.toStdString();
}

TEST_F(WizardFixture, BackOnThePaperPageEndsTheWizardAsCancelDoes)
{
    CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    sheet.PressBack();
    EXPECT_EQ(sheet.result(), CWizSheet::kCancelled);
}

TEST_F(WizardFixture, OneDesignForAllLabelsSkipsTheLabelPageAndAFailedCopyStays)
{
    CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ChoosePaper(sheet, "エーワン", "28171", 0);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    // No design picked: Next is refused with a message.
    auto *design = PageOf<CWizDesign>(sheet, wiz::kPageDesign);
    EXPECT_EQ(design->OnNext(), -1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("ﾃﾞｻﾞｲﾝを選択してください。"));
    // A click on a thumbnail picks its design; a double click picks it and
    // goes on.
    QApplication::processEvents();
    ASSERT_TRUE(design->m_buttons[1]->isVisible());
    QTest::mouseClick(design->m_buttons[1], Qt::LeftButton);
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    EXPECT_EQ(design->m_nSelected, 1);
    QTest::mouseDClick(design->m_buttons[0], Qt::LeftButton);
    EXPECT_EQ(design->m_nSelected, 0);
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
    // A data file that cannot be copied is told and keeps the page.
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = tmp.filePath("missing.csv");
        return true;
    };
    const size_t before = messages.shown.size();
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
    EXPECT_GT(messages.shown.size(), before);
    EXPECT_TRUE(sheet.m_strMergeFile.isEmpty());
    // Cancelling the file dialog stays too, silently.
    app->fileDialogHook = [](bool, const QString &, QString &) { return false; };
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
}

TEST_F(WizardFixture, BusinessCardAnswersGetTheirMarks)
{
    CWizSheet sheet(*app, wiz::kBusinessCard, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
    auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
    EXPECT_FALSE(sender->m_edits[9]->isEnabled()); // no part for telephone 2
    sender->m_edits[0]->setText(QStringLiteral("鈴木 一郎"));
    sender->m_edits[1]->setText(QStringLiteral("150-0001"));
    sender->m_edits[8]->setText(QStringLiteral("03-1234-5678"));
    sender->m_edits[10]->setText(QStringLiteral("ichiro@example.jp"));
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
    std::map<std::string, bool> texts;
    for (const auto &[part, text] : sheet.Answers())
        texts[text] = true;
    EXPECT_TRUE(texts.count(Sjis("〒150-0001")));
    EXPECT_TRUE(texts.count("E-Mail ichiro@example.jp"));
    EXPECT_TRUE(texts.count("TEL 03-1234-5678"));
    EXPECT_TRUE(texts.count("")); // the company left empty: its part goes
}

TEST_F(WizardFixture, ACardDesignedPerLabelOpensOnThatLabelWithTheLabelSwitch)
{
    // The fourth card of ten, one design per label: the layout must open on
    // it, not on an empty first card, and offer the other labels.
    app->wizardSheetHook = [&](int kind, CVeskDoc *&built) {
        CWizSheet sheet(*app, kind, app->MainFrame());
        sheet.OnInitDialog();
        sheet.show();
        ChoosePaper(sheet, "エーワン", "51002", 1);
        sheet.PressNext();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageLabel);
        PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected = 3;
        sheet.PressNext();
        PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
        sheet.PressNext();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
        PageOf<CWizAddress>(sheet, wiz::kPageSender)->m_edits[0]->setText(QStringLiteral("鈴木 一郎"));
        while (sheet.CurrentPage()->Id() != wiz::kPageFinish && sheet.WizardButtons() & CWizSheet::kNext)
            sheet.PressNext();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        sheet.PressFinish();
        built = sheet.TakeBuiltDocument();
        return int(CWizSheet::kFinished);
    };
    ASSERT_EQ(app->RunWizard(wiz::kBusinessCard), 1);
    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->SameLayout, 0);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CurLabel, 3);
    EXPECT_FALSE(view->CurPage->GetParts().empty());
    ASSERT_NE(app->MainFrame()->LabelChangeDlg(), nullptr);
    EXPECT_TRUE(app->MainFrame()->LabelChangeDlg()->isVisible());
}

TEST_F(WizardFixture, ClickingALabelOnTheSheetChoosesIt)
{
    CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
    sheet.OnInitDialog();
    sheet.resize(600, 460);
    sheet.show();
    ChoosePaper(sheet, "エーワン", "28171", 1);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageLabel);
    auto *label = PageOf<CWizLabel>(sheet, wiz::kPageLabel);
    QApplication::processEvents();
    label->m_preview->repaint();
    // The sheet stands in the middle of the frame: its top-left label lies
    // left of and above the centre, its bottom-right one right of and below.
    const QPoint centre = label->m_preview->rect().center();
    QTest::mouseClick(label->m_preview, Qt::LeftButton, {}, centre + QPoint(-20, -label->m_preview->height() / 3));
    const int upperLeft = label->m_nSelected;
    EXPECT_GE(upperLeft, 0);
    QTest::mouseClick(label->m_preview, Qt::LeftButton, {}, centre + QPoint(20, label->m_preview->height() / 3));
    EXPECT_GE(label->m_nSelected, 0);
    EXPECT_NE(label->m_nSelected, upperLeft);
    // Outside the sheet nothing changes.
    const int chosen = label->m_nSelected;
    QTest::mouseClick(label->m_preview, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(label->m_nSelected, chosen);
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    EXPECT_EQ(sheet.m_nCurrentLabel, chosen);
}

TEST_F(WizardFixture, CutLettersTakeTheTextFacesAndSize)
{
    CWizSheet sheet(*app, wiz::kCutLetters, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ChoosePaper(sheet, "定形", "定形：A4", 0);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutLetters);
    auto *page = PageOf<CWizFontText>(sheet, wiz::kPageCutLetters);
    page->m_text->setText(QString(61, QLatin1Char('a')));
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutLetters);
    page->m_text->setText(QStringLiteral("ABC"));
    page->m_size->setCurrentText(QStringLiteral("1000"));
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutLetters);
    page->m_size->setCurrentText(QStringLiteral("72"));
    page->m_face->setCurrentIndex(0); // "ＭＳ ゴシック"
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
    CLbTextParts *text = nullptr;
    for (CLbParts *part : sheet.DesignPage()->GetParts())
        if ((text = dynamic_cast<CLbTextParts *>(part)))
            break;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "ABC");
    const TEXTSTYLE style = text->FirstCharStyle();
    EXPECT_EQ(style.JpnFace(), Sjis("ＭＳ ゴシック"));
    // The Western face follows the Japanese one when left on the pseudo entry.
    EXPECT_EQ(style.EngFace(), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(style.Size(), 720);
}

TEST_F(WizardFixture, AnIllustrationFillsTheLabelOneWayAndDragsOnlySoFar)
{
    CWizSheet sheet(*app, wiz::kNameLabel, app->MainFrame());
    sheet.OnInitDialog();
    sheet.resize(600, 460);
    sheet.show();
    ChoosePaper(sheet, "エーワン", "28171", 0);
    sheet.PressNext();
    PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageText);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
    auto *illust = PageOf<CWizIllust>(sheet, wiz::kPageIllust);
    auto *add = illust->findChild<QPushButton *>(QStringLiteral("id1005"));
    ASSERT_NE(add, nullptr);
    // Without a picture: only adding it is offered.
    EXPECT_EQ(add->text(), QStringLiteral("ｲﾒｰｼﾞの追加(&I)"));
    EXPECT_FALSE(illust->m_size->isVisible());

    // A picture far wider than the 86.4 x 42.3 mm label: as wide as the
    // label, its proportions kept, on the label above or below the name in
    // its middle.
    QImage wide(400, 50, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString path = tmp.filePath("wide.png");
    ASSERT_TRUE(wide.save(path));
    ASSERT_TRUE(illust->AddImage(path));
    CPointD box[4];
    sheet.Illustration()->GetBoundPolygon(box, 0);
    CRectD r;
    GetBoundingRectD(4, box, r);
    const CPointD label = sheet.GetLabelSize();
    EXPECT_NEAR(r.right - r.left, label.x, 1);
    EXPECT_NEAR(r.bottom - r.top, label.x / 8, 1);
    EXPECT_NEAR(r.left + r.right, 0, 1);
    EXPECT_GE(r.top, -label.y / 2 - 1);
    EXPECT_LE(r.bottom, label.y / 2 + 1);
    EXPECT_TRUE(r.top >= 0 || r.bottom <= 0) << r.top << " " << r.bottom;
    // The size bar reaches 0.6 of its height either way.
    EXPECT_EQ(illust->m_size->maximum(), int((r.bottom - r.top) * 0.6));
    EXPECT_TRUE(illust->m_size->isVisible());
    EXPECT_EQ(add->text(), QStringLiteral("ｲﾒｰｼﾞの変更(&I)"));

    QApplication::processEvents();
    illust->m_preview->repaint();
    illust->Drag(100000, -100000);
    EXPECT_DOUBLE_EQ(sheet.m_illustX, label.x / 1.2);
    EXPECT_DOUBLE_EQ(sheet.m_illustY, -label.y / 1.2);

    // Back keeps the picture where it was dragged, for the way on again.
    sheet.PressBack();
    EXPECT_NE(sheet.Illustration(), nullptr);
    EXPECT_DOUBLE_EQ(sheet.m_illustX, label.x / 1.2);
}

TEST_F(WizardFixture, BackToThePaperAfterABuiltLabelAsksFirst)
{
    CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ChoosePaper(sheet, "エーワン", "28171", 1);
    sheet.PressNext();
    PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected = 0;
    sheet.PressNext();
    PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
    sheet.PressNext();
    PageOf<CWizDataFile>(sheet, wiz::kPageDataFile)->m_choice->button(2)->click();
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
    PageOf<CWizFin>(sheet, wiz::kPageFinish)->MakeAnother();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageLabel);
    ASSERT_NE(sheet.BuiltDocument(), nullptr);

    messages.answers = {IDNO};
    sheet.PressBack();
    EXPECT_EQ(messages.lastText(), QStringLiteral("最初から作成しますか？"));
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageLabel);
    EXPECT_NE(sheet.BuiltDocument(), nullptr);

    messages.answers = {IDYES};
    sheet.PressBack();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPagePaper);
    EXPECT_EQ(sheet.BuiltDocument(), nullptr);
}

TEST_F(WizardFixture, ASingleLabelSheetOffersNoFurtherLabel)
{
    CWizSheet sheet(*app, wiz::kPostcard, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ChoosePaper(sheet, "定形", "官製はがき", 0);
    // Postcards cannot be turned.
    EXPECT_FALSE(PageOf<CWizForm>(sheet, wiz::kPagePaper)->m_orientGroup->button(1)->isEnabled());
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
    PageOf<CWizDataFile>(sheet, wiz::kPageDataFile)->m_choice->button(2)->click();
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
    EXPECT_TRUE(PageOf<CWizFin>(sheet, wiz::kPageFinish)->m_another->isHidden());
    EXPECT_TRUE(sheet.WizardButtons() & CWizSheet::kFinish);
}

TEST_F(WizardFixture, ThePostcardWizardOffersTheNewYearCardWithItsOwnDesigns)
{
    CWizSheet sheet(*app, wiz::kPostcard, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    auto *form = PageOf<CWizForm>(sheet, wiz::kPagePaper);
    form->SelectMaker(Sjis("定形"));
    QStringList lines;
    for (int i = 0; i < form->m_models->count(); ++i)
        lines << form->m_models->item(i)->text();
    EXPECT_EQ(lines, QStringList({QStringLiteral("官製はがき       "), QStringLiteral("年賀はがき       ")}));
    form->SelectLine(1);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    ASSERT_EQ(sheet.m_groups.size(), 1u);
    EXPECT_TRUE(sheet.m_groups[0].designs[0].path.contains(QStringLiteral("/NENGA/")));
    // The tall card's thumbnail stands whole inside its button.
    QApplication::processEvents();
    QPushButton *first = PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0];
    ASSERT_TRUE(first->isVisible());
    QStyleOptionButton option;
    option.initFrom(first);
    const QRect content = first->style()->subElementRect(QStyle::SE_PushButtonContents, &option, first);
    EXPECT_LE(first->iconSize().height(), content.height());
    EXPECT_LE(first->iconSize().width(), content.width());
    EXPECT_GT(first->iconSize().height(), first->iconSize().width());
    // The preview's role captions stay on the card: nothing is drawn on
    // the white around it.
    auto *design = PageOf<CWizDesign>(sheet, wiz::kPageDesign);
    design->ClickThumbnail(0, false);
    design->TogglePreview();
    design->m_preview->resize(400, 300);
    const QImage shot = design->m_preview->grab().toImage();
    const int inner = 300 - 10, cardWidth = int(inner * 1000.0 / 1480); // the card keeps its proportions
    const int left = 200 - cardWidth / 2, right = 200 + cardWidth / 2;
    int outside = 0;
    for (int y = 6; y < 294; ++y)
        for (int x = 6; x < 394; ++x)
            if ((x < left - 2 || x > right + 2) && qGray(shot.pixel(x, y)) < 200)
                ++outside;
    EXPECT_EQ(outside, 0);
    sheet.PressBack();
    form->SelectLine(0);
    sheet.PressNext();
    ASSERT_EQ(sheet.m_groups.size(), 1u);
    EXPECT_TRUE(sheet.m_groups[0].designs[0].path.contains(QStringLiteral("/HAGAKI/")));
}

TEST_F(WizardFixture, ABackgroundSetOnTheIllustrationPageGoesToTheBuiltLabel)
{
    CWizSheet sheet(*app, wiz::kNameLabel, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ChoosePaper(sheet, "エーワン", "28171", 0);
    sheet.PressNext();
    PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
    sheet.PressNext();
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
    auto *illust = PageOf<CWizIllust>(sheet, wiz::kPageIllust);
    illust->runBackgroundDialog = [](CBackGroundDialog &dlg) {
        dlg.OnInitDialog();
        dlg.show();
        dlg.ChooseKind(0);
        return IDOK;
    };
    illust->EditBackground();
    EXPECT_EQ(sheet.Background(), nullptr); // "背景なし" leaves none
    illust->runBackgroundDialog = [](CBackGroundDialog &dlg) {
        dlg.OnInitDialog();
        dlg.show();
        dlg.ChooseKind(1);
        return IDOK;
    };
    illust->EditBackground();
    ASSERT_NE(sheet.Background(), nullptr);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
    sheet.PressFinish();
    CVeskDoc *doc = sheet.TakeBuiltDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->GetLabelPage(0)->GetBackground(), nullptr);
    EXPECT_EQ(sheet.Background(), nullptr);
    app->m_pLayoutTemplate->RemoveDocument(doc);
    delete doc;
}

TEST(WizardCommandLine, TheWizardOfAKindIsAskedForOnTheCommandLine)
{
    CommandLineInfo info;
    ASSERT_TRUE(info.Parse({QStringLiteral("--wizard"), QStringLiteral("32970")}));
    EXPECT_EQ(info.shellCommand, CommandLineInfo::Wizard);
    EXPECT_EQ(info.wizardKind, 32970);
    QString bad;
    EXPECT_FALSE(CommandLineInfo().Parse({QStringLiteral("--wizard")}, &bad));
    EXPECT_FALSE(CommandLineInfo().Parse({QStringLiteral("--wizard"), QStringLiteral("labels")}, &bad));
    // A number that is no wizard's kind is refused like any unknown argument.
    EXPECT_FALSE(CommandLineInfo().Parse({QStringLiteral("--wizard"), QStringLiteral("1")}, &bad));
    EXPECT_EQ(bad, QStringLiteral("--wizard 1"));
}

TEST_F(WizardFixture, RunningAWizardLeavesTheCurrentFolderAlone)
{
    // The user started the program in a folder of their own; a relative
    // path given later must still mean a file there.
    const QString before = QDir::currentPath();
    QDir().mkpath(tmp.filePath("work"));
    ASSERT_TRUE(QDir::setCurrent(tmp.filePath("work")));
    const QString work = QDir::currentPath();
    int makers = 0;
    app->wizardSheetHook = [&](int kind, CVeskDoc *&) {
        CWizSheet sheet(*app, kind, app->MainFrame());
        sheet.OnInitDialog();
        sheet.show();
        // The wizard still finds its papers and designs.
        makers = PageOf<CWizForm>(sheet, wiz::kPagePaper)->m_makers->count();
        ChoosePaper(sheet, "エーワン", "28171", 0);
        sheet.PressNext();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        EXPECT_FALSE(sheet.m_groups.empty());
        sheet.reject();
        return int(CWizSheet::kCancelled);
    };
    app->RunWizard(wiz::kAddressLabel);
    const QString after = QDir::currentPath();
    QDir::setCurrent(before);
    EXPECT_GT(makers, 0);
    EXPECT_EQ(after, work);
}

TEST_F(WizardFixture, RecordPagesCountStepAndDelete)
{
    CWizSheet sheet(*app, wiz::kPlanner, app->MainFrame());
    auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
    sender->m_nMode = 3;
    sender->ResetRecords();
    EXPECT_EQ(sender->m_records.size(), 4u);
    auto counter = [](QWidget *page) { return ui::FindControl<QLabel>(page, 1810)->text(); };
    auto enabled = [](QWidget *page, unsigned id) { return ui::FindControl<QPushButton>(page, id)->isEnabled(); };
    EXPECT_EQ(counter(sender), QStringLiteral(" 1/ 4"));
    EXPECT_FALSE(enabled(sender, 1597));
    EXPECT_FALSE(enabled(sender, 1371));
    EXPECT_TRUE(enabled(sender, 1041));
    sender->m_edits[0]->setText(QStringLiteral("一"));
    sender->Navigate(3); // last
    EXPECT_EQ(counter(sender), QStringLiteral(" 4/ 4"));
    EXPECT_EQ(sender->m_records[0].fields[0], Sjis("一"));
    EXPECT_TRUE(sender->m_edits[0]->text().isEmpty());

    // Deleting the only addressee empties it instead of removing it.
    auto *atena = PageOf<CWizAtena>(sheet, wiz::kPageAddressee);
    atena->m_edits[0]->setText(QStringLiteral("山田"));
    atena->AddRecord();
    atena->DeleteRecord();
    EXPECT_EQ(atena->m_records.size(), 1u);
    atena->DeleteRecord();
    ASSERT_EQ(atena->m_records.size(), 1u);
    EXPECT_EQ(atena->m_records[0], wiz::AddressRecord{});
}

TEST_F(WizardFixture, TheCalendarPageTakesEveryYearWhoseHolidaysAreKnown)
{
    CWizSheet sheet(*app, wiz::kCalendar, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ASSERT_NO_FATAL_FAILURE(ToCalendarPage(sheet));
    auto *page = PageOf<CWizCalendar>(sheet, wiz::kPageCalendar);
    page->m_year->setValue(2151);
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCalendar);
    EXPECT_EQ(messages.lastText(), QStringLiteral("年数は1900～2150の範囲内で指定してください。"));
    page->m_year->setValue(2031);
    sheet.PressNext();
    EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
}

// A year or month typed that the page cannot take is refused with what is
// wrong with it: a fraction is no whole number, whatever the range; digits
// past the range are kept to be refused, never cut to a month ("123" gave
// December).
TEST_F(WizardFixture, TheCalendarPageSaysWhatIsWrongWithTheYearOrMonthTyped)
{
    CWizSheet sheet(*app, wiz::kCalendar, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ASSERT_NO_FATAL_FAILURE(ToCalendarPage(sheet));
    auto *page = PageOf<CWizCalendar>(sheet, wiz::kPageCalendar);
    QApplication::setActiveWindow(&sheet);
    const struct {
        bool month;
        const char *typed, *said;
    } cases[] = {{false, "2027.5", "年数は整数で指定してください。"},
                 {false, "２０２７。５", "年数は整数で指定してください。"},
                 {false, "2,027", "数値を入力してください。"},
                 {false, "20270", "年数は1900～2150の範囲内で指定してください。"},
                 {true, "6.5", "月数は整数で指定してください。"},
                 {true, "123", "月数は1～12の範囲内で指定してください。"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        page->m_year->setValue(2027);
        page->m_month->setValue(5);
        QSpinBox *box = c.month ? page->m_month : page->m_year;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_EQ(QApplication::focusWidget()->window(), &sheet);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeAsKeys(QString::fromUtf8(c.typed));
        EXPECT_EQ(FoldNumberText(box->cleanText()), FoldNumberText(QString::fromUtf8(c.typed))) << "not kept as typed";
        sheet.PressNext();
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCalendar);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.said));
    }
}

TEST_F(WizardFixture, FullWidthDigitsFromTheInputMethodSetTheCalendarsYearAndMonth)
{
    CWizSheet sheet(*app, wiz::kCalendar, app->MainFrame());
    sheet.OnInitDialog();
    sheet.show();
    ASSERT_NO_FATAL_FAILURE(ToCalendarPage(sheet));
    auto *page = PageOf<CWizCalendar>(sheet, wiz::kPageCalendar);
    QApplication::setActiveWindow(&sheet);
    // A click into each field, everything selected, the number committed
    // full width as the input method gives it.
    const std::pair<QSpinBox *, QString> typed[] = {{page->m_year, QStringLiteral("２０２７")},
                                                    {page->m_month, QStringLiteral("１１")}};
    for (const auto &[box, text] : typed)
        ASSERT_NO_FATAL_FAILURE(CommitInto(box, text));
    EXPECT_EQ(page->m_year->value(), 2027);
    EXPECT_EQ(page->m_month->value(), 11);
    sheet.PressNext();
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust) << messages.lastText().toStdString();
    // The design's texts answer for November 2027: its title and its days.
    ASSERT_FALSE(sheet.Answers().empty());
    for (const auto &[part, text] : sheet.Answers()) {
        std::string expected;
        ASSERT_TRUE(wiz::MonthCalendarText(static_cast<CLbTextParts *>(part)->GetText(), 2027, 11, expected));
        EXPECT_EQ(text, expected);
    }
}

namespace {

// What one part put on paper: the box of everything it drew and of each
// glyph, in layout units.
struct Ink {
    QRectF all;
    std::vector<QRectF> glyphs;
};

Ink PrintedInk(CLbParts &part, CVeskView &view)
{
    // A printer whose device units are layout units (0.1 mm).
    RecordingDc dc(4000, 4000, 254, true);
    part.DrawDirect(&dc, &view.Host);
    Ink ink;
    for (const DcOp &op : dc.ops) {
        QRectF r = op.fillArea.boundingRect() | op.strokeLine.boundingRect();
        if (r.isEmpty())
            continue;
        ink.all |= r;
        if (op.kind == DcOp::Text)
            ink.glyphs.push_back(r);
    }
    return ink;
}

QRectF BoundsOf(CLbParts &part)
{
    CPointD c[4];
    part.GetBoundPolygon(c, 0);
    CRectD r;
    GetBoundingRectD(4, c, r);
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

bool Holds(const QRectF &outer, const QRectF &inner, double slack = 2)
{
    return outer.adjusted(-slack, -slack, slack, slack).contains(inner);
}

std::string Box(const QRectF &r)
{
    return "(" + std::to_string(int(r.left())) + ", " + std::to_string(int(r.top())) + ", " +
           std::to_string(int(r.right())) + ", " + std::to_string(int(r.bottom())) + ")";
}

double LargestGlyph(const Ink &ink)
{
    double most = 0;
    for (const QRectF &g : ink.glyphs)
        most = std::max({most, g.width(), g.height()});
    return most;
}

// Layout units of a character size in points.
constexpr double Pt(double points)
{
    return points * 254.0 / 72.0;
}

// Types into a field as a person does: a click into it, everything in it
// selected, and the text committed by the input method.
void TypeInto(QLineEdit *edit, const QString &text)
{
    ASSERT_NO_FATAL_FAILURE(CommitInto(edit, text));
    EXPECT_EQ(edit->text(), text);
}

// Fills a record page's fields, by their record index, where the design has
// a part for them (the others are disabled).
void TypeFields(CWizRecordPage *page, const std::vector<std::pair<int, QString>> &fields)
{
    for (const auto &[index, text] : fields)
        if (page->m_edits[index]->isEnabled())
            TypeInto(page->m_edits[index], text);
}

void ClickButton(CWizSheet &sheet, unsigned id)
{
    auto *button = sheet.findChild<QPushButton *>(QStringLiteral("id%1").arg(id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

bool IsWordByte(char c)
{
    return std::isalnum(uint8_t(c)) != 0;
}

} // namespace

// Every design shipped with the program, finished through its wizard with
// answers as long as people give them (typed into the fields, the pages
// turned with 次へ) and drawn as the printer gets it: each text stands whole
// in its frame and on the card, no text runs into another, every answer is
// printed whole, a one-line field stays on its line and a text that wraps
// breaks between words. The postcard's address side is written vertically
// at a size for a 100 x 148 mm card, its postcode in its boxes.
TEST_F(WizardFixture, EveryShippedDesignHoldsLongAnswersWholeInTheirFramesOnTheCard)
{
    // Answers at their longest.
    const QString address = QStringLiteral("東京都千代田区丸の内1-2-3 サンプルタワー23階");
    const std::vector<std::pair<int, QString>> sender = {
        {0, QStringLiteral("山田 太郎")},
        {1, QStringLiteral("100-0005")},
        {2, address},
        {4, QStringLiteral("株式会社サンプル情報システムズ")},
        {5, QStringLiteral("第一営業本部 ソリューション営業部")},
        {8, QStringLiteral("03-1234-5678")},
        {10, QStringLiteral("taro.yamada@sample-systems.example.co.jp")},
    };
    const std::vector<std::pair<int, QString>> addressee = {
        {0, QStringLiteral("長谷川 健太郎")},
        {1, QStringLiteral("100-0005")},
        {2, QStringLiteral("神奈川県横浜市西区みなとみらい2-3-5")},
        {3, QStringLiteral("サンプルタワー23階 2301号室")},
        {4, QStringLiteral("株式会社サンプル情報システムズ")},
    };
    struct Case {
        int kind;
        const char *maker, *model;
        const char *folder;
        const char *text; // the text page's or the cut letters' answer
    } cases[] = {
        {wiz::kAddressLabel, "エーワン", "28171", "/ATENA/", nullptr},
        {wiz::kPostcard, "定形", "官製はがき", "/HAGAKI/", nullptr},
        {wiz::kPostcard, "定形", "年賀はがき", "/NENGA/", nullptr},
        {wiz::kBusinessCard, "エーワン", "51002", "/NAMECARD/", nullptr},
        {wiz::kNameLabel, "エーワン", "28171", "/NAME/", "さくら保育園 ひまわり組 やまだ はなこ"},
        {wiz::kCdLabel, "直接印刷", "12cm 内径46mm", "/CD_LABEL/", "2026年 夏休み 家族旅行 北海道・東北 写真集 Vol.3"},
        {wiz::kPop, "定形", "定形：A4", "/POP/", "冬物全品半額セール"},
        {wiz::kCalendar, "定形", "定形：A4", "/CALENDAR/", nullptr},
        {wiz::kCutLetters, "定形", "定形：A4", "/CUT/", "HAPPY BIRTHDAY"},
    };
    // Every shipped design is among the cases.
    int shipped = 0;
    QDirIterator files(QStringLiteral(VESK_SOURCE_DIR "/data/WIZDATA"), {QStringLiteral("*.VWD")}, QDir::Files,
                       QDirIterator::Subdirectories);
    for (; files.hasNext(); files.next())
        ++shipped;
    int built = 0;
    for (const Case &c : cases) {
        for (int design = 0;; ++design) {
            const std::string name = std::string(c.folder) + std::to_string(design);
            SCOPED_TRACE(name);
            int designs = 0;
            QString path;
            // What was typed, as the parts show it.
            std::vector<QString> answers;
            // The bands the design gives its texts that wrap, by wizard flag,
            // at the size of the label.
            std::map<int, QRectF> bands;
            app->wizardSheetHook = [&](int kind, CVeskDoc *&doc) {
                CWizSheet sheet(*app, kind, app->MainFrame());
                sheet.OnInitDialog();
                sheet.show();
                QApplication::setActiveWindow(&sheet);
                ChoosePaper(sheet, c.maker, c.model, 0);
                for (int step = 0; step < 12 && sheet.result() == 0; ++step) {
                    // The designs are listed once the paper is chosen.
                    if (!sheet.m_groups.empty()) {
                        designs = int(sheet.m_groups[0].designs.size());
                        if (design >= designs) {
                            sheet.reject();
                            return int(CWizSheet::kCancelled);
                        }
                        path = sheet.m_groups[0].designs[size_t(design)].path;
                    }
                        QApplication::processEvents();
                    const int id = sheet.CurrentPage()->Id();
                    switch (id) {
                    case wiz::kPageDesign:
                        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[design],
                                          Qt::LeftButton);
                        break;
                    case wiz::kPageSender: {
                        auto *page = PageOf<CWizAddress>(sheet, wiz::kPageSender);
                        TypeFields(page, sender);
                        for (const auto &[index, text] : sender)
                            if (page->m_edits[index]->isEnabled())
                                answers.push_back(text);
                        break;
                    }
                    case wiz::kPageDataFile: {
                        // Typed-in addresses (a file would ask for its name).
                        QAbstractButton *typed = PageOf<CWizDataFile>(sheet, wiz::kPageDataFile)->m_choice->button(1);
                        // On its round mark: a radio takes clicks only on its mark and caption.
                        QTest::mouseClick(typed, Qt::LeftButton, {}, QPoint(8, typed->height() / 2));
                        if (!typed->isChecked()) {
                            ADD_FAILURE() << "the data file page's choice did not take the click";
                            sheet.reject();
                            return int(CWizSheet::kCancelled);
                        }
                        break;
                    }
                    case wiz::kPageAddressee:
                        TypeFields(PageOf<CWizAtena>(sheet, wiz::kPageAddressee), addressee);
                        break;
                    case wiz::kPageText:
                        TypeInto(PageOf<CWizText>(sheet, wiz::kPageText)->m_edit, QString::fromUtf8(c.text));
                        answers.push_back(QString::fromUtf8(c.text));
                        break;
                    case wiz::kPageCutLetters:
                        TypeInto(PageOf<CWizFontText>(sheet, wiz::kPageCutLetters)->m_text, QString::fromUtf8(c.text));
                        answers.push_back(QString::fromUtf8(c.text));
                        break;
                    case wiz::kPageFinish:
                        if (CLbPage *design = sheet.DesignPage(); design && !sheet.TurnsDesign()) {
                            const CPointD label = sheet.GetLabelSize();
                            const CPointD drawn = sheet.DesignDoc()->GetLabelSize(design);
                            const double k = std::min(label.x / drawn.x, label.y / drawn.y);
                            for (CLbParts *part : design->GetParts())
                                if (auto *t = dynamic_cast<CLbTextParts *>(part);
                                    t && t->m_nReserved != 0 && t->m_layout.AutoFit() == 0) {
                                    const QRectF r = BoundsOf(*t);
                                    bands[t->m_nReserved] = QRectF(r.topLeft() * k, r.bottomRight() * k);
                                }
                        }
                        break;
                    case wiz::kPageCalendar:
                        // A month of six weeks: March 2026 begins on a Sunday.
                        PageOf<CWizCalendar>(sheet, wiz::kPageCalendar)->m_year->setValue(2026);
                        PageOf<CWizCalendar>(sheet, wiz::kPageCalendar)->m_month->setValue(3);
                        break;
                    default:
                        break;
                    }
                    ClickButton(sheet, id == wiz::kPageFinish ? 12325 : 12324);
                    if (sheet.result() == 0 && sheet.CurrentPage()->Id() == id) {
                        ADD_FAILURE() << "page " << id << " stays: " << messages.lastText().toStdString();
                        sheet.reject();
                    }
                }
                doc = sheet.result() == CWizSheet::kFinished ? sheet.TakeBuiltDocument() : nullptr;
                return sheet.result();
            };
            const int result = app->RunWizard(c.kind);
            if (design > 0 && design >= designs)
                break;
            ASSERT_EQ(result, 1) << messages.lastText().toStdString();
            ASSERT_TRUE(path.contains(QString::fromUtf8(c.folder))) << path.toStdString();
            ++built;
            CVeskDoc *doc = app->ActiveLayoutDocument();
            ASSERT_NE(doc, nullptr);
            auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
            ASSERT_NE(view, nullptr);
            CLbPage *page = doc->GetLabelPage(0);
            const CPointD size = doc->GetLabelSize(page);
            const QRectF card(-size.x / 2, -size.y / 2, size.x, size.y);
            const FORMDATA_LABEL *shape = doc->GetLabelShape(page);
            const bool round = shape && (shape->shape == SHAPE_DISC || shape->shape == SHAPE_ELLIPSE);

            std::vector<std::pair<CLbParts *, QRectF>> inks;
            std::vector<std::string> filled; // the texts of the parts the wizard filled
            int postcodeDigits = -1;
            for (CLbParts *part : page->GetParts()) {
                auto *text = dynamic_cast<CLbTextParts *>(part);
                auto *frame = dynamic_cast<CLbFrameParts *>(part);
                if (!text && !frame)
                    continue;
                const Ink ink = PrintedInk(*part, *view);
                const QRectF bounds = BoundsOf(*part);
                const std::string what = name + " part at " + std::to_string(int(bounds.left())) + "," +
                                         std::to_string(int(bounds.top()));
                if (ink.glyphs.empty()) {
                    ADD_FAILURE() << what << " prints no text";
                    continue;
                }
                // Glyphs may reach a little above their line's em box.
                EXPECT_TRUE(Holds(bounds, ink.all, std::max(5.0, 0.1 * LargestGlyph(ink))))
                    << what << ": its text leaves its frame " << Box(bounds) << " for " << Box(ink.all);
                EXPECT_TRUE(Holds(card, ink.all, 0)) << what << ": its text leaves the card";
                // Nothing is shrunk past reading.
                EXPECT_GE(LargestGlyph(ink), Pt(5)) << what;
                // A calendar leaves the upper half of the sheet to its picture.
                if (c.kind == wiz::kCalendar) {
                    EXPECT_GT(ink.all.top(), card.center().y() - 100) << what << ": its text covers the picture's room";
                }
                inks.emplace_back(part, ink.all);
                bool vertical = false;
                if (text && bands.count(text->m_nReserved)) {
                    const QRectF band = bands[text->m_nReserved];
                    EXPECT_TRUE(Holds(band, ink.all, std::max(5.0, 0.1 * LargestGlyph(ink))))
                        << what << ": its text leaves its band " << Box(band) << " for " << Box(ink.all);
                }
                if (text) {
                    vertical = text->IsVertical();
                    const std::string s = text->GetText();
                    if (text->m_nReserved != 0 || c.kind == wiz::kCutLetters)
                        filled.push_back(s);
                    // Every character is printed.
                    const QString shown = QString::fromStdString(codepage::toUtf8(s));
                    EXPECT_EQ(int(ink.glyphs.size()),
                              int(shown.size() - shown.count(QLatin1Char(' ')) - shown.count(QChar(0x3000)) -
                                  shown.count(QLatin1Char('\n'))))
                        << what << ": " << codepage::toUtf8(s);
                    const int paragraphs = int(std::count(s.begin(), s.end(), '\n')) + 1;
                    const int unpacked = text->UnpackEditBuffer();
                    const TEXTBUFF &b = *text->Buff();
                    if (text->m_layout.AutoFit() != 0) {
                        // A one-line field keeps to its line.
                        EXPECT_EQ(int(b.nLines), paragraphs) << what << ": its text wraps";
                    } else {
                        // A text that wraps breaks between words and numbers.
                        for (int i = 1; i < b.nLines; ++i) {
                            const int at = b.lines[size_t(i)].first;
                            EXPECT_FALSE(IsWordByte(char(b.text[size_t(at)])) && IsWordByte(char(b.text[size_t(at) - 1])))
                                << what << ": a word broken at line " << i << " of " << codepage::toUtf8(s);
                        }
                    }
                    if (unpacked == 1)
                        text->PackEditBuffer();
                } else {
                    vertical = frame->m_style.Vertical() != 0;
                    if (frame->m_nColumn == 0) {
                        postcodeDigits = int(ink.glyphs.size());
                        // Each digit in its own box (the boxes stand 0.5 mm
                        // inside the frame), the boxes on the card.
                        const auto boxes = frame->PostcodeBoxRects();
                        const QPointF corner = bounds.topLeft() + QPointF(5, 5);
                        for (size_t i = 0; i < ink.glyphs.size() && i < boxes.size(); ++i) {
                            const QRectF box = QRectF(QPointF(boxes[i].left, boxes[i].top),
                                                      QPointF(boxes[i].right, boxes[i].bottom))
                                                   .translated(corner);
                            EXPECT_TRUE(Holds(box, ink.glyphs[i], 0)) << what << ": digit " << i << " leaves its box";
                            EXPECT_TRUE(Holds(card, box, 0)) << what << ": box " << i << " leaves the card";
                        }
                    }
                }
                if (vertical && ink.glyphs.size() > 2) {
                    EXPECT_GT(ink.all.height(), ink.all.width()) << what << " runs across, not down";
                }
                if (round) {
                    for (const QPointF &p : {ink.all.topLeft(), ink.all.topRight(), ink.all.bottomLeft(),
                                             ink.all.bottomRight()})
                        EXPECT_LE(std::hypot(p.x() / card.width(), p.y() / card.height()), 0.5)
                            << what << ": its text leaves the round label";
                    // Nor does it reach into the centre hole, where nothing prints.
                    const double nearX = std::clamp(0.0, ink.all.left(), ink.all.right());
                    const double nearY = std::clamp(0.0, ink.all.top(), ink.all.bottom());
                    EXPECT_GE(std::hypot(nearX, nearY), shape->cdCaliber / 2) << what << ": its text runs into the hole";
                }
                // The postcard's addressee: name and address lines vertical,
                // the address at 11 to 16 points, the name at 20 to 28.
                if (c.kind == wiz::kPostcard && frame && frame->m_nColumn != 0) {
                    EXPECT_TRUE(vertical) << what;
                    const bool isName = frame->m_nColumn == 8;
                    const double most = LargestGlyph(ink);
                    EXPECT_GE(most, 0.8 * Pt(isName ? 20 : 11)) << what;
                    EXPECT_LE(most, Pt(isName ? 28 : 16)) << what;
                }
            }
            if (c.kind == wiz::kPostcard || c.kind == wiz::kAddressLabel) {
                EXPECT_EQ(postcodeDigits, 7);
            }
            // No text runs into another's.
            for (size_t i = 0; i < inks.size(); ++i)
                for (size_t j = i + 1; j < inks.size(); ++j)
                    EXPECT_FALSE(inks[i].second.intersects(inks[j].second))
                        << "texts at " << Box(BoundsOf(*inks[i].first)) << " and " << Box(BoundsOf(*inks[j].first))
                        << " overlap";
            // Each answer went whole into a part of its own.
            for (const QString &answer : answers) {
                const std::string cp = Sjis(answer.toUtf8().constData());
                const int holders = int(std::count_if(filled.begin(), filled.end(), [&](const std::string &t) {
                    return t.find(cp) != std::string::npos;
                }));
                EXPECT_EQ(holders, 1) << answer.toStdString();
            }
            // And the printed sheet shows each answer whole (read in the
            // order it is drawn, which also holds for vertical lines; the
            // long-vowel mark turned for vertical writing is a glyph without
            // a character in the PDF).
            const QString pdf = tmp.filePath("design.pdf");
            PrintJobResult printed;
            ASSERT_TRUE(PrintViewToPrinter(*view, pdf, app->JobOptionsForDocument(*doc), &printed))
                << printed.error.toStdString();
            const QRegularExpression unread(QStringLiteral("[\\sー]"));
            const QString out = pdftools::Run("pdftotext", {"-raw", pdf, "-"}).remove(unread);
            for (QString answer : answers) {
                answer.remove(unread);
                EXPECT_TRUE(out.contains(answer)) << answer.toStdString() << " not in " << out.toStdString();
            }
            app->CloseAllDocuments(true);
        }
    }
    EXPECT_EQ(built, shipped);
}

// Alt with a letter on a wizard page: Alt+N and Alt+B belong to 次へ(&N) and
// 戻る(&B) on every page, also where a page's own captions carry the same
// letters, and captions reach their fields.
namespace {

void AltKey(char key)
{
    QWidget *at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    QTest::keyClick(at, key, Qt::AltModifier);
    QApplication::processEvents();
}

} // namespace

TEST_F(WizardFixture, AltNGoesOnAndAltBGoesBackOverThePagesOwnLetters)
{
    // The sender page names its name field 名前(&N); the data file page has
    // a choice 指定しない(&N).
    for (int id : {int(wiz::kPageSender), int(wiz::kPageDataFile)}) {
        SCOPED_TRACE(id);
        CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
        // Typed-in addresses: Next goes on to the addressee page without a
        // file dialog.
        sheet.m_nDataChoice = 1;
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        sheet.SetActivePage(id);
        CWizPage *page = sheet.CurrentPage();
        ASSERT_EQ(page, sheet.Page(id));
        sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
        page->setFocus();
        QApplication::processEvents();
        sheet.m_history.push_back(wiz::kPageDesign);
        AltKey('N');
        EXPECT_NE(sheet.CurrentPage(), page);
        sheet.m_nDataChoice = 1;
        sheet.SetActivePage(id);
        sheet.SetWizardButtons(CWizSheet::kBack | CWizSheet::kNext);
        sheet.m_history = {wiz::kPageDesign};
        page->setFocus();
        AltKey('B');
        EXPECT_NE(sheet.CurrentPage(), page);
    }
}

TEST_F(WizardFixture, ACaptionsLetterReachesItsField)
{
    CWizSheet sheet(*app, wiz::kAddressLabel, app->MainFrame());
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    sheet.SetActivePage(wiz::kPageCutLetters);
    QApplication::processEvents();
    CWizPage *page = sheet.CurrentPage();
    ASSERT_EQ(page, sheet.Page(wiz::kPageCutLetters));
    page->setFocus();
    AltKey('J');
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("id1151"));
    AltKey('T');
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("id1125"));
}
