// The palette file, the colour pop-up and the palette editor.
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "foundation/widgets/PaletteDialog.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// 576 bytes whose entry i is (i, 2i, 3i) with the fourth byte 7.
QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i % 4 == 3 ? 7 : (i / 4) * (i % 4 + 1));
    return b;
}

} // namespace

TEST(PaletteFile, RoundTripAndFilesThatAreNoPalette)
{
    QTemporaryDir tmp;
    EXPECT_EQ(PaletteColors::StandingFile(tmp.path()), tmp.filePath("Vesk.pal"));
    EXPECT_EQ(PaletteColors::Defaults()[15], RGB(0xFF, 0, 0));
    EXPECT_EQ(PaletteColors::Defaults()[7 * 12 + 5], RGB(0xDF, 0xC0, 0xFF));

    PaletteColors saved;
    saved[0] = RGB(1, 2, 3);
    saved[143] = 0x05112233; // a fourth byte of someone else's file survives
    const QString path = tmp.filePath("mine.PAL");
    ASSERT_TRUE(saved.Save(path));
    EXPECT_EQ(QFileInfo(path).size(), 576);
    PaletteColors loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded, saved);

    const struct {
        const char *what;
        int size; // -1: no file
        bool loads;
    } cases[] = {{"missing", -1, false}, {"empty", 0, false}, {"one byte short", 575, false},
                 {"exact", 576, true},   {"longer", 600, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = tmp.filePath(QString::fromLatin1(c.what));
        if (c.size >= 0)
            WriteBytes(file, Pattern(c.size));
        PaletteColors p;
        EXPECT_EQ(p.Load(file), c.loads);
        if (c.loads) {
            EXPECT_EQ(p[2], 0x07060402u);
            EXPECT_EQ(p[143], 0x07000000u | RGB(143, 286 & 0xFF, 429 & 0xFF));
        } else {
            EXPECT_EQ(p.entries, PaletteColors::Defaults());
        }
    }
}

