// Going back through the wizard and on again: what the user chose or typed
// on a later page is still there, and a change on an earlier page that
// would drop it asks first.
#include "WizardRun.h"

#include "parts/LbGroupParts.h"
#include "parts/LbWmfParts.h"
#include "props_figure/BackGroundDialog.h"
#include "support/MetafileBytes.h"

#include <QFileInfo>
#include <QSpinBox>

namespace {

// The wizard's state as the pages show it, in words a failure can print.
std::string Seen(CWizSheet &sheet)
{
    // Each entry becomes part of one string, so two states compare with a single EXPECT_EQ and a
    // failure prints both in full. The state is read from the pages' own members as well as from
    // the sheet, so text that a page shows but has not yet handed on counts too.
    QStringList seen;
    // Seen() runs for each kind of wizard and asks for pages that the one at hand does not visit,
    // such as the calendar page of a postcard. Page() therefore has to return a page for every id
    // used here, and the cast has to name that page's real class, as neither is checked.
    auto page = [&](int id) { return sheet.Page(id); };
    seen << QStringLiteral("label %1").arg(static_cast<CWizLabel *>(page(wiz::kPageLabel))->m_nSelected);
    auto *design = static_cast<CWizDesign *>(page(wiz::kPageDesign));
    seen << QStringLiteral("design %1 of %2").arg(design->m_nSelected).arg(design->m_tabs->currentIndex());
    seen << QStringLiteral("text %1").arg(static_cast<CWizText *>(page(wiz::kPageText))->m_edit->text());
    auto *sender = static_cast<CWizAddress *>(page(wiz::kPageSender));
    // Only the text of a filled field is noted, not its index or its record: a lost text shows up,
    // one that moved to another field does not.
    for (const wiz::AddressRecord &r : sender->m_records)
        for (const std::string &field : r.fields)
            if (!field.empty())
                seen << QStringLiteral("sender %1").arg(QString::fromStdString(field));
    seen << QStringLiteral("year %1").arg(static_cast<CWizCalendar *>(page(wiz::kPageCalendar))->m_year->text());
    auto *data = static_cast<CWizDataFile *>(page(wiz::kPageDataFile));
    seen << QStringLiteral("data %1").arg(data->m_choice->checkedId());
    auto *addressee = static_cast<CWizAtena *>(page(wiz::kPageAddressee));
    // The first field is noted even when it is empty, so the number of records is compared as well
    // as the names.
    for (const wiz::AddressRecord &r : addressee->m_records)
        seen << QStringLiteral("addressee %1").arg(QString::fromStdString(r.fields[0]));
    // Without a picture the entry is left out altogether, so losing the picture changes the string
    // just as moving or resizing it does.
    if (sheet.Illustration()) {
        const CRectD box = PartBox(sheet.Illustration());
        seen << QStringLiteral("picture %1x%2 at %3,%4 step %5")
                    .arg(box.right - box.left)
                    .arg(box.bottom - box.top)
                    .arg(sheet.m_illustX)
                    .arg(sheet.m_illustY)
                    .arg(sheet.m_nIllustStep);
    }
    seen << QStringLiteral("background %1").arg(sheet.Background() != nullptr);
    int seals = 0;
    // Groups count as seals only in the cut seal wizard. The other kinds report 0, whatever groups
    // their design holds.
    if (sheet.Kind() == wiz::kCutSeal && sheet.DesignPage())
        for (CLbParts *part : sheet.DesignPage()->GetParts())
            seals += dynamic_cast<CLbGroupParts *>(part) != nullptr;
    seen << QStringLiteral("seals %1").arg(seals);
    seen << QStringLiteral("letters %1").arg(static_cast<CWizFontText *>(page(wiz::kPageCutLetters))->m_text->text());
    return seen.join(QStringLiteral("; ")).toStdString();
}

} // namespace

// The fixture keeps two files ready for the file dialogs that the illustration and seal pages
// open. FillPage() makes one choice on the current page, and Seen() then tells whether the choice
// survived.
struct WizardBack : WizardRun {
    QString photo, seal;

