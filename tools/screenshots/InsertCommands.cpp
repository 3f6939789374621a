// A label with one part of every kind, each put there through the Insert
// and Figure menus of the main window and the clicks or drags that finish
// the command, with the sheets answered as a user fills them in.
#include "Screenshots.h"
#include "StartedApp.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "parts/LbStampParts.h"
#include "platform/Codepage.h"
#include "textengine/ArtTextParam.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "view/ImageReplaceDialog.h"
#include "view/InsertServices.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Fills a label by working the real menus and sending real mouse events, so each part takes the
// same path as under a user's hand. FilledSheets is installed in place of the usual dialogs and
// answers them at once, so no command stops to wait for input. Choose starts a command, and Mouse,
// Click and Drag finish it at a place given in layout coordinates. The helper next hands out a
// fresh cell of a grid for each part. The previous services have to be put back before the local
// FilledSheets object goes away.
std::string S(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// What a user types into each sheet.
struct FilledSheets : InsertServices {
    // Path returned for every request for an image file. It must be set before the image command
    // is chosen.
    QString picture;
    // Finds the part's kind by trying one cast after another and fills in sample values. A kind
    // that matches none of them keeps the values it was made with. Returning true accepts the part
    // in either case.
    bool EditNewPart(CVeskView &, unsigned, CLbParts &part) override
    {
        if (auto *art = dynamic_cast<CLbArtTextParts *>(&part)) {
            art->m_param.set<uint16_t>(art::Size, 360);
            art->m_param.SetText(S("アート"));
        } else if (auto *bar = dynamic_cast<CLbBarcodeParts *>(&part)) {
            bar->m_nType = 1;
            bar->m_strData = "490123456789";
            bar->m_strBarHeight = "1.27";
            bar->m_strNarrow = "0.33";
            bar->m_strRatio = "2.5";
        } else if (auto *cb = dynamic_cast<CLbCustomerBarParts *>(&part)) {
            cb->m_strData = "1000001";
        } else if (auto *n = dynamic_cast<CLbNumberingParts *>(&part)) {
            n->m_strStart = "001";
            n->m_strStep = "1";
            n->m_font.SetFaceName(S("ＭＳ ゴシック"));
            n->m_font.set<uint16_t>(NUMFONTPARAM::Size, 200);
        } else if (auto *seal = dynamic_cast<CLbStampParts *>(&part)) {
            seal->Record().SetText(S("山田"));
        } else if (auto *qr = dynamic_cast<CLbQRcodeParts *>(&part)) {
            qr->m_data.m_nKind = CQRCodeData::kText;
            qr->m_data.m_str[CQRCodeData::kTextBody] = "vesk";
        } else if (auto *mq = dynamic_cast<CLbFrameQRcodeParts *>(&part)) {
            // Column 0 is the one that ShootInsertCommands titles and fills with a name, so the
            // code has data to take.
            mq->m_nColumns[0] = 0;
        }
        return true;
    }
    // Paints the label in a pale plain colour. The last argument is an answer to the caller: false
    // keeps the background instead of removing it.
    bool EditBackground(CVeskView &, CLbBackGround &bg, int, bool &remove) override
    {
        bg.m_fill.SetKind(BG_COLOR);
        bg.m_fill.SetColor(RGB(255, 248, 225));
        remove = false;
        return true;
    }
    int ChooseShape(CVeskView &, CSelectPartsDialog &) override { return 12; }
    QString ChooseImageFile(CVeskView &, const QString &) override { return picture; }
    QString ProgramFolder() override { return QStringLiteral(VESK_SOURCE_DIR "/data"); }
};

// Turns a layout point into a position in the view, rounded to whole pixels as a real mouse
// reports it, and sends the event directly, so it has been handled when this returns. The held
// argument is the state after the event: a press includes its own button, a release does not.
void Mouse(CVeskView *view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, CPointD at)
{
    const CPointD d = view->LPtoDPExact(at);
    const QPointF p(std::round(d.x), std::round(d.y));
    QMouseEvent e(type, p, view->mapToGlobal(p), button, held, {});
    QApplication::sendEvent(view, &e);
}

void Click(CVeskView *view, CPointD at)
{
    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
}

// Moves in four equal steps between press and release, so the view sees a drag and not a jump.
// From x = 0 to x = 100 the moves fall at 25, 50, 75 and 100; the last is already at the end
// point, where the button is let go.
void Drag(CVeskView *view, CPointD a, CPointD b)
{
    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, a);
    for (int i = 1; i <= 4; ++i)
        Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
              {a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, b);
}

// Chooses the menu item of a command, as a click on it does.
void Choose(QMenuBar *bar, unsigned id)
{
    // Looks only at the items directly in each top-level menu, not in submenus. An id that is not
    // found does nothing.
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->data().toUInt() == id) {
                    // Nothing opens the menu here, so its signal is sent by hand. Whatever brings
                    // the items up to date then runs before the trigger, which a disabled action
                    // would ignore.
                    menu->aboutToShow();
                    a->trigger();
                    return;
                }
}

