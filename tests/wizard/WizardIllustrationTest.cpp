// The wizard's pictures: the illustration fitted where the design leaves
// room, its size bar, and the open dialog the picture and seal pages use.
#include "WizardRun.h"

#include "parts/LbGroupParts.h"
#include "parts/LbWmfParts.h"
#include "support/InputMethod.h"
#include "support/MetafileBytes.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QWheelEvent>

// A calendar with a 4:3 photograph: the picture goes into the room above the
// month, chosen in the program's open dialog with its preview.
TEST_F(WizardRun, ACalendarsPhotographStandsAboveTheMonthOnScreenAndOnPaper)
{
    QDir().mkpath(tmp.filePath("photos"));
    const QString photo = tmp.filePath("photos/家族旅行 2025年夏.jpg");
    {
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        ASSERT_TRUE(image.save(photo, "JPG"));
    }
    QString startedIn, title;
    QStringList filters;
    answers.push_back([&](QWidget *w) {
        auto *dlg = dynamic_cast<CViewFileDialog *>(w);
        if (!dlg) {
            ADD_FAILURE() << "not the open dialog with preview: " << w->windowTitle().toStdString();
            return static_cast<QDialog *>(w)->reject();
        }
        title = dlg->windowTitle();
        startedIn = dlg->FileChooser()->directory().absolutePath();
        filters = dlg->FileChooser()->nameFilters();
        auto *name = dlg->FileChooser()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(photo);
        QTest::keyClick(name, Qt::Key_Return);
    });
    CRectD picture;
    CVeskDoc *doc = Run(wiz::kCalendar, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "定形：A4");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCalendar);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
        Click(sheet.CurrentPage(), 1005);
        ASSERT_NE(sheet.Illustration(), nullptr) << messages.lastText().toStdString();
        picture = Box(sheet.Illustration());
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        Finish(sheet);
    });
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    EXPECT_EQ(title, QStringLiteral("ｲﾒｰｼﾞの読み込み"));
    EXPECT_EQ(startedIn, QDir(ViewServices::Get().UserFolder(true)).absolutePath());
    EXPECT_NE(startedIn, QDir(app->m_strExecFolder).absolutePath());
    EXPECT_TRUE(filters.join(' ').contains(QStringLiteral("*.PDF")));
    EXPECT_TRUE(filters.join(' ').contains(QStringLiteral("*.PCD")));

    CLbPage *page = doc->GetLabelPage(0);
    const CPointD size = doc->GetLabelSize(page);
    CLbParts *image = nullptr;
    double textTop = size.y;
    for (CLbParts *part : page->GetParts()) {
        if (dynamic_cast<CLbImageParts *>(part))
            image = part;
        else
            textTop = std::min(textTop, Box(part).top);
    }
    ASSERT_NE(image, nullptr);
    // As wide as the sheet, between its top and the month, its proportions kept.
    const CRectD built = Box(image);
    EXPECT_NEAR(built.left, picture.left, 1);
    EXPECT_NEAR(built.bottom, picture.bottom, 1);
    EXPECT_GE(built.top, -size.y / 2 - 1);
    EXPECT_LE(built.bottom, textTop + 1);
    EXPECT_NEAR((built.right - built.left) / (built.bottom - built.top), 4.0 / 3.0, 0.01);
    // It fills the room one way, a few millimetres clear of the month.
    EXPECT_GT(built.bottom - built.top, textTop + size.y / 2 - 50);

    // The printer gets the picture above every text of the month.
    CVeskView *view = ViewOf(*doc);
    auto inkOf = [&](CLbParts *part) {
        RecordingDc dc(4000, 4000, 254, true);
        part->DrawDirect(&dc, &view->Host);
        std::vector<QRectF> ink;
        for (const DcOp &op : dc.ops) {
            QRectF r = op.fillArea.boundingRect() | op.strokeLine.boundingRect();
            if (op.kind == DcOp::Blit)
                r |= QRectF(QPointF(op.rect.left, op.rect.top), QPointF(op.rect.right, op.rect.bottom)).normalized();
            if (!r.isEmpty())
                ink.push_back(r);
        }
        return ink;
    };
    QRectF printed;
    for (const QRectF &r : inkOf(image))
        printed |= r;
    EXPECT_GT(printed.height(), (built.bottom - built.top) * 0.9);
    for (CLbParts *part : page->GetParts()) {
        if (part == image)
            continue;
        for (const QRectF &r : inkOf(part))
            EXPECT_FALSE(printed.intersects(r)) << "the picture covers a text at " << r.top();
    }
}

