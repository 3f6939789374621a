// The format bars with a text part selected, the zoom bar's pop-up of
// percentages, and the design view's context menu for each kind of part.
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"
#include "codeparts/LbFrameParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/ui/MenuResource.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/ViewRatioDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPainter>

namespace {

// Starts the whole program, puts parts on the design page and photographs the main window around
// them. First a text part is selected, so that the format bars have something to show. Then two
// hooks on the view, one for the zoom pop-up and one for the context menu, take the place of the
// usual display: each shows its pop-up, lets events settle, and saves the window with the pop-up
// drawn in by WithPopup. Both hooks capture local variables by reference and are cleared once
// their shots are taken.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The main window with a pop-up drawn over it where it opened.
QImage WithPopup(QWidget *main, QWidget *popup)
{
    QImage shot = main->grab().toImage();
    QPainter p(&shot);
    // A pop-up is a separate window, so the grab of the main window does not contain it. Its
    // screen position is turned into the main window's coordinates before it is painted in.
    p.drawPixmap(main->mapFromGlobal(popup->pos()), popup->grab());
    return shot;
}

void ShootFormatBars(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CMainFrame *main = started.app->MainFrame();
    CVeskView *view = started.DesignView();
    if (!view || !view->CurPage)
        return;
    CLbPage &page = *view->CurPage;

    auto *text = new CLbTextParts;
    text->SetTextFrame(CRectD(-300, -150, 300, -50));
    text->ReplaceText(codepage::fromUtf8("ラベル文字").value_or(""));
    page.AddPart(text);
    // Selected before the size and colour are set, because both of the calls below act on the
    // selection.
    page.Select(text, 0);
    view->SetFontSizeOfSelection(18);
    view->SetTextColorOfSelection(RGB(0, 64, 160));
    started.app->OnIdle(0);
    main->OnIdleUpdateCmdUI();
    Settle();
    shoot.Save(QStringLiteral("format-bars-text-selected"), main);

    // The zoom bar's pop-up under its arrow button.
    view->runRatioPopup = [&](CViewRatioDlg &popup) {
        popup.show();
        Settle();
        shoot.SaveImage(QStringLiteral("format-bars-zoom-popup"), WithPopup(main, &popup));
        return 2;
    };
    view->OnCmdMsg(33034, nullptr);
    // The hook refers to locals of this function, so it must not stay on the view after they are
    // gone.
    view->runRatioPopup = nullptr;

    // The context menu of each kind of part, opened in the middle of the view.
    QString name;
    // The name is captured by reference: the loop below sets it before each menu opens, and the
    // hook reads the value of that moment.
    view->showContextMenu = [main, &shoot, &name](const ui::MenuItem &item, QPoint at) {
        QMenu menu(main);
        main->FillPopupMenu(&menu, item);
        main->UpdateMenu(&menu);
        menu.popup(at);
        Settle();
        shoot.SaveImage(name, WithPopup(main, &menu));
        menu.hide();
    };
    auto *figure = sample::Figure(CLbFigParts::ROUND_RECT, -200, 0, 0, 120, RGB(250, 210, 120));
    auto *line = sample::Line(50, 0, 250, 120);
    auto *frame = new CLbFrameParts;
    auto *table = new CLbHyouParts;
    auto *group = new CLbGroupParts;
    // All the parts are on the page for every shot; only the selection differs from one to the
    // next.
    for (CLbParts *p : std::initializer_list<CLbParts *>{figure, line, frame, table, group})
        page.AddPart(p);
    struct Shot {
        const char *name;
        std::vector<CLbParts *> parts;
    };
    const Shot shots[] = {
        {"context-menu-nothing", {}},      {"context-menu-text", {text}},   {"context-menu-figure", {figure}},
        {"context-menu-line", {line}},     {"context-menu-merge-frame", {frame}},
        {"context-menu-table", {table}},   {"context-menu-group", {group}},
        {"context-menu-two-parts", {figure, text}},
    };
    const QPoint centre = view->mapToGlobal(view->rect().center());
    for (const Shot &s : shots) {
        // Walks a copy of the selection, since deselecting a part changes the selection itself.
        for (CLbParts *p : std::vector<CLbParts *>(page.GetSelection().begin(), page.GetSelection().end()))
            page.Deselect(p);
        for (CLbParts *p : s.parts)
            page.Select(p, 0);
        // Must be set before OnContextMenu, which is where the hook saves the picture under this
        // name.
        name = QString::fromLatin1(s.name);
        view->OnContextMenu(centre);
    }
    view->showContextMenu = nullptr;
}

const screenshots::Registrar reg{"format-bars", &ShootFormatBars};

} // namespace