TEST(PaletteFile, AFailedSaveSaysSo)
{
    QTemporaryDir tmp;
    PaletteColors p;
    QString error;
    // No folder to write into.
    EXPECT_FALSE(p.Save(tmp.filePath("gone/Vesk.pal"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder standing where the file should go is left alone.
    QDir(tmp.path()).mkdir("Vesk.pal");
    EXPECT_FALSE(p.Save(tmp.filePath("Vesk.pal"), &error));
    EXPECT_TRUE(QFileInfo(tmp.filePath("Vesk.pal")).isDir());
}

TEST(PalettePopup, WindowGridAndEditButtonSizes)
{
    PaletteColors palette;
    CPaletteDialog popup(palette);
    popup.m_rcAnchor = QRect(100, 100, 40, 20);
    ASSERT_TRUE(popup.OnInitDialog());
    EXPECT_EQ(popup.size(), QSize(202, 222));
    EXPECT_EQ(popup.GridRect(), QRect(QPoint(4, 4), QPoint(195, 195)));
    EXPECT_EQ(popup.EditButton()->geometry(), QRect(176, 201, 21, 16));
    EXPECT_EQ(popup.EditButton()->objectName(), "id1083");
    // The read-outs sit on one line under the grid.
    EXPECT_EQ(ui::FindControl(&popup, 2277)->pos(), QPoint(4, 204));
    EXPECT_EQ(ui::FindControl(&popup, 2278)->y(), 201);

    const struct {
        QRect anchor;
        QPoint at;
    } cases[] = {
        {{100, 100, 40, 20}, {100, 120}},   // under the button
        {{100, 760, 40, 20}, {100, 538}},   // 780 + 222 > 1000: above it
        {{100, 758, 40, 20}, {100, 778}},   // just fits
        {{990, 100, 40, 20}, {990, 120}},   // at the right edge: not moved left
    };
    for (const auto &c : cases)
        EXPECT_EQ(CPaletteDialog::PlaceUnder(c.anchor, {202, 222}, 1000), c.at) << c.anchor.y();
}

TEST(PalettePopup, ACellChoosesAnyOtherClickCancels)
{
    PaletteColors palette;
    const struct {
        QPoint at;
        int result;
        COLORREF colour;
    } clicks[] = {
        {{4 + 3 * 16, 4 + 16}, 1, RGB(0xFF, 0, 0)},       // row 1, column 3
        {{195, 195}, 1, RGB(0xFF, 0xFF, 0xFF)},           // last pixel of the grid
        {{196, 100}, 2, RGB(9, 9, 9)},                    // just right of it
        {{10, 208}, 2, RGB(9, 9, 9)},                     // on the red read-out
        {{-50, -50}, 2, RGB(9, 9, 9)},                    // outside the window
    };
    for (const auto &c : clicks) {
        CPaletteDialog popup(palette);
        popup.m_color = RGB(9, 9, 9);
        popup.OnInitDialog();
        popup.LeftButtonDown(c.at);
        EXPECT_EQ(popup.result(), c.result) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(popup.m_color, c.colour);
    }
    CPaletteDialog popup(palette);
    popup.OnInitDialog();
    popup.RightButtonUp();
    EXPECT_EQ(popup.result(), 2);
}

TEST(PalettePopup, OnlyTheFirstCellOfTheColourIsMarked)
{
    PaletteColors palette;
    CPaletteDialog popup(palette);
    popup.OnInitDialog();
    popup.m_color = RGB(0xFF, 0xFF, 0xFF); // entry 11, and all of row 11
    EXPECT_EQ(popup.MarkedCell(), 11);
    popup.m_color = 0xFFFFFFFF; // no colour
    EXPECT_EQ(popup.MarkedCell(), -1);

    QImage image(202, 222, QImage::Format_RGB32);
    image.fill(Qt::gray);
    popup.m_color = RGB(0xFF, 0, 0); // entries 15 and 120
    popup.render(&image);
    const auto cellPixel = [&](int index, int dx, int dy) {
        return image.pixel(4 + (index % 12) * 16 + dx, 4 + (index / 12) * 16 + dy);
    };
    EXPECT_EQ(cellPixel(15, 0, 0), qRgb(0xD0, 0xD0, 0xD0));
    EXPECT_EQ(cellPixel(15, 1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(cellPixel(15, 2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(cellPixel(15, 3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(cellPixel(120, 1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 0));
}

TEST(PalettePopup, CancellingTheEditorPutsThePaletteBack)
{
    for (int answer : {1, 2}) {
        PaletteColors palette;
        CPaletteDialog popup(palette);
        popup.OnInitDialog();
        popup.runEditor = [&](CPaletteConfigDlg &editor) {
            editor.OnInitDialog();
            editor.ClickAt(editor.GridRect().topLeft() + QPoint(20, 2));
            editor.chooseColor = [](QColor &c) {
                c = QColor(1, 2, 3);
                return true;
            };
            editor.OnChange();
            EXPECT_EQ(palette[1], RGB(1, 2, 3));
            return answer;
        };
        popup.OnEditPalette();
        EXPECT_EQ(palette[1], answer == 1 ? RGB(1, 2, 3) : RGB(0x20, 0x20, 0x20)) << answer;
        EXPECT_EQ(popup.result(), 0) << "the pop-up stays open";
    }
}

TEST(PaletteEditor, CellsChangeGoBackToTheFactoryAndFiles)
{
    QTemporaryDir tmp;
    MessageRecorder messages;
    PaletteColors palette;
    CPaletteConfigDlg editor(palette, tmp.path());
    editor.OnInitDialog();
    const QPoint grid = editor.GridRect().topLeft();
    auto readouts = [&] {
        QStringList s;
        for (unsigned id : {2278u, 2280u, 2282u})
            s << ui::FindControl<QLineEdit>(&editor, id)->text();
        return s.join(',');
    };
    // Clicks outside the grid keep the selection.
    editor.ClickAt(grid + QPoint(3 * 16 + 5, 16 + 5));
    EXPECT_EQ(editor.m_nIndex, 15);
    EXPECT_EQ(readouts(), "255,0,0");
    editor.ClickAt(grid + QPoint(-3, 5));
    EXPECT_EQ(editor.m_nIndex, 15);

    // An entry that is no colour opens the chooser on black.
    palette[15] = 0x01FF0000;
    QColor offered;
    editor.chooseColor = [&](QColor &c) {
        offered = c;
        c = QColor(10, 20, 30);
        return true;
    };
    editor.OnChange();
    EXPECT_EQ(offered, QColor(Qt::black));
    EXPECT_EQ(palette[15], RGB(10, 20, 30));
    EXPECT_EQ(readouts(), "10,20,30");

    // A double click selects the cell under it and opens the chooser for it.
    const QPointF cell24 = grid + QPoint(5, 2 * 16 + 5);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent e(type, cell24, editor.mapToGlobal(cell24), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(&editor, &e);
    }
    EXPECT_EQ(editor.m_nIndex, 24);
    EXPECT_EQ(offered, QColor(0x60, 0x40, 0));
    EXPECT_EQ(palette[24], RGB(10, 20, 30));

    QStringList paths;
    editor.choosePath = [&](bool, QString &path) {
        path = paths.takeFirst();
        return true;
    };
    paths << tmp.filePath("a.PAL");
    editor.OnSave();
    EXPECT_TRUE(messages.shown.empty());
    editor.OnDefault();
    EXPECT_EQ(palette.entries, PaletteColors::Defaults());
    EXPECT_EQ(editor.m_nIndex, 0);
    paths << tmp.filePath("a.PAL");
    editor.OnLoad();
    EXPECT_EQ(palette[15], RGB(10, 20, 30));

    // A save that cannot be written says so.
    paths << tmp.filePath("no/such/folder.PAL");
    editor.OnSave();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("folder.PAL"));

    // 読み込み of a file that is no palette, or of none, says so and keeps
    // the colours.
    QFile shortFile(tmp.filePath("short.PAL"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, '\x7f'));
    shortFile.close();
    struct Case {
        const char *file, *reason;
    };
    for (const Case &c : {Case{"short.PAL", "ファイルの形式が正しくありません。"},
                          Case{"missing.PAL", "ファイルが見つかりません。"}}) {
        SCOPED_TRACE(c.file);
        messages.shown.clear();
        paths << tmp.filePath(c.file);
        editor.show();
        QTest::mouseClick(ui::FindControl<QPushButton>(&editor, 1266), Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(c.file));
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromUtf8(c.reason))) << messages.lastText().toStdString();
        EXPECT_EQ(palette[15], RGB(10, 20, 30));
    }
}

TEST(PalettePopup, StaysOpenWhileTheEditorRunsAndItsFilesStartInTheUsersFolder)
{
    // A click into the editor reaches the pop-up as a click outside it, which
    // closes a pop-up; here the close comes while the editor runs.
    PaletteColors palette;
    palette.userDataFolder = QStringLiteral("/home/someone/.local/share/Vesk");
    CPaletteDialog popup(palette);
    popup.OnInitDialog();
    popup.show();
    QString folder;
    popup.runEditor = [&](CPaletteConfigDlg &editor) {
        folder = editor.UserDataFolder();
        popup.close();
        return 1;
    };
    popup.EditButton()->click();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.result(), 0);
    EXPECT_EQ(folder, palette.userDataFolder);
    // Once the editor is gone the pop-up closes as before.
    popup.close();
    EXPECT_FALSE(popup.isVisible());
}

namespace {

// A click of the mouse as the window system gives it: through the window
// under it, so that an open pop-up sees it first as it would on a screen.
void ClickWindowAt(QWidget *window, QPoint at)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

QPoint CentreIn(QWidget *window, QWidget *child)
{
    return child->mapTo(window, child->rect().center());
}

} // namespace

TEST(PalettePopup, TheEditorOpenedFromThePopUpTakesItsClicksAndTheEditedColourIsPickedAfter)
{
    PaletteColors palette;
    QWidget anchor;
    anchor.setGeometry(200, 200, 60, 20);
    anchor.show();
    CPaletteDialog popup(palette, &anchor);
    popup.m_color = palette[0];

    // Each step acts once on the window it waits for; a modal window that
    // stays past the end is closed so that the test fails rather than hangs.
    int step = 0, editorIndex = -1;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *editor = dynamic_cast<CPaletteConfigDlg *>(modal);
        if (step == 0 && modal == &popup && popup.isVisible()) {
            step = 1;
            ClickWindowAt(&popup, CentreIn(&popup, popup.EditButton()));
        } else if (step == 1 && editor && editor->isVisible()) {
            step = 2;
            // Cell 5 chosen, changed to (1, 2, 3), and OK: all by clicks.
            ClickWindowAt(editor, editor->GridRect().topLeft() + QPoint(5 * 16 + 8, 8));
            editorIndex = editor->m_nIndex;
            editor->chooseColor = [](QColor &c) {
                c = QColor(1, 2, 3);
                return true;
            };
            ClickWindowAt(editor, CentreIn(editor, ui::FindControl<QPushButton>(editor, 1059)));
            ClickWindowAt(editor, CentreIn(editor, ui::FindControl<QPushButton>(editor, 1)));
        } else if (step == 2 && modal == &popup && popup.isVisible()) {
            step = 3;
            ClickWindowAt(&popup, popup.GridRect().topLeft() + QPoint(5 * 16 + 8, 8));
        }
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        while (QWidget *w = QApplication::activeModalWidget())
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
    });
    giveUp.start(10000);
    driver.start();
    const int result = popup.DoModal();
    driver.stop();
    giveUp.stop();
    EXPECT_EQ(step, 3);
    EXPECT_EQ(editorIndex, 5) << "the editor took its first click";
    EXPECT_EQ(palette[5], RGB(1, 2, 3)) << "the edited colour is in the palette";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(popup.m_color, RGB(1, 2, 3)) << "picked after the editor's OK";
}