// The size bar of the illustration page: its end under 大 makes the picture
// larger (up to 2.5 times), its end above 小 smaller (down to 0.625 times).
TEST_F(WizardRun, TheSizeBarMakesThePictureLargerTowardsLarge)
{
    const QString photo = tmp.filePath("photo.png");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(photo));
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = photo;
        return true;
    };
    // The wizard finished with the bar's handle dragged to one end: the
    // height of the picture as added and as built.
    auto build = [&](bool towardsLarge) {
        double added = 0, built = 0;
        CVeskDoc *doc = Run(wiz::kNameLabel, [&](CWizSheet &sheet) {
            ChoosePaper(sheet, "エーワン", "28171");
            Next(sheet);
            QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
            Next(sheet);
            ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageText);
            Next(sheet);
            ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
            auto *illust = PageOf<CWizIllust>(sheet, wiz::kPageIllust);
            Click(illust, 1005);
            ASSERT_NE(sheet.Illustration(), nullptr);
            added = Box(sheet.Illustration()).bottom - Box(sheet.Illustration()).top;
            QApplication::processEvents();
            QScrollBar *bar = illust->m_size;
            const QWidget *caption = ui::FindControl<QLabel>(illust, towardsLarge ? 1234 : 1235);
            const int captionY = caption->mapTo(illust, caption->rect().center()).y();
            const int barY = bar->mapTo(illust, bar->rect().center()).y();
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.pageStep = bar->pageStep();
            option.singleStep = bar->singleStep();
            option.upsideDown = bar->invertedAppearance();
            const QRect handle =
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            const QPoint from = handle.center();
            const QPoint to(from.x(), captionY < barY ? -40 : bar->height() + 40);
            QTest::mousePress(bar, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 8; ++i)
                QTest::mouseMove(bar, from + (to - from) * i / 8);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
            QApplication::processEvents();
            Next(sheet);
            Finish(sheet);
        });
        if (doc)
            for (CLbParts *part : doc->GetLabelPage(0)->GetParts())
                if (dynamic_cast<CLbImageParts *>(part))
                    built = Box(part).bottom - Box(part).top;
        app->CloseAllDocuments(true);
        return std::pair{added, built};
    };
    const auto [added, large] = build(true);
    ASSERT_GT(added, 0);
    EXPECT_NEAR(large / added, 2.5, 0.05);
    const auto [again, small] = build(false);
    EXPECT_NEAR(small / again, 0.625, 0.01);
}

// The cut seal page chooses its metafiles in the program's open dialog too,
// starting where the user keeps pictures when no seal came with the program.
TEST_F(WizardRun, TheCutSealPageChoosesItsMetafilesInTheOpenDialogWithPreview)
{
    QString title, startedIn;
    QStringList filters;
    answers.push_back([&](QWidget *w) {
        auto *dlg = dynamic_cast<CViewFileDialog *>(w);
        if (!dlg) {
            ADD_FAILURE() << "not the open dialog with preview: " << w->windowTitle().toStdString();
            return static_cast<QDialog *>(w)->reject();
        }
        title = dlg->windowTitle();
        startedIn = dlg->FileChooser()->directory().absolutePath();
        filters = dlg->FileChooser()->nameFilters();
        dlg->reject();
    });
    Run(wiz::kCutSeal, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "定形：A4");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutSeal);
        Click(sheet.CurrentPage(), 1005);
        EXPECT_TRUE(sheet.DesignPage()->GetParts().empty());
        Click(&sheet, 2);
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    EXPECT_EQ(title, QStringLiteral("カットシールデータの読み込み"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("メタファイル (*.wmf)")});
    EXPECT_EQ(startedIn, QDir(ViewServices::Get().UserFolder(true)).absolutePath());
}