    void SetUp() override
    {
        WizardRun::SetUp();
        photo = tmp.filePath("photo.png");
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // An ASSERT that fails in SetUp() makes GoogleTest skip the test body, so no test runs
        // without its files.
        ASSERT_TRUE(picture.save(photo));
        mfbytes::Wmf w;
        // The pen is the one object of the metafile, which is why the count is 1 and Select()
        // takes index 0.
        w.objects = 1;
        w.Window(0, 0, 1440, 1440).Pen(0, 5, kCutMarkerColor).Select(0).Polygon({{0, 0}, {1440, 0}, {720, 1440}});
        const std::vector<uint8_t> bytes = w.Bytes(1440, 0, 0, 1440, 1440);
        seal = tmp.filePath("seal.wmf");
        QFile file(seal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The write may still sit in QFile's buffer; the file is complete on disk once its
        // destructor closes it at the end of SetUp().
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    }

    // The field clicked, what it holds selected, the new text typed.
    static void Retype(QWidget *field, const QString &text)
    {
        // The click lands 8 pixels from the left edge at half height: on the text, and away from
        // the arrows a spin box has on its right.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        // The focus may rest on a child, such as the line edit within a spin box. The keys below
        // therefore go to the focus widget and not to the field itself.
        ASSERT_TRUE(focus == field || field->isAncestorOf(focus));
        // With everything selected, the first key typed replaces the old content; otherwise a
        // second visit would add to it.
        Keys(Qt::CTRL | Qt::Key_A);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    }

    // What a user does on each page on the way to the finish page: a label,
    // the last design in sight, words, a year, typed addresses, a picture
    // moved and sized with a background, seals.
    void FillPage(CWizSheet &sheet)
    {
        // An ASSERT that fails in here or in Retype() leaves only that function, so a caller that
        // must stop has to ask HasFatalFailure() itself.
        CWizPage *page = sheet.CurrentPage();
        switch (page->Id()) {
        case wiz::kPageLabel: {
            auto *label = PageOf<CWizLabel>(sheet, wiz::kPageLabel);
            // repaint() draws at once instead of waiting for the event loop, so the click meets a
            // sheet that is already drawn.
            label->m_preview->repaint();
            const QPoint centre = label->m_preview->rect().center();
            QTest::mouseClick(label->m_preview, Qt::LeftButton, {},
                              centre + QPoint(20, label->m_preview->height() / 3));
            // A label other than the first is needed: with label 0 chosen, a fall back to the
            // first label would go unnoticed.
            ASSERT_GT(label->m_nSelected, 0);
            break;
        }
        case wiz::kPageDesign: {
            auto *design = PageOf<CWizDesign>(sheet, wiz::kPageDesign);
            // Taking the last visible button gives an index above 0 wherever several designs are
            // offered, so a selection reset to the first one shows.
            QPushButton *last = nullptr;
            for (QPushButton *b : design->m_buttons)
                if (b->isVisible())
                    last = b;
            ASSERT_NE(last, nullptr);
            QTest::mouseClick(last, Qt::LeftButton);
            break;
        }
        case wiz::kPageText:
            Retype(PageOf<CWizText>(sheet, wiz::kPageText)->m_edit, QStringLiteral("Summer trip"));
            break;
        case wiz::kPageSender: {
            // The name, or the first field the design has a part for.
            auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
            QLineEdit *field = nullptr;
            // Entries of m_edits may be null, and a field without a part in the design is
            // disabled; both are passed over, and the first usable one wins.
            for (QLineEdit *e : sender->m_edits)
                if (!field && e && e->isVisible() && e->isEnabled())
                    field = e;
            ASSERT_NE(field, nullptr);
            Retype(field, QStringLiteral("Taro"));
            break;
        }
        case wiz::kPageCalendar:
            Retype(PageOf<CWizCalendar>(sheet, wiz::kPageCalendar)->m_year, QStringLiteral("2030"));
            // Leaving the field ends the editing of the spin box, as it does for a user who goes
            // on to the next control.
            Keys(Qt::Key_Tab);
            break;
        case wiz::kPageDataFile:
            // This choice leads on to the addressee page, which the expected pages of the postcard
            // and address label cases rely on.
            Click(page, 1665);
            break;
        case wiz::kPageAddressee: {
            auto *addressee = PageOf<CWizAtena>(sheet, wiz::kPageAddressee);
            Retype(addressee->m_edits[0], QStringLiteral("Hanako"));
            Click(page, 1002);
            Retype(addressee->m_edits[0], QStringLiteral("Jiro"));
            break;
        }
        case wiz::kPageIllust: {
            auto *illust = PageOf<CWizIllust>(sheet, wiz::kPageIllust);
            // The hook stays installed after this function returns. It uses only the member photo,
            // reached through this; a captured local would be gone by the time of a later call.
            app->fileDialogHook = [&](bool, const QString &, QString &name) {
                name = photo;
                return true;
            };
            Click(page, 1005);
            ASSERT_NE(sheet.Illustration(), nullptr);
            QApplication::processEvents();
            const QPoint from = illust->m_preview->rect().center();
            // The drag of 15 by 10 pixels takes the picture off its starting place, so that the
            // position printed by Seen() is one the user gave.
            QTest::mousePress(illust->m_preview, Qt::LeftButton, {}, from);
            QTest::mouseMove(illust->m_preview, from + QPoint(15, 10));
            QTest::mouseRelease(illust->m_preview, Qt::LeftButton, {}, from + QPoint(15, 10));
            // A click on the bar under its handle: one page smaller.
            QTest::mouseClick(illust->m_size, Qt::LeftButton, {},
                              QPoint(illust->m_size->width() / 2, illust->m_size->height() - 20));
            // The dialog is shown but not run modally, which would wait for a user. Kind 1 gives a
            // background to keep, whereas kind 0 would leave none. The lambda captures nothing, so
            // it can outlive this call.
            illust->runBackgroundDialog = [](CBackGroundDialog &dlg) {
                dlg.OnInitDialog();
                dlg.show();
                dlg.ChooseKind(1);
                return IDOK;
            };
            Click(page, 1100);
            break;
        }
        case wiz::kPageCutSeal:
            app->fileDialogHook = [&](bool, const QString &, QString &name) {
                name = seal;
                return true;
            };
            Click(page, 1005);
            Click(page, 1005);
            break;
        case wiz::kPageCutLetters:
            Retype(PageOf<CWizFontText>(sheet, wiz::kPageCutLetters)->m_text, QStringLiteral("HELLO"));
            break;
        default:
            break;
        }
    }
};

// Every wizard with designs, walked to its finish page with something done
// on every page, then back with 戻る to the paper page and on again with
// 次へ alone: every page shows what it had, and the finish page the same
// state.
TEST_F(WizardBack, EveryPageKeepsWhatWasDoneOnItThroughBackAndNext)
{
    // The pages listed leave out the paper page and the finish page. The cases with perLabel set
    // start with the label page, which the choice of one design per label brings in.
    struct Case {
        int kind;
        const char *maker, *model;
        bool perLabel;
        std::vector<int> pages; // the pages after the paper page
    } cases[] = {
        {wiz::kCutSeal, "定形", "定形：A4", false, {wiz::kPageCutSeal}},
        {wiz::kCutLetters, "定形", "定形：A4", false, {wiz::kPageCutLetters}},
        {wiz::kCdLabel, "直接印刷", "12cm 内径46mm", false, {wiz::kPageDesign, wiz::kPageText, wiz::kPageIllust}},
        {wiz::kPop, "定形", "定形：A4", false, {wiz::kPageDesign, wiz::kPageText, wiz::kPageIllust}},
        {wiz::kNameLabel,
         "エーワン",
         "28171",
         true,
         {wiz::kPageLabel, wiz::kPageDesign, wiz::kPageText, wiz::kPageIllust}},
        {wiz::kCalendar, "定形", "定形：A4", false, {wiz::kPageDesign, wiz::kPageCalendar, wiz::kPageIllust}},
        {wiz::kBusinessCard, "エーワン", "51002", false, {wiz::kPageDesign, wiz::kPageSender, wiz::kPageIllust}},
        {wiz::kPostcard,
         "定形",
         "官製はがき",
         false,
         {wiz::kPageDesign, wiz::kPageSender, wiz::kPageDataFile, wiz::kPageAddressee}},
        {wiz::kAddressLabel,
         "エーワン",
         "28171",
         true,
         {wiz::kPageLabel, wiz::kPageDesign, wiz::kPageDataFile, wiz::kPageAddressee}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(wiz::KindName(c.kind));
        Run(c.kind, [&](CWizSheet &sheet) {
            ChoosePaper(sheet, c.maker, c.model);
            if (c.perLabel)
                Click(sheet.CurrentPage(), 1019);
            std::vector<int> walked;
            // The longest path here takes five steps, four pages and the finish page. The limit of
            // 8 ends the loop when a page refuses to go on; that page is then listed repeatedly
            // and the comparison below fails with the last message.
            for (int step = 0; step < 8 && sheet.CurrentPage()->Id() != wiz::kPageFinish; ++step) {
                Next(sheet);
                const int id = sheet.CurrentPage()->Id();
                if (id == wiz::kPageFinish)
                    break;
                walked.push_back(id);
                FillPage(sheet);
                // The check covers the whole test so far, so after a fatal failure in one case the
                // later ones stop at their first page too.
                if (HasFatalFailure())
                    return;
            }
            ASSERT_EQ(walked, c.pages) << messages.lastText().toStdString();
            // The state is taken on the finish page, after Next has left the last page filled, so
            // it is what all later steps must match.
            const std::string before = Seen(sheet);

            std::vector<int> back;
            for (int step = 0; step < 8 && sheet.CurrentPage()->Id() != wiz::kPagePaper; ++step) {
                Click(&sheet, 12323);
                back.push_back(sheet.CurrentPage()->Id());
                // Comparing after every single step back names the page on which something was
                // lost, even if the way forward would restore it.
                EXPECT_EQ(Seen(sheet), before) << "back on page " << back.back();
            }
            ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPagePaper);
            std::vector<int> forward;
            // Nothing is filled in on this way, so each page must let Next through on the strength
            // of what it kept.
            for (int step = 0; step < 8 && sheet.CurrentPage()->Id() != wiz::kPageFinish; ++step) {
                Next(sheet);
                forward.push_back(sheet.CurrentPage()->Id());
            }
            // This loop also notes the finish page, which c.pages does not hold. For the CD label,
            // design, text, illustration and finish become the first three.
            forward.pop_back();
            EXPECT_EQ(forward, c.pages) << messages.lastText().toStdString();
            EXPECT_EQ(Seen(sheet), before);
            // 2 is IDCANCEL: the wizard is closed without building a document, as only its pages
            // matter here.
            Click(&sheet, 2);
        });
        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    }
}

// Name labels, one design per label: the second label, a design and a
// picture chosen. Back on the paper page "すべて同じ" would drop the label
// chosen: the wizard asks. No keeps everything on the paper page; Yes goes
// on without the label, and the design and the picture, which the paper
// leaves as they were, stay.
TEST_F(WizardBack, AChangeOfPaperThatDropsALaterChoiceAsksFirst)
{
    Run(wiz::kNameLabel, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "エーワン", "28171");
        Click(sheet.CurrentPage(), 1019);
        for (int page : {wiz::kPageLabel, wiz::kPageDesign, wiz::kPageText, wiz::kPageIllust}) {
            Next(sheet);
            ASSERT_EQ(sheet.CurrentPage()->Id(), page);
            FillPage(sheet);
        }
        // Both choices are noted before going back, to tell afterwards what was dropped from what
        // was kept.
        const int design = PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_nSelected;
        const int label = PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected;
        while (sheet.CurrentPage()->Id() != wiz::kPagePaper)
            Click(&sheet, 12323);
        Click(sheet.CurrentPage(), 1399);
        // Counting from here shows that Next asks exactly one question, and that it comes with
        // Next and not with the click on the layout choice.
        const size_t shown = messages.shown.size();

        // The answer has to be in place before Next, as the question is asked and answered within
        // that call.
        messages.answers = {IDNO};
        Next(sheet);
        ASSERT_EQ(messages.shown.size(), shown + 1);
        EXPECT_EQ(messages.lastText(),
                  QStringLiteral("この変更で、後のページで選んだﾗﾍﾞﾙの位置が取り消されます。よろしいですか？"));
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPagePaper);
        EXPECT_EQ(PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected, label);
        // The page already shows the new layout choice, but the sheet takes it over only once the
        // question is answered with Yes.
        EXPECT_EQ(sheet.m_bSameLayout, 0);

        messages.answers = {IDYES};
        Next(sheet);
        // With one design for all labels there is no label to pick, so Next passes over the label
        // page.
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        // -1 stands for no label chosen on the page, while the sheet itself falls back to label 0,
        // the one the common design is made on.
        EXPECT_EQ(PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected, -1);
        EXPECT_EQ(sheet.m_nCurrentLabel, 0);
        EXPECT_EQ(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_nSelected, design);
        // The design page offers Next only with a design picked, so the kept selection must have
        // been counted again on entering the page.
        EXPECT_TRUE(sheet.WizardButtons() & CWizSheet::kNext);
        // Two steps, over the text page to the illustration page, without touching either.
        Next(sheet);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
        EXPECT_NE(sheet.Illustration(), nullptr);
        Click(&sheet, 2);
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
}
