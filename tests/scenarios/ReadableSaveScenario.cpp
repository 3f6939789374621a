// What the program saves it opens again. Defaults of new figures stored out
// of their range in the settings (a line width of 1e308, a star ratio of
// 1e308) give new figures the built-in ones, so that the layout saves and
// opens; and a part whose value the reader would refuse, however it came
// there, is not written: Ctrl+S and 部品登録 say so and keep the old file.
#include "Scenario.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "document/VeskDoc.h"
#include "parts/LbFigParts.h"
#include "platform/ui/CommandIds.h"
#include "view/VeskView.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {

// Two scenarios draw figures with the edit bar's tools and save them through the real Ctrl+S key
// path. The first plants bad defaults in the profile before the start, then loads the saved file
// into a second document and counts its parts. The second saves a good file, then spoils the same
// figure in a different way each round, tries both ways of saving, and restores it. Both rely on
// the fixture's queue of file names and on dialog answers queued before the command that opens the
// dialog.
constexpr unsigned kRectangleFigureTool = 32884, kPolygonTool = 32886, kSaveParts = 33027;

struct ReadableSave : Scenario {
    // A figure dragged out with the edit bar's tool.
    CLbFigParts *DrawFigure(unsigned tool, double top)
    {
        Frame().activateWindow();
        Button(Frame().m_wndEditBar, tool);
        const size_t before = Parts().size();
        // The figure is 200 by 150 units: a top of -200 ends at -50 and a top of 0 ends at 150, so
        // the two figures of the first test do not overlap.
        Drag(-300, top, -100, top + 150);
        EXPECT_EQ(Parts().size(), before + 1);
        // The new figure is looked for at the front of the page's list. The result is null when
        // the drag did not add exactly one part or the front part is no figure, so callers check
        // it before use.
        return Parts().size() == before + 1 ? dynamic_cast<CLbFigParts *>(Parts().front()) : nullptr;
    }
    // The key goes to the focused widget instead of calling the command directly, so the shortcut
    // itself is tested. A failed ASSERT here leaves only this helper; the calling test runs on.
    void CtrlS()
    {
        Frame().activateWindow();
        View()->setFocus();
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keys go nowhere";
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // A file that cannot be opened reads as empty, just like an empty one, so a caller that
    // compares contents first checks that they are not empty.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ReadableSave, FiguresFromDefaultsStoredOutOfRangeSaveAndOpen)
{
    // Written before Start(), so that the program finds these values when it comes up.
    profile.WriteProfileString("Settings", "FigPenWidth", "1e308");
    profile.WriteProfileString("Settings", "FigPolyRatio", "1e308");
    profile.WriteProfileInt("Settings", "FigIsStar", 1);
    ASSERT_TRUE(Start());
    CLbFigParts *rectangle = DrawFigure(kRectangleFigureTool, -200);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->Look().pen.dWidth, 0.0);
    // The polygon tool asks for the shape first: taken as it comes.
    WhenModal([](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("正多角形の設定"));
        auto *ok = ui::FindControl<QAbstractButton>(w, IDOK);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    CLbFigParts *star = DrawFigure(kPolygonTool, 0);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->GetShape().nStar, 1);
    // The stored star flag of 1 is kept while the ratio beside it falls back to 38: only the value
    // out of range is replaced.
    EXPECT_EQ(star->GetShape().dStarRatio, 38.0);

    STEP("Ctrl+S, then the file opened");
    const QString file = tmp.filePath("docs/figures.VPF");
    fileAnswers = {file};
    CtrlS();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    ASSERT_TRUE(QFile::exists(file));
    CVeskDoc reopened;
    // The document lives on the stack, so it must not delete itself.
    reopened.m_bAutoDelete = false;
    ASSERT_TRUE(reopened.LoadFile(file, DOCMODE_DOCUMENT)) << messages.lastText().toStdString();
    size_t parts = 0;
    for (const auto &page : reopened.FrontPages)
        parts += page->GetParts().size();
    EXPECT_EQ(parts, 2u);

    STEP("the settings file keeps what it held");
    EXPECT_EQ(profile.GetProfileString("Settings", "FigPenWidth"), "1e308");
    EXPECT_EQ(profile.GetProfileString("Settings", "FigPolyRatio"), "1e308");
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

TEST_F(ReadableSave, APartTheReaderWouldRefuseIsNotWritten)
{
    ASSERT_TRUE(Start());
    CLbFigParts *figure = DrawFigure(kRectangleFigureTool, -200);
    ASSERT_NE(figure, nullptr);
    const QString file = tmp.filePath("docs/kept.VPF");
    // One name serves the first save only. The hook takes it off the queue, so the later Ctrl+S
    // presses must write to the path the document already has.
    fileAnswers = {file};
    CtrlS();
    ASSERT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    const QByteArray saved = Bytes(file);
    ASSERT_FALSE(saved.isEmpty());

    const struct {
        const char *what;
        std::function<void(CLbFigParts &)> spoil;
    } cases[] = {
        {"a line 1e308 wide", [](CLbFigParts &f) { f.Look().pen.dWidth = 1e308; }},
        {"a star ratio of 1e308", [](CLbFigParts &f) {
             SHAPEPARAM shape = f.GetShape();
             shape.dStarRatio = 1e308;
             f.SetShape(shape);
         }},
        {"a shadow offset of 90", [](CLbFigParts &f) { f.Look().shadowX = 90; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        figure = dynamic_cast<CLbFigParts *>(Parts().front());
        ASSERT_NE(figure, nullptr);
        // Copied before the spoiling, to put the figure back at the end of the round.
        const CLbFigParts kept(*figure);
        c.spoil(*figure);
        // Set by hand because the part is changed directly; the check below then shows that a
        // failed save leaves the document modified.
        Doc()->SetModifiedFlag(true);
        messages.shown.clear();
        CtrlS();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("保存できませんでした"))) << messages.lastText().toStdString();
        EXPECT_EQ(Bytes(file), saved) << "the old file was not kept";
        EXPECT_TRUE(Doc()->IsModified());

        STEP("部品登録 of it");
        const QString parts = tmp.filePath("docs/spoilt.pfb");
        Page().Select(figure, 0);
        messages.shown.clear();
        // This name is typed into the file dialog itself, not taken from fileAnswers.
        WhenModal([parts](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(parts);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Menu(kSaveParts);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("保存できませんでした"))) << messages.lastText().toStdString();
        EXPECT_FALSE(QFile::exists(parts));
        // Without this the next round would start with two bad values, and its refusal would not
        // prove that its own value was caught.
        figure->CopyFrom(kept);
        Page().Deselect(nullptr);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