// Under 全てのイメージ the picture dialog lists JPEG and TIFF files by every
// spelling their makers give them, and a .jpeg file chosen there becomes the
// illustration.
TEST_F(WizardRun, ThePictureDialogListsEverySpellingOfJpegAndTiff)
{
    QDir().mkpath(tmp.filePath("photos"));
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::pair<const char *, const char *> files[] = {
        {"camera.jpeg", "JPG"}, {"old.jpe", "JPG"}, {"scan.tiff", "TIFF"}, {"scan2.TIF", "TIFF"}, {"photo.JPG", "JPG"}};
    for (const auto &[name, format] : files)
        ASSERT_TRUE(image.save(tmp.filePath(QStringLiteral("photos/") + QString::fromLatin1(name)), format)) << name;
    QFile note(tmp.filePath("photos/memo.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    QStringList listed;
    answers.push_back([&](QWidget *w) {
        auto *dlg = dynamic_cast<CViewFileDialog *>(w);
        if (!dlg) {
            ADD_FAILURE() << "not the open dialog with preview: " << w->windowTitle().toStdString();
            return static_cast<QDialog *>(w)->reject();
        }
        QFileDialog *chooser = dlg->FileChooser();
        EXPECT_TRUE(chooser->selectedNameFilter().startsWith(QStringLiteral("全てのイメージ")));
        chooser->setDirectory(tmp.filePath("photos"));
        QAbstractItemView *view = nullptr;
        for (const char *name : {"listView", "treeView"})
            if (auto *v = chooser->findChild<QAbstractItemView *>(QString::fromLatin1(name)); v && v->isVisible())
                view = v;
        ASSERT_NE(view, nullptr);
        // The folder is read in the background: wait until the pictures
        // stand in the list (or a generous time has gone by).
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            listed.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                listed << view->model()->index(row, 0, root).data().toString();
            if (listed.size() >= 5)
                break;
        }
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("camera.jpeg"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    Run(wiz::kNameLabel, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "エーワン", "28171");
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
        Click(sheet.CurrentPage(), 1005);
        EXPECT_NE(sheet.Illustration(), nullptr) << messages.lastText().toStdString();
        Click(&sheet, 2);
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("camera.jpeg"), QStringLiteral("old.jpe"), QStringLiteral("photo.JPG"),
                                   QStringLiteral("scan.tiff"), QStringLiteral("scan2.TIF")}));
}

// A picture added to a POP or a business card goes into the room the design
// leaves: below the POP's headline, between the card's name and its address,
// covering none of the texts, and as large as that room lets it be.
TEST_F(WizardRun, AnAddedPictureKeepsClearOfTheDesignsTexts)
{
    const QString photo = tmp.filePath("photo.png");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(photo));
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = photo;
        return true;
    };
    const struct Case {
        int kind;
        const char *maker, *model;
        int answerPage; // the page whose answers are typed
    } cases[] = {
        {wiz::kPop, "定形", "定形：A4", wiz::kPageText},
        {wiz::kBusinessCard, "エーワン", "51002", wiz::kPageSender},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        CVeskDoc *doc = Run(c.kind, [&](CWizSheet &sheet) {
            ChoosePaper(sheet, c.maker, c.model);
            Next(sheet);
            QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
            Next(sheet);
            ASSERT_EQ(sheet.CurrentPage()->Id(), c.answerPage);
            if (c.answerPage == wiz::kPageSender) {
                auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
                Type(sender->m_edits[0], QStringLiteral("山田 太郎"));
                Type(sender->m_edits[4], QStringLiteral("株式会社サンプル"));
                Type(sender->m_edits[2], QStringLiteral("東京都千代田区丸の内1-2-3"));
            }
            Next(sheet);
            ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
            Click(sheet.CurrentPage(), 1005);
            ASSERT_NE(sheet.Illustration(), nullptr);
            Next(sheet);
            Finish(sheet);
        });
        ASSERT_NE(doc, nullptr);
        CLbPage *page = doc->GetLabelPage(0);
        const CPointD size = doc->GetLabelSize(page);
        CLbParts *picture = nullptr;
        std::vector<CRectD> texts;
        for (CLbParts *part : page->GetParts()) {
            if (dynamic_cast<CLbImageParts *>(part))
                picture = part;
            else if (dynamic_cast<CLbTextParts *>(part))
                texts.push_back(Box(part));
        }
        ASSERT_NE(picture, nullptr);
        ASSERT_FALSE(texts.empty());
        const CRectD box = Box(picture);
        for (const CRectD &t : texts)
            EXPECT_TRUE(box.right <= t.left || box.left >= t.right || box.bottom <= t.top || box.top >= t.bottom)
                << "the picture " << box.left << "," << box.top << "," << box.right << "," << box.bottom
                << " covers a text at " << t.left << "," << t.top << "," << t.right << "," << t.bottom;
        EXPECT_GE(box.left, -size.x / 2 - 1);
        EXPECT_LE(box.right, size.x / 2 + 1);
        EXPECT_GE(box.top, -size.y / 2 - 1);
        EXPECT_LE(box.bottom, size.y / 2 + 1);
        // Not a postage stamp: a centimetre high at least on the card, half
        // the sheet's width on the POP.
        EXPECT_GE(box.bottom - box.top, 90);
        if (c.kind == wiz::kPop) {
            EXPECT_GT(box.right - box.left, size.x / 2);
        }
        app->CloseAllDocuments(true);
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
}

