// The paper choice over the shipped list and over small lists.
#include "SheetFixtures.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/SelectForm.h"
#include "support/Sjis.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void loadShipped(CSelectForm &dlg)
{
    uint16_t version = 0;
    ASSERT_TRUE(ReadSheetListText(std::string(VESK_SOURCE_DIR) + "/data/Vesk15.VLI", dlg.m_store.sheets, version));
}

FORMDATA *add(CSelectForm &dlg, const char *group, const char *maker, const char *model, int paperKind = 2)
{
    auto fd = std::make_unique<FORMDATA>();
    fd->groupName = Sjis(group);
    fd->companyName = Sjis(maker);
    fd->productName = Sjis(model);
    fd->paperKind = paperKind;
    dlg.m_store.sheets.push_back(std::move(fd));
    return dlg.m_store.sheets.back().get();
}

} // namespace

TEST(SelectForm, ChoosesByMakerSizeAndName)
{
    CSelectForm dlg;
    loadShipped(dlg);
    dlg.m_strMaker = Sjis("定形");
    dlg.m_strPaperName = Sjis("定形：A4");
    dlg.m_nSize = 3;
    dlg.show();
    EXPECT_TRUE(child<QPushButton>(dlg, 1668)->isChecked());
    ASSERT_FALSE(dlg.Lines().empty());
    for (const auto &line : dlg.Lines())
        EXPECT_EQ(line.rfind(Sjis("定形："), 0), 0u) << codepage::toUtf8(line);
    ASSERT_NE(dlg.GetSelectedSheet(), nullptr);
    EXPECT_EQ(dlg.GetSelectedSheet()->productName, Sjis("定形：A4"));

    child<QPushButton>(dlg, 1672)->click(); // ハガキ: paper kind 6 only, not 往復葉書
    for (const auto &rec : dlg.m_store.sheets) {
        if (rec->paperKind != 7)
            continue;
        for (const auto &line : dlg.Lines())
            EXPECT_NE(line.rfind(rec->productName + " ", 0), 0u);
    }
    EXPECT_FALSE(dlg.Lines().empty());

    child<QPushButton>(dlg, 1673)->click();
    child<QPushButton>(dlg, 1658)->click(); // a maker
    ASSERT_FALSE(dlg.Lines().empty());
    const size_t makerLines = dlg.Lines().size();
    child<QPushButton>(dlg, 1676)->click(); // すべて
    EXPECT_EQ(dlg.Lines().size(), dlg.m_store.sheets.size());
    EXPECT_GT(dlg.Lines().size(), makerLines);

    dlg.m_list->setCurrentRow(3);
    FORMDATA *picked = dlg.GetSelectedSheet();
    ASSERT_NE(picked, nullptr);
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(dlg.m_current.productName, picked->productName);
    EXPECT_EQ(dlg.m_chosen.companyName, picked->companyName);
    EXPECT_EQ(dlg.m_strPaperName, picked->productName);
}

TEST(SelectForm, LinesShowGridsAndEachLineKeepsItsOwnSheet)
{
    CSelectForm dlg;
    FORMDATA *a = add(dlg, "タックシール", "エーワン", "SAME");
    a->layoutKind = 1;
    a->front.fixed = {makeGrid(SHAPE_RECT, 10, 10, {0, 20}, {0, 20, 40}), makeGrid(SHAPE_RECT, 10, 10, {0}, {0})};
    FORMDATA *b = add(dlg, "タックシール", "コクヨ", "SAME");
    b->layoutKind = 1;
    b->front.fixed = a->front.fixed;
    FORMDATA *fixed = add(dlg, "連続紙", "x", "CONT");
    fixed->layoutKind = 1;
    dlg.m_nSize = 3;
    dlg.m_strMaker.clear();
    dlg.m_strPaperName = "SAME";
    dlg.show();
    ASSERT_EQ(dlg.Lines().size(), 3u);
    EXPECT_EQ(dlg.Lines()[0], "CONT             " + Sjis("  固定"));
    EXPECT_EQ(dlg.Lines()[1], "SAME             2" + Sjis("×") + "3, 1" + Sjis("×") + "1");
    EXPECT_EQ(dlg.m_nListIndex, 1);
    EXPECT_EQ(dlg.GetSelectedSheet(), a);
    // The same text twice: the second line is the other maker's sheet.
    dlg.m_list->setCurrentRow(2);
    EXPECT_EQ(dlg.GetSelectedSheet(), b);
}

