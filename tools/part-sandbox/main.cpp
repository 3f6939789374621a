// part-sandbox: the design view on a sample sheet of 12 labels with a few
// parts each, to try editing by hand: click and Shift-click to select, drag
// a rubber band, drag parts (Ctrl copies), drag handles (the red corner
// turns), arrow keys nudge, Ctrl+Z and Ctrl+Y undo and redo, F toggles point
// editing, H the hand tool, Esc cancels.
//
//   part-sandbox [--screenshot FILE.png]
//
// With --screenshot the window shows a prepared selection, saves what it
// shows and quits (runs offscreen).
#include "../../tests/support/SampleLayout.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>

namespace {

constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_EDIT_REDO = 57644;
constexpr unsigned ID_POINT_EDIT = 32934;

// The view with the few shortcuts a frame's accelerators would give it.
class SandboxView : public CVeskView
{
protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (ctrl && e->key() == Qt::Key_Z)
            OnCmdMsg(ID_EDIT_UNDO, nullptr);
        else if (ctrl && e->key() == Qt::Key_Y)
            OnCmdMsg(ID_EDIT_REDO, nullptr);
        else if (e->key() == Qt::Key_F)
            OnCmdMsg(ID_POINT_EDIT, nullptr);
        else if (e->key() == Qt::Key_H)
            ToolSet.SetTool(CurPage, CLbToolSet::Scroll);
        else
            return CVeskView::keyPressEvent(e);
        ui::View::InvalidateRect(nullptr, true);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QString screenshot;
    for (int i = 1; i < argc; ++i)
        if (QString(argv[i]) == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
    if (!screenshot.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Profile profile;
    Profile::setApp(&profile);

    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    sample::MakeTwelveLabels(doc, 12);
    auto *view = new SandboxView;
    doc.AddView(view);
    view->setWindowTitle("part-sandbox");
    view->resize(900, 560);
    view->show();
    QApplication::sendPostedEvents();
    view->OnInitialUpdate();

    int result = 0;
    if (screenshot.isEmpty()) {
        result = app.exec();
    } else {
        // A prepared state: two parts selected, the newest primary.
        const auto &parts = view->CurPage->GetParts();
        int n = 0;
        for (CLbParts *p : parts)
            if (n++ % 5 == 1)
                view->CurPage->Select(p, 0);
        QTimer::singleShot(200, [&] {
            view->InvalidateRect(nullptr, true);
            view->UpdateWindow();
            const bool ok = view->Mirror().Image().save(screenshot);
            std::fprintf(ok ? stdout : stderr, ok ? "wrote %s\n" : "cannot write %s\n", qPrintable(screenshot));
            app.exit(ok ? 0 : 1);
        });
        result = app.exec();
    }
    delete view;
    Profile::setApp(nullptr);
    return result;
}