// Business cards printed 横置き: the sheet turns, so the card's design is
// turned to read along the card; a logo added to it turns with it, standing
// as the name and the address do, on the card and clear of them.
TEST_F(WizardRun, ACardTurnedOnItsSheetTurnsItsLogoWithIt)
{
    const QString logo = tmp.filePath("logo.png");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(logo));
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = logo;
        return true;
    };
    double turnedOnPage = -1;
    CVeskDoc *doc = Run(wiz::kBusinessCard, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "エーワン", "51002");
        Click(sheet.CurrentPage(), 1251); // 横置き
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
        auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
        Type(sender->m_edits[0], QStringLiteral("山田 太郎"));
        Type(sender->m_edits[2], QStringLiteral("東京都千代田区丸の内1-2-3"));
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
        Click(sheet.CurrentPage(), 1005);
        ASSERT_NE(sheet.Illustration(), nullptr);
        // The picture the page shows is the one built.
        turnedOnPage = sheet.Illustration()->GetAngle();
        Next(sheet);
        Finish(sheet);
    });
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    CLbPage *page = doc->GetLabelPage(0);
    const CPointD size = doc->GetLabelSize(page);
    ASSERT_LT(size.x, size.y) << "the card stands on the turned sheet";
    CLbParts *picture = nullptr;
    std::vector<CLbParts *> texts;
    for (CLbParts *part : page->GetParts()) {
        if (dynamic_cast<CLbImageParts *>(part))
            picture = part;
        else if (dynamic_cast<CLbTextParts *>(part))
            texts.push_back(part);
    }
    ASSERT_NE(picture, nullptr);
    ASSERT_FALSE(texts.empty());
    for (CLbParts *t : texts)
        ASSERT_EQ(t->GetAngle(), 270) << "the design is turned";
    EXPECT_EQ(picture->GetAngle(), 270);
    EXPECT_EQ(turnedOnPage, 270);
    // Its 4:3 turned: taller than wide, on the card, clear of the texts.
    const CRectD box = Box(picture);
    EXPECT_NEAR((box.bottom - box.top) / (box.right - box.left), 4.0 / 3.0, 0.02);
    EXPECT_GE(box.left, -size.x / 2 - 1);
    EXPECT_LE(box.right, size.x / 2 + 1);
    EXPECT_GE(box.top, -size.y / 2 - 1);
    EXPECT_LE(box.bottom, size.y / 2 + 1);
    for (CLbParts *t : texts) {
        const CRectD r = Box(t);
        EXPECT_TRUE(box.right <= r.left || box.left >= r.right || box.bottom <= r.top || box.top >= r.bottom)
            << "the picture " << box.left << "," << box.top << "," << box.right << "," << box.bottom
            << " covers a text at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// A disc label's previews show its centre hole: the design page's and the
// finish page's pictures of the disc carry a dotted circle of the hole's
// size about the disc's centre.
TEST_F(WizardRun, TheDiscLabelsPreviewsShowItsHole)
{
    // Dark pixels on the circle of the hole's radius about the preview's
    // centre, out of the places looked at.
    auto ringInk = [](QWidget *preview, double caliber, double labelSize) {
        const QImage shot = preview->grab().toImage();
        // The label is fitted into the frame 5 pixels in, proportions kept.
        const double inner = std::min(preview->width(), preview->height()) - 10;
        const double r = caliber / 2 * inner / labelSize;
        const double cx = preview->width() / 2.0, cy = preview->height() / 2.0;
        int dark = 0;
        constexpr int kSteps = 180;
        for (int i = 0; i < kSteps; ++i) {
            const double a = 2 * M_PI * i / kSteps;
            bool found = false;
            for (int dr = -2; dr <= 2 && !found; ++dr) {
                const int x = int(std::lround(cx + (r + dr) * std::cos(a)));
                const int y = int(std::lround(cy + (r + dr) * std::sin(a)));
                found = shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 96;
            }
            dark += found ? 1 : 0;
        }
        return double(dark) / kSteps;
    };
    double designRing = 0, finishRing = 0;
    Run(wiz::kCdLabel, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "直接印刷", "12cm 内径46mm");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        auto *design = PageOf<CWizDesign>(sheet, wiz::kPageDesign);
        QTest::mouseClick(design->m_buttons[0], Qt::LeftButton);
        const CPointD label = sheet.GetLabelSize();
        ASSERT_EQ(label.x, label.y);
        double caliber = 0;
        for (const FORMDATA_FIXED &b : sheet.m_sheetDef.front.fixed)
            caliber = caliber > 0 ? caliber : b.cdCaliber;
        for (const FORMDATA_FREE &f : sheet.m_sheetDef.front.free)
            caliber = caliber > 0 ? caliber : f.cdCaliber;
        ASSERT_GT(caliber, 0);
        Click(design, 1372); // ﾌﾟﾚﾋﾞｭｰ: the chosen design drawn large
        ASSERT_TRUE(design->m_preview->isVisible());
        designRing = ringInk(design->m_preview, caliber, label.x);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageText);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageIllust);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        QApplication::processEvents();
        finishRing = ringInk(PageOf<CWizFin>(sheet, wiz::kPageFinish)->m_preview, caliber, label.x);
        Click(&sheet, 2);
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    // A dotted line: about half of the circle is ink.
    EXPECT_GT(designRing, 0.3);
    EXPECT_GT(finishRing, 0.3);
}