TEST(SelectForm, NoMatchingNameWithOneLineLeavesNoSelection)
{
    CSelectForm dlg;
    add(dlg, "G", "M", "ONLY");
    dlg.m_nSize = 3;
    dlg.m_strPaperName = "OTHER";
    dlg.show();
    EXPECT_EQ(dlg.m_nListIndex, -1);
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 0); // a beep, and the dialog stays
}

TEST(SelectForm, DiscSheetsShowTheirDiametersInPlaceOfTheLayout)
{
    CSelectForm dlg;
    FORMDATA *disc = add(dlg, "直接印刷", "EPSON", "CD");
    disc->sheetUse = sheetnames::kCdSheetUse;
    disc->layoutKind = 1;
    disc->front.fixed = {makeGrid(SHAPE_DISC, 116, 116, {2}, {2})};
    disc->front.fixed[0].cdCaliber = 15;
    dlg.m_nSize = 3;
    dlg.show();
    EXPECT_EQ(child<QLabel>(dlg, 1816)->text(), QStringLiteral(" 15.0 mm"));
    EXPECT_EQ(child<QLabel>(dlg, 1817)->text(), QStringLiteral("116.0 mm"));
    EXPECT_FALSE(child<QWidget>(dlg, 2106)->isVisible());
    EXPECT_TRUE(child<QWidget>(dlg, 1960)->isVisible());
    EXPECT_FALSE(child<QWidget>(dlg, 1399)->isEnabled()); // one label only
}

TEST(SelectForm, SearchFiltersTheWholeListAndChoosesTheMakerButtons)
{
    CSelectForm dlg;
    add(dlg, "タックシール", "コクヨ", "KJ-1");
    add(dlg, "タックシール", "エーワン", "28171");
    add(dlg, "タックシール", "コクヨ", "KJ-2");
    dlg.m_nSize = 3;
    dlg.m_strMaker = Sjis("エーワン");
    dlg.show();
    ASSERT_EQ(dlg.Lines().size(), 1u);

    MessageRecorder rec;
    std::string model = "KJ";
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        auto &find = dynamic_cast<CFormFind &>(d);
        EXPECT_GE(find.m_modelCombo->count(), 2); // the whole source fills the choices, not the filtered lines
        find.m_modelCombo->setEditText(QString::fromStdString(model));
        find.OnOK();
    });
    dlg.OnSearch();
    EXPECT_EQ(dlg.m_bSearchActive, 1);
    EXPECT_EQ(dlg.Lines().size(), 2u);
    EXPECT_TRUE(child<QPushButton>(dlg, 1659)->isChecked()); // コクヨ
    EXPECT_FALSE(child<QPushButton>(dlg, 1658)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, 1676)->isEnabled());

    model = "none";
    dlg.OnSearch();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.lastText(), QStringLiteral("検索の結果、該当する用紙情報が見つかりませんでした"));
    EXPECT_EQ(dlg.Lines().size(), 2u);

    dlg.OnClearSearch();
    EXPECT_EQ(dlg.m_bSearchActive, 0);
    EXPECT_TRUE(dlg.m_store.results.empty());
}

TEST(SelectForm, LandscapePictureTurnsByTheLabelReverseSetting)
{
    // A sheet with one small label at its top-left corner: turned clockwise
    // the label lands at the top right, anticlockwise at the bottom left.
    FORMDATA fd = makeGridSheet(0, 100, 200, {makeGrid(SHAPE_RECT, 20, 20, {0}, {0})});
    auto darkAt = [](const QImage &img, double fx, double fy) {
        // Any dark pixel in a small window around the point.
        const int cx = int(fx * img.width()), cy = int(fy * img.height());
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x)
                if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    auto render = [&](bool upright, bool anticlockwise) {
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter p(&img);
        PaintSheetPicture(p, img.rect(), &fd, 1, 4, false, upright, anticlockwise);
        return img;
    };
    const QImage clockwise = render(false, false), anticlockwise = render(false, true);
    // The label's inner corner, a fifth of the turned sheet's height in.
    EXPECT_TRUE(darkAt(clockwise, 0.5 + 0.5 - 0.2 * 0.5, 0.25 + 0.2 * 0.5 * 0.5));
    EXPECT_FALSE(darkAt(anticlockwise, 0.5 + 0.5 - 0.2 * 0.5, 0.25 + 0.2 * 0.5 * 0.5));
    EXPECT_TRUE(darkAt(anticlockwise, 0.2 * 0.5, 0.75 - 0.2 * 0.5 * 0.5));
}

