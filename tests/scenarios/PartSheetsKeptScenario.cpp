// The sheets of the parts that size themselves from what they hold (a
// barcode, an art text, a seal), opened by プロパティ on a part placed and
// sized finer than the tenth of a millimetre the position page shows:
// their OK with nothing typed leaves the layout as saved byte for byte,
// and what is changed on the sheet still reaches the part.
#include "Scenario.h"

#include "codeparts/LbBarcodeParts.h"
#include "parts/LbStampParts.h"
#include "parts/StampLayout.h"
#include "support/SampleLayout.h"
#include "support/Sjis.h"
#include "textengine/ArtTextFixtures.h"
#include "textparts/LbArtTextParts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct PartSheetsKept : Scenario {
    CLbBarcodeParts *bar = nullptr, *bare = nullptr;
    CLbArtTextParts *art = nullptr;
    CLbStampParts *seal = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Start());
        OpenBuiltLayout(QStringLiteral("fine.VPF"), [](CVeskDoc &doc) {
            CLbPage &page = *doc.FrontPages[0];
            page.AddPart(sample::Jan13({100, -250}));
            // A barcode whose file gave it no sizes: the page shows its
            // kind's in their place.
            CLbBarcodeParts *bare = sample::Jan13({100, 150});
            bare->m_strBarHeight.clear();
            bare->m_strNarrow.clear();
            bare->m_strRatio.clear();
            page.AddPart(bare);
            auto *a = new CLbArtTextParts;
            a->CreateFromParam(MeasuredArtParam("ART", 0, 0, 300), 254.0, CPointD(-400, 50));
            page.AddPart(a);
            auto *s = new CLbStampParts;
            s->Record() = StampRecord::Default();
            s->Record().SetText(Sjis("山田"));
            s->AddPoint({-250, -230});
            PrepareStampLayout(nullptr, *s, CPointD(165, 165), true);
            page.AddPart(s);
        });
        for (CLbParts *part : Parts()) {
            if (auto *b = dynamic_cast<CLbBarcodeParts *>(part))
                (b->m_strNarrow.empty() ? bare : bar) = b;
            art = art ? art : dynamic_cast<CLbArtTextParts *>(part);
            seal = seal ? seal : dynamic_cast<CLbStampParts *>(part);
            // Where a drag at a fine zoom leaves a part: a fraction of the
            // tenth of a millimetre off, and sized by a little more.
            part->Move(0.37, 0.29);
            part->Scale(&View()->Host, 1.0013, 1.0017, CPointD{0, 0});
        }
        ASSERT_TRUE(bar && bare && art && seal);
    }
    QByteArray Saved()
    {
        const QString path = tmp.filePath(QStringLiteral("saved.vpf"));
        QFile::remove(path);
        EXPECT_TRUE(Doc()->SaveFile(path, DOCMODE_DOCUMENT));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The part's sheet by プロパティ; change does what the user does on it
    // before its OK is clicked.
    void OkOnSheet(CLbParts *part, const QString &caption, const std::function<void(QWidget *)> &change = {})
    {
        Page().Deselect(nullptr);
        Page().Select(part, 0);
        bool shown = false;
        Then([&](QWidget *sheet) {
            shown = true;
            EXPECT_EQ(sheet->windowTitle(), caption);
            if (change)
                change(sheet);
            auto *buttons = sheet->findChild<QDialogButtonBox *>();
            ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Ok));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            EXPECT_FALSE(sheet->isVisible()) << "the sheet refused its OK: " << messages.lastText().toStdString();
        });
        Menu(kProperties);
        EXPECT_TRUE(shown) << caption.toStdString();
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(',').toStdString();
    }
};

} // namespace

TEST_F(PartSheetsKept, AnUntouchedOkKeepsThePartAsItWas)
{
    const struct {
        CLbParts *part;
        QString caption;
    } sheets[] = {{bar, QStringLiteral("ﾊﾞｰｺｰﾄﾞ")},
                  {bare, QStringLiteral("ﾊﾞｰｺｰﾄﾞ")},
                  {art, QStringLiteral("ｱｰﾄﾃｷｽﾄ")},
                  {seal, QStringLiteral("印鑑")}};
    for (const auto &s : sheets) {
        STEP(s.caption.toStdString() + (s.part == bare ? " without sizes" : ""));
        const QByteArray before = Saved();
        OkOnSheet(s.part, s.caption);
        EXPECT_TRUE(Saved() == before) << "the untouched sheet changed the layout";
    }
}

TEST_F(PartSheetsKept, WhatIsChangedOnTheSheetReachesThePart)
{
    {
        STEP("ﾊﾞｰｺｰﾄﾞ: the bars' height typed");
        OkOnSheet(bar, QStringLiteral("ﾊﾞｰｺｰﾄﾞ"), [](QWidget *sheet) {
            // The page in front: the position page behind it has a 1113 too.
            QLineEdit *height = nullptr;
            for (auto *edit : sheet->findChildren<QLineEdit *>(QStringLiteral("id1113")))
                height = edit->isVisible() ? edit : height;
            ASSERT_NE(height, nullptr);
            QApplication::setActiveWindow(sheet);
            QTest::mouseClick(height, Qt::LeftButton, {}, QPoint(4, height->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), height);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1.5"));
        });
        EXPECT_EQ(bar->m_strBarHeight, "1.5");
    }
    {
        STEP("ｱｰﾄﾃｷｽﾄ: カットする checked");
        OkOnSheet(art, QStringLiteral("ｱｰﾄﾃｷｽﾄ"), [](QWidget *sheet) {
            auto *cut = ui::FindControl<QCheckBox>(sheet, 2037);
            ASSERT_NE(cut, nullptr);
            QTest::mouseClick(cut, Qt::LeftButton, {}, QPoint(6, cut->height() / 2));
        });
        EXPECT_EQ(art->m_wOutlineOnly, 1);
    }
    {
        STEP("印鑑: 太字 checked");
        OkOnSheet(seal, QStringLiteral("印鑑"), [](QWidget *sheet) {
            auto *bold = ui::FindControl<QCheckBox>(sheet, 1708);
            ASSERT_NE(bold, nullptr);
            QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(6, bold->height() / 2));
        });
        EXPECT_TRUE(seal->Record().Style() & StampRecord::STYLE_BOLD);
    }
}