// Two seals, 横に １, then 縦に: all selected, １０ typed as the input method
// gives it, Tab. The grid is arranged on the settled 10, never on the 1 on
// the way to it, whose one cell had no room for the second picture.
TEST_F(WizardRun, ACountTypedInTwoDigitsKeepsEverySeal)
{
    mfbytes::Wmf w;
    w.objects = 1;
    w.Window(0, 0, 1440, 1440).Pen(0, 5, kCutMarkerColor).Select(0).Polygon({{0, 0}, {1440, 0}, {720, 1440}});
    const std::vector<uint8_t> bytes = w.Bytes(1440, 0, 0, 1440, 1440);
    QFile file(tmp.filePath("seal.wmf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();
    for (int i = 0; i < 2; ++i)
        answers.push_back([&](QWidget *w) {
            auto *dlg = dynamic_cast<CViewFileDialog *>(w);
            ASSERT_NE(dlg, nullptr);
            auto *name = dlg->FileChooser()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(tmp.filePath("seal.wmf"));
            QTest::keyClick(name, Qt::Key_Return);
        });
    // The groups of the design page: one per seal.
    auto seals = [](CWizSheet &sheet) {
        int n = 0;
        for (CLbParts *part : sheet.DesignPage()->GetParts())
            n += dynamic_cast<CLbGroupParts *>(part) != nullptr;
        return n;
    };
    // Into the count box: a click, all selected, the keys, then Tab.
    auto count = [](QWidget *box, const QString &typed) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box);
        Keys(Qt::CTRL | Qt::Key_A);
        TypeAsKeys(typed);
        QApplication::processEvents();
        Keys(Qt::Key_Tab);
    };
    Run(wiz::kCutSeal, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "定形：A4");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutSeal);
        Click(sheet.CurrentPage(), 1005);
        Click(sheet.CurrentPage(), 1005);
        ASSERT_EQ(seals(sheet), 2) << messages.lastText().toStdString();
        // The open dialogs gone, the sheet is the active window again.
        QApplication::setActiveWindow(&sheet);
        count(ui::FindControl(sheet.CurrentPage(), 1865), QStringLiteral("１"));
        EXPECT_EQ(sheet.m_nCutColumns, 1);
        EXPECT_EQ(seals(sheet), 2);
        count(ui::FindControl(sheet.CurrentPage(), 1863), QStringLiteral("１０"));
        EXPECT_EQ(sheet.m_nCutRows, 10);
        EXPECT_EQ(seals(sheet), 2);
        Click(&sheet, 2);
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
}