TEST(SelectForm, SearchTakesTheModelAsTyped)
{
    CSelectForm dlg;
    loadShipped(dlg);
    dlg.m_nSize = 3;
    dlg.m_strMaker.clear();
    dlg.show();
    QString typed;
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        auto &find = dynamic_cast<CFormFind &>(d);
        // Typed as a person types: into the focused box of the active window.
        find.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&find));
        find.m_modelCombo->lineEdit()->setFocus();
        QTest::keyClicks(find.m_modelCombo->lineEdit(), QStringLiteral("2817"));
        QTest::keyClick(find.m_modelCombo->lineEdit(), Qt::Key_Return);
        typed = find.m_modelCombo->currentText();
        find.OnOK();
    });
    dlg.OnSearch();
    EXPECT_EQ(typed, QStringLiteral("2817"));
    EXPECT_EQ(dlg.m_store.results.size(), 9u); // 28171 to 28179
}

// A label size is the whole number typed: an exponent or an infinity is no
// size, and the search is not run on it.
TEST(SelectForm, SearchRefusesASizeThatIsNoPlainNumber)
{
    CFormFind find;
    find.OnInitDialog();
    auto *height = child<QLineEdit>(find, 1623);
    auto *rows = child<QLineEdit>(find, 1622);
    MessageRecorder rec;
    for (const char *typed : {"1e2", "inf", "nan", "２．３．４"}) {
        SCOPED_TRACE(typed);
        height->setText(QString::fromUtf8(typed));
        EXPECT_FALSE(find.UpdateData(true));
        EXPECT_EQ(rec.lastText(), QStringLiteral("1 から 999 までの数値を入力してください。"));
    }
    height->setText(QStringLiteral("１２０。５"));
    for (const char *typed : {"1e1", "８。５", "１２ａ"}) {
        SCOPED_TRACE(typed);
        rows->setText(QString::fromUtf8(typed));
        EXPECT_FALSE(find.UpdateData(true));
        EXPECT_EQ(rec.lastText(), QStringLiteral("1 から 99 までの整数を入力してください。"));
    }
    rows->setText(QStringLiteral("１２"));
    ASSERT_TRUE(find.UpdateData(true));
    EXPECT_EQ(find.m_values.rows, 12);
    EXPECT_EQ(find.m_values.labelHeight, 120.5);
}

TEST(SelectForm, ReturningFromTheUserSheetsEndsTheSearchWithEveryMakerButton)
{
    QTemporaryDir dir;
    CSelectForm dlg;
    add(dlg, "タックシール", "コクヨ", "KJ-1");
    add(dlg, "タックシール", "エーワン", "28171");
    add(dlg, "ﾕｰｻﾞｰｼｰﾄ", "ﾕｰｻﾞｰｼｰﾄ", "MINE");
    SheetPtrList mine;
    mine.push_back(std::make_unique<FORMDATA>(*dlg.m_store.sheets.back()));
    ASSERT_TRUE(WriteUserSheetFile(dir.filePath("USER.VLI").toStdString(), mine));
    dlg.m_strListFolder = dlg.m_strUserFolder = dir.path().toStdString();
    dlg.m_nSize = 3;
    dlg.show();
    MessageRecorder rec;
    SheetDialog::ModalResponder responder([](SheetDialog &d) {
        if (auto *find = dynamic_cast<CFormFind *>(&d)) {
            find->m_modelCombo->setEditText(QStringLiteral("KJ"));
            find->OnOK();
        } else {
            d.OnOK(); // the user-sheet manager saves its list
        }
    });
    dlg.OnSearch();
    ASSERT_EQ(dlg.m_bSearchActive, 1);
    ASSERT_FALSE(child<QPushButton>(dlg, 1677)->isEnabled());

    dlg.OnUserSheets();
    EXPECT_EQ(dlg.m_bSearchActive, 0);
    EXPECT_TRUE(dlg.m_store.results.empty());
    for (int id : {1658, 1659, 1668, 1676, 1677})
        EXPECT_TRUE(child<QPushButton>(dlg, id)->isEnabled()) << id;
    child<QPushButton>(dlg, 1677)->click();
    ASSERT_EQ(dlg.Lines().size(), 1u); // the user sheet, read back from the saved list
    EXPECT_EQ(dlg.Lines()[0].rfind("MINE", 0), 0u);
}