void ShootInsertCommands(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    CMainFrame *main = app.MainFrame();
    CVeskView *view = started.DesignView();
    if (!view || !view->CurPage)
        return;
    CVeskDoc *doc = view->GetDocument();
    FilledSheets sheets;
    // Install returns the services it replaces; they are kept so that they can be put back at the
    // end.
    InsertServices *previous = InsertServices::Install(&sheets);
    // The picture is drawn in its own block, so that the painter is finished with it before it is
    // saved.
    QImage picture(160, 120, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 160, 120);
        g.setColorAt(0, QColor(40, 120, 200));
        g.setColorAt(1, QColor(250, 200, 60));
        p.fillRect(picture.rect(), g);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(80, 60), 30, 30);
    }
    sheets.picture = started.tmp.filePath("picture.png");
    picture.save(sheets.picture);
    doc->ColumnTitles[0] = S("氏名");
    // One record with a name in it, so that parts that take their text from the data have a value.
    doc->Records.push_back(doc->NewDataRecord(true));
    doc->Records.back()->SetCell(0, S("山田 太郎"));
    view->SetFitMode(3);
    app.OnIdle(0);

    // A grid of cells over the label, one part a cell.
    const CRectD label = view->CurrentLabelRect();
    // Shared by every call of next, so both loops and the text frame at the end carry on through
    // the same grid.
    int cell = 0;
    auto next = [&] {
        // Thirty cells, filled row by row, with a margin of 15% on each side. On a label 100 wide
        // a cell is 20 wide: cell 0 reaches from 3 to 17, and cell 6 is the second in the second
        // row, from 23 to 37.
        const int cols = 5, rows = 6;
        const double w = label.Width() / cols, h = label.Height() / rows;
        const int c = cell % cols, r = cell / cols;
        ++cell;
        return CRectD(label.left + c * w + w * 0.15, label.top + r * h + h * 0.15, label.left + (c + 1) * w - w * 0.15,
                      label.top + (r + 1) * h - h * 0.15);
    };
    QMenuBar *bar = main->menuBar();
    Choose(bar, CVeskView::kBackgroundCommand);
    // Counts through the ids, so the figure commands from line to Bézier curve must stay
    // consecutive.
    for (unsigned id = CVeskView::kLineCommand; id <= CVeskView::kBezierCommand; ++id) {
        const CRectD r = next();
        Choose(bar, id);
        if (id == CVeskView::kPolylineCommand || id == CVeskView::kBezierCommand) {
            Click(view, {r.left, r.bottom});
            Click(view, {r.CenterPoint().x, r.top});
            Click(view, {r.right, r.bottom});
            // The corner count is open for these two, so a double-click ends them. It follows the
            // third click on the same spot, in the order Qt reports one: press, release,
            // double-click, release.
            Mouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {r.right, r.bottom});
            Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {r.right, r.bottom});
        } else {
            Drag(view, {r.left, r.top}, {r.right, r.bottom});
            // The arc's ends: from the right round to the bottom.
            if (id >= CVeskView::kSectorCommand && id <= CVeskView::kArcCommand)
                Drag(view, {r.right, r.CenterPoint().y}, {r.CenterPoint().x, r.bottom});
        }
        // Escape after each part, so that one command does not run on into the next.
        view->OnEscape();
    }
    for (unsigned id : {CVeskView::kMergeFrameCommand, CVeskView::kArtTextCommand, CVeskView::kNumberingCommand,
                        CVeskView::kBarcodeCommand, CVeskView::kCustomerBarcodeCommand, CVeskView::kSealCommand,
                        CVeskView::kFigureShapeCommand, CVeskView::kCalendarCommand, CVeskView::kTableCommand,
                        CVeskView::kQrCodeCommand, CVeskView::kMergeQrCommand, CVeskView::kDateCommand}) {
        const CRectD r = next();
        Choose(bar, id);
        // A move with no button held comes first, as when a user brings the pointer to the spot
        // before clicking.
        Mouse(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, r.CenterPoint());
        Click(view, r.CenterPoint());
        view->OnEscape();
    }
    // No click follows this one: the file name comes from FilledSheets.
    Choose(bar, CVeskView::kImageFileCommand);
    // The text tool last: its frame stays open for typing.
    const CRectD r = next();
    Choose(bar, CVeskView::kTextCommand);
    Drag(view, {r.left, r.top}, {r.right, r.bottom});
    // What the user types into the frame.
    if (auto *text = dynamic_cast<CLbTextParts *>(view->CurPage->m_pInPlaceEditPart))
        text->ReplaceText(S("文字の枠"));
    // Ends the typing before the shot. If the drag opened no text frame, the cast above gives null
    // and the text is simply left out.
    view->EndTextEditing();
    doc->UpdateAllViews(nullptr);
    app.OnIdle(0);
    shoot.Save(QStringLiteral("design-insert-every-kind"), main);

    // The Insert menu open over the window.
    for (QAction *top : bar->actions())
        if (top->menu() && top->data().toUInt() == 0 && top->text().startsWith(QStringLiteral("挿入"))) {
            // The menu is recognised by the start of its title, so anything that follows the word,
            // such as a shortcut letter, does not matter.
            QMenu *menu = top->menu();
            menu->popup(bar->mapToGlobal(bar->actionGeometry(top).bottomLeft()));
            QApplication::processEvents();
            QImage shot = main->grab().toImage();
            {
                QPainter p(&shot);
                p.drawPixmap(main->mapFromGlobal(menu->pos()), menu->grab());
            }
            menu->hide();
            shoot.SaveImage(QStringLiteral("design-insert-menu"), shot);
        }
    // Put back while the local services still exist, so that no pointer to them is left behind.
    InsertServices::Install(previous);
    {
        CImageReplaceDialog dlg(main);
        dlg.m_nFitMode = 2;
        dlg.OnInitDialog();
        shoot.Save(QStringLiteral("design-image-replace"), &dlg);
    }
    app.CloseAllDocuments(true);
}

const screenshots::Registrar reg{"insert", &ShootInsertCommands};

} // namespace