// Twelve seals on the 5 × 5 grid. A count that is no whole number from 1 to
// 10 is refused whichever way the user leaves the field, and the grid keeps
// its counts; the wheel takes 横に down to 1 and back to 5, and the seals
// without a cell on the way come back where they were, none lost.
TEST_F(WizardRun, ACutSealCountNeverCostsASeal)
{
    mfbytes::Wmf w;
    w.objects = 1;
    w.Window(0, 0, 1440, 1440).Pen(0, 5, kCutMarkerColor).Select(0).Polygon({{0, 0}, {1440, 0}, {720, 1440}});
    const std::vector<uint8_t> bytes = w.Bytes(1440, 0, 0, 1440, 1440);
    QFile file(tmp.filePath("seal.wmf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();
    constexpr int kSeals = 12;
    for (int i = 0; i < kSeals; ++i)
        answers.push_back([&](QWidget *w) {
            auto *dlg = dynamic_cast<CViewFileDialog *>(w);
            ASSERT_NE(dlg, nullptr);
            auto *name = dlg->FileChooser()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(tmp.filePath("seal.wmf"));
            QTest::keyClick(name, Qt::Key_Return);
        });
    // The seals on the design page, back-most (the first added) first, with
    // where each is drawn.
    auto seals = [](CWizSheet &sheet) {
        std::vector<std::pair<CLbParts *, CRectD>> out;
        for (CLbParts *part : sheet.DesignPage()->GetParts())
            if (dynamic_cast<CLbGroupParts *>(part)) {
                CPointD box[4];
                part->GetBoundPolygon(box, 0);
                CRectD r;
                GetBoundingRectD(4, box, r);
                out.insert(out.begin(), {part, r});
            }
        return out;
    };
    Run(wiz::kCutSeal, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "定形：A4");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutSeal);
        for (int i = 0; i < kSeals; ++i)
            Click(sheet.CurrentPage(), 1005);
        const auto before = seals(sheet);
        ASSERT_EQ(before.size(), size_t(kSeals)) << messages.lastText().toStdString();
        QApplication::setActiveWindow(&sheet);
        auto *rows = ui::FindControl<QSpinBox>(sheet.CurrentPage(), 1863);
        auto *columns = ui::FindControl<QSpinBox>(sheet.CurrentPage(), 1865);

        enum Leave { kTab, kEnter, kNext };
        const struct {
            QSpinBox *box;
            const char *typed;
            Leave leave;
        } refused[] = {
            {rows, "12", kTab},      // Qt's box showed 1 and took it
            {rows, "2.5", kEnter},   // a fraction is not cut to 2
            {columns, "0", kNext},   // below the range, left by 次へ
            {columns, "-3", kTab},
        };
        for (const auto &c : refused) {
            SCOPED_TRACE(c.typed);
            const size_t shown = messages.shown.size();
            QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(8, c.box->height() / 2));
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), c.box);
            Keys(Qt::CTRL | Qt::Key_A);
            for (const char *k = c.typed; *k; ++k)
                QTest::keyClick(QApplication::focusWidget(), *k);
            EXPECT_EQ(c.box->text(), QString::fromLatin1(c.typed)) << "the field keeps what was typed";
            if (c.leave == kNext)
                Next(sheet);
            else
                Keys(c.leave == kTab ? Qt::Key_Tab : Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(messages.shown.size(), shown + 1);
            EXPECT_EQ(messages.lastText(), QStringLiteral("シールの数は 1～10 の整数で指定してください。"));
            EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutSeal);
            EXPECT_EQ(QApplication::focusWidget(), c.box) << "the focus comes back to the refused field";
            EXPECT_EQ(c.box->text(), QStringLiteral("5"));
            EXPECT_EQ(sheet.m_nCutRows, 5);
            EXPECT_EQ(sheet.m_nCutColumns, 5);
            EXPECT_EQ(seals(sheet), before);
        }

        // Four notches down over 横に, then four up.
        auto wheel = [&](int delta) {
            const QPointF at = QRectF(columns->rect()).center();
            QWheelEvent e(at, columns->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(columns, &e);
            QApplication::processEvents();
        };
        for (int i = 0; i < 4; ++i)
            wheel(-120);
        EXPECT_EQ(sheet.m_nCutColumns, 1);
        const auto narrow = seals(sheet);
        ASSERT_EQ(narrow.size(), 5u) << "one column of five cells shows five seals";
        for (size_t i = 0; i < narrow.size(); ++i)
            EXPECT_EQ(narrow[i].first, before[i].first);
        for (int i = 0; i < 4; ++i)
            wheel(120);
        EXPECT_EQ(sheet.m_nCutColumns, 5);
        const auto again = seals(sheet);
        ASSERT_EQ(again.size(), size_t(kSeals));
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].first, before[i].first) << i;
            EXPECT_NEAR(again[i].second.left, before[i].second.left, 0.01) << i;
            EXPECT_NEAR(again[i].second.top, before[i].second.top, 0.01) << i;
        }

        // The seal removed is the one added last, even while it waits for
        // a cell.
        for (int i = 0; i < 4; ++i)
            wheel(-120);
        Click(sheet.CurrentPage(), 1098);
        for (int i = 0; i < 4; ++i)
            wheel(120);
        const auto removed = seals(sheet);
        ASSERT_EQ(removed.size(), size_t(kSeals - 1));
        for (size_t i = 0; i < removed.size(); ++i)
            EXPECT_EQ(removed[i].first, before[i].first) << i;
        Click(&sheet, 2);
    });
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
}