TEST(SelectForm, OpenDesignsOrientationAndLayoutAreShownAndKept)
{
    // A tall sheet of two labels, for a design laid out landscape, a design
    // per label.
    CSelectForm dlg;
    FORMDATA *fd = add(dlg, "タックシール", "エーワン", "TALL");
    fd->unit = 0;
    fd->width = 100;
    fd->height = 200;
    fd->layoutKind = 1;
    fd->front.fixed = {makeGrid(SHAPE_RECT, 40, 40, {5, 55}, {5})};
    dlg.m_nSize = 3;
    dlg.m_strPaperName = "TALL";
    dlg.m_bHasDocument = true;
    dlg.m_bDocPortrait = 0;
    dlg.m_bDocSameLayout = 0;
    dlg.resize(900, 600);
    dlg.show();
    EXPECT_EQ(dlg.m_nOrientation, 1);
    EXPECT_TRUE(child<QRadioButton>(dlg, 1251)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dlg, 1019)->isChecked());

    // The picture shows the sheet turned: wider than it is high.
    const QImage img = child<QWidget>(dlg, 1406)->grab().toImage();
    QRect dark;
    for (int y = 8; y < img.height() - 8; ++y)
        for (int x = 8; x < img.width() - 8; ++x)
            if (qGray(img.pixel(x, y)) < 128)
                dark |= QRect(x, y, 1, 1);
    ASSERT_FALSE(dark.isEmpty());
    EXPECT_GT(dark.width(), dark.height());

    dlg.OnOK();
    EXPECT_EQ(dlg.m_bResultPortrait, 0);
    EXPECT_EQ(dlg.m_bResultSameLayout, 0);
}

// A maker or kind none of whose sheets has the size chosen shows all its
// sheets (全て) instead of an empty list; a size chosen on its button, or a
// kind with no sheet at all, keeps the size.
TEST(SelectForm, AKindWithoutSheetsOfTheSizeShowsEverySize)
{
    for (bool atOpening : {false, true}) {
        SCOPED_TRACE(atOpening ? "opening on the disc sheets" : "choosing the disc sheets");
        CSelectForm dlg;
        loadShipped(dlg);
        dlg.m_strMaker = Sjis(atOpening ? "直接印刷" : "定形");
        dlg.m_strPaperName.clear();
        dlg.m_nSize = 0; // A4
        dlg.show();
        if (!atOpening)
            QTest::mouseClick(child<QPushButton>(dlg, 1674), Qt::LeftButton); // CD直接印刷
        EXPECT_TRUE(child<QPushButton>(dlg, 1674)->isChecked());
        ASSERT_FALSE(dlg.Lines().empty());
        for (const auto &line : dlg.Lines())
            EXPECT_EQ(line.rfind("12cm ", 0), 0u) << codepage::toUtf8(line);
        EXPECT_TRUE(child<QPushButton>(dlg, 1673)->isChecked()); // 全て
        ASSERT_NE(dlg.GetSelectedSheet(), nullptr);
        EXPECT_EQ(dlg.GetSelectedSheet()->sheetUse, sheetnames::kCdSheetUse);

        QTest::mouseClick(child<QPushButton>(dlg, 1670), Qt::LeftButton); // A4 on its button
        EXPECT_TRUE(dlg.Lines().empty());
        EXPECT_TRUE(child<QPushButton>(dlg, 1670)->isChecked());
        QTest::mouseClick(child<QPushButton>(dlg, 1677), Qt::LeftButton); // ユーザーシート: none at all
        EXPECT_TRUE(dlg.Lines().empty());
        EXPECT_TRUE(child<QPushButton>(dlg, 1670)->isChecked());
        QTest::mouseClick(child<QPushButton>(dlg, 1668), Qt::LeftButton); // 定型用紙 has A4
        EXPECT_TRUE(child<QPushButton>(dlg, 1670)->isChecked());
        EXPECT_FALSE(dlg.Lines().empty());
    }
}

// A maker none of whose sheets the lists carry: the list says so and names
// the user sheets, in every size; a maker with sheets shows them, no note.
TEST(SelectForm, AMakerWithoutSheetsSaysSoAndPointsToTheUserSheets)
{
    CSelectForm dlg;
    loadShipped(dlg);
    dlg.m_strMaker = Sjis("定形");
    dlg.m_nSize = 0;
    dlg.resize(800, 500);
    dlg.show();
    QTest::mouseClick(child<QPushButton>(dlg, 1659), Qt::LeftButton); // コクヨ
    ASSERT_TRUE(dlg.Lines().empty());
    EXPECT_TRUE(dlg.EmptyListNote().contains(QStringLiteral("ﾕｰｻﾞｰｼｰﾄの作成"))) << dlg.EmptyListNote().toStdString();
    const QImage shown = dlg.m_list->viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ink += qGray(shown.pixel(x, y)) < 200;
    EXPECT_GT(ink, 50);
    QTest::mouseClick(child<QPushButton>(dlg, 1658), Qt::LeftButton); // エーワン
    EXPECT_FALSE(dlg.Lines().empty());
    EXPECT_TRUE(dlg.EmptyListNote().isEmpty());
}
