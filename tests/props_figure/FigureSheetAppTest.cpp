// The figure settings command in the program as it starts: the application's
// sheet registry, palette and design view services, with a modal sheet
// answered once it shows.
#include "../support/SampleLayout.h"
#include "app/TestApp.h"
#include "app/FigureDefaults.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/FigureSheet.h"
#include "props_parts/PartPageSheets.h"
#include "view/VeskView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the figure settings command against the started program. AddSelectedRectangle puts figures
// on the page and into the selection, RunSheet queues the answer and then sends the command, and
// the tests compare the figures, the undo count and the stored defaults once the sheet has closed.
struct FigureSheetInTheProgram : NewLayoutApp {
    CLbFigParts *AddSelectedRectangle(double width)
    {
        auto *fig = sample::Figure(CLbFigParts::RECTANGLE, -100, -50, 100, 50, RGB(200, 220, 255));
        fig->Look().pen.dWidth = width;
        view->CurPage->AddPart(fig);
        view->CurPage->Select(fig, 1);
        return fig;
    }
    // The figure settings command with its sheet answered by act once it
    // shows, on the fill page.
    void RunSheet(const std::function<void(CFigureSheet &)> &act)
    {
        // Queued before the command is sent, because OnCmdMsg does not come back while the modal
        // sheet is open; the zero timer fires inside the sheet's own event loop. Capturing act by
        // reference holds for the same reason: RunSheet is still on the stack then.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *sheet = dynamic_cast<CFigureSheet *>(w);
                if (!sheet || !sheet->isVisible())
                    continue;
                // SetActivePage takes an index, so the fill page is looked up by its address.
                for (int i = 0; i < sheet->GetPageCount(); ++i)
                    if (sheet->GetPage(i) == &sheet->m_set.m_paintPage)
                        sheet->SetActivePage(i);
                act(*sheet);
            }
        });
        view->OnCmdMsg(32867, nullptr);
    }
    static void ChoosePattern(CFigureSheet &sheet)
    {
        // The list position is not the stored mode: item 3 is saved as nFillMode 2.
        ui::FindControl<QComboBox>(&sheet.m_set.m_paintPage, 1045)->setCurrentIndex(3); // "パターン"
    }
};

} // namespace

TEST_F(FigureSheetInTheProgram, TheCommandChangesOnlyTheFillOfThreeFiguresOfDifferentWidths)
{
    const double widths[] = {1, 2.5, 4};
    std::vector<CLbFigParts *> figs;
    for (double w : widths)
        figs.push_back(AddSelectedRectangle(w));
    // With a CmdUI the command only reports whether it is enabled; with a null pointer, as in
    // RunSheet, it runs.
    ui::CmdUI state(32867);
    view->OnCmdMsg(32867, &state);
    EXPECT_TRUE(state.m_enabled);

    QString caption;
    RunSheet([&](CFigureSheet &sheet) {
        caption = sheet.windowTitle();
        ChoosePattern(sheet);
        // If OK is refused, Cancel still closes the sheet, so the test goes on to failing
        // expectations instead of waiting in the modal loop.
        if (!sheet.PressOK())
            sheet.PressCancel();
    });
    EXPECT_EQ(caption, QStringLiteral("図形の設定"));
    for (size_t i = 0; i < figs.size(); ++i) {
        EXPECT_EQ(figs[i]->Look().fill.nFillMode, 2);
        EXPECT_EQ(figs[i]->Look().pen.dWidth, widths[i]);
    }
    // Three changed figures make a single undo step.
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

TEST_F(FigureSheetInTheProgram, TheDefaultButtonMakesTheProgramsDefaultsAndTheLayoutsAtOnce)
{
    CLbFigParts *fig = AddSelectedRectangle(1);
    bool stayedOpen = false;
    RunSheet([&](CFigureSheet &sheet) {
        ChoosePattern(sheet);
        ui::FindControl<QAbstractButton>(&sheet, 32866)->click();
        // Read before PressCancel, which closes the sheet and would hide the answer.
        stayedOpen = sheet.isVisible();
        sheet.PressCancel();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(fig->Look().fill.nFillMode, 1) << "cancelled: the figure keeps its fill";
    EXPECT_EQ(doc->DefaultAttributes.fill.nFillMode, 2);
    EXPECT_EQ(app->m_figureDefaults.fill.nFillMode, 2);
    // Read back from the profile, so the test covers the stored copy as well as the values held by
    // the document and the application.
    FigureDefaults stored;
    LoadSaveFigureDefaults(profile, stored, false);
    EXPECT_EQ(stored.fill.nFillMode, 2);
}