// The cut letters' text guard puts back the text its own page had: a text
// pasted too long on a second wizard gets that wizard's text again, not
// the one typed in the first.
TEST_F(WizardRun, TheCutLetterTextGuardKeepsEachPagesOwnText)
{
    CWizSheet first(*app, wiz::kCutLetters, app->MainFrame());
    CWizSheet second(*app, wiz::kCutLetters, app->MainFrame());
    auto *one = PageOf<CWizFontText>(first, wiz::kPageCutLetters);
    auto *two = PageOf<CWizFontText>(second, wiz::kPageCutLetters);
    ASSERT_TRUE(one && two);
    one->m_text->end(false);
    QTest::keyClicks(one->m_text, QStringLiteral("ABC"));
    EXPECT_EQ(one->m_text->text(), QStringLiteral("切り文字ABC"));
    QApplication::clipboard()->setText(QString(wiz::kCutLetterMaxBytes, QLatin1Char('x')));
    two->m_text->end(false);
    QTest::keyClick(two->m_text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(two->m_text->text(), QStringLiteral("切り文字"));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("以内で入力して下さい"))) << messages.lastText().toStdString();
}

// The calendar's finish page shows the whole A4 sheet in a few hundred
// pixels: its days and weekdays are drawn in grey levels, as the screen's
// small text is, not as black specks of strokes that fell apart.
TEST_F(WizardRun, TheCalendarsPreviewDrawsItsSmallTextInGreyLevels)
{
    Run(wiz::kCalendar, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "定形：A4");
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        for (int step = 0; step < 3 && sheet.CurrentPage()->Id() != wiz::kPageFinish; ++step)
            Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        QApplication::processEvents();
        const QImage shot = PageOf<CWizFin>(sheet, wiz::kPageFinish)->m_preview->grab().toImage();
        int dark = 0, grey = 0;
        for (int y = 6; y < shot.height() - 6; ++y)
            for (int x = 6; x < shot.width() - 6; ++x) {
                const int g = qGray(shot.pixel(x, y));
                dark += g < 60;
                grey += g >= 60 && g < 230;
            }
        ASSERT_GT(dark, 0);
        EXPECT_GT(grey, dark) << "the text's edges in grey levels";
        Click(&sheet, 2);
    });
}
