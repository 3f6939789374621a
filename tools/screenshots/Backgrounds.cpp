// The gradient tools and the background editors: the detail dialog, the
// stop editor, the saved gradients' register and load dialogs, every page
// of the background sheet on a CD label, the wizard's background dialog,
// and a CD label in the design view with a gradient background and a frame
// ring given through the sheet.
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"

#include "app/MainFrame.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_figure/BackGroundColorPage.h"
#include "props_figure/BackGroundDialog.h"
#include "props_figure/BackGroundFramePage.h"
#include "props_figure/BackGroundSheet.h"
#include "props_figure/GradColorDlg.h"
#include "props_figure/GradDataMng.h"
#include "props_figure/GradDetailDlg.h"
#include "props_figure/GradLibraryDialogs.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Stages gradient and background dialogs in code and saves a picture of each state through the
// shooter. Values go into a dialog's public members first, OnInitDialog then builds its controls
// from them, and later clicks and texts are played in by direct calls. Two of the functions work
// on dialogs alone with local data; the third starts the application and goes through the view's
// own command. One sample gradient with four stops feeds the detail dialog, the stop editor and
// the library entries.
GRADPARAM Sunset()
{
    GRADPARAM g;
    g.nShape = 8;
    g.dAngle = 45;
    g.ptOffset = CPointD(50, 50);
    g.wFlags = 1;
    g.wParam1 = 30;
    g.wParam2 = 50;
    // The count must match the entries copied below: only the first four positions and colours are
    // filled in.
    g.nColorCount = 4;
    const int pos[4] = {0, 30, 70, 100};
    const COLORREF col[4] = {RGB(255, 240, 160), RGB(255, 140, 40), RGB(200, 40, 90), RGB(40, 20, 90)};
    std::copy(pos, pos + 4, g.nPositions);
    std::copy(col, col + 4, g.crColors);
    return g;
}

void ShootGradientTools(screenshots::Shooter &shoot)
{
    MessageRecorder quiet;
    CGradDetailDlg detail;
    detail.m_grad = Sunset();
    detail.OnInitDialog();
    shoot.Save("gradient-detail", &detail);

    PaletteColors palette;
    QWidget host;
    // The editor is drawn inside this plain host widget, so the picture is taken of the host and
    // not of the editor.
    host.resize(270, 76);
    CGradColorDlg editor(&host, &palette);
    editor.SetGradient(Sunset());
    editor.CreateAt(nullptr);
    // Position 70 is the third stop of the sample (0, 30, 70, 100). Asking the editor for its x
    // keeps the click on that stop whatever the bar's width, and releasing at the same point
    // leaves the stop unmoved.
    const QPoint at(editor.XOfPosition(70), editor.Bar().center().y());
    editor.MousePress(at);
    editor.MouseRelease(at);
    shoot.Save("gradient-stop-editor", &host);

    QTemporaryDir dir;
    CGradDataMng lib(dir.path());
    GRADPARAM g = Sunset();
    lib.SetEntry(codepage::fromUtf8("夕焼け").value(), &g, false);
    // The same variable is reused, so fields not set here, such as the angle of 45, carry over. Of
    // the four stops two remain: the pale yellow at 0 and a blue whose position goes from 30 to
    // 100 to close the range.
    g.nShape = 2;
    g.nColorCount = 2;
    g.crColors[1] = RGB(0, 90, 200);
    g.nPositions[1] = 100;
    lib.SetEntry(codepage::fromUtf8("青空").value(), &g, false);
    g.nShape = 11;
    g.wParam2 = 26;
    lib.SetEntry(codepage::fromUtf8("放射").value(), &g, false);
    // Must come before the two dialogs below: they are given only the folder, not this library
    // object.
    lib.Save();
    CRegistGradDialog reg(dir.path());
    // By now this is the third entry's gradient, not the sunset. The dialog holds a pointer, so
    // the variable has to outlive it.
    reg.m_pGrad = &g;
    reg.OnInitDialog();
    reg.NameBox()->setEditText(QStringLiteral("新しいグラデーション"));
    shoot.Save("gradient-register", &reg);
    CLoadGradDialog load(dir.path());
    load.OnInitDialog();
    load.List()->setCurrentRow(0);
    shoot.Save("gradient-load", &load);
}

void ShootBackgroundSheet(screenshots::Shooter &shoot)
{
    MessageRecorder quiet;
    PaletteColors palette;
    QTemporaryDir dir;
    CLbBackGround bg;
    // The palette, the folder and the background are declared before the sheet and so outlive it.
    // The context is moved into the sheet and must not be read afterwards.
    BackgroundSheetContext c;
    c.label = {SHAPE_DISC, CPointD(1160, 1160)};
    c.gradientFolder = dir.path();
    c.palette = &palette;
    CBackGroundSheet sheet(std::move(c));
    sheet.m_pBackGround = &bg;
    sheet.OnInitDialog();
    sheet.show();
    shoot.Save("background-fill-colour", &sheet);
    // The fill kind is chosen first, because the preset belongs to the gradient panel of that
    // kind.
    sheet.FillPage().ChooseKind(2);
    sheet.FillPage().Gradient().PickPreset(1);
    shoot.Save("background-fill-gradient", &sheet);
    sheet.SetActivePage(1);
    sheet.FramePage().SetFrameOn(true);
    sheet.FramePage().ChooseKind(2);
    sheet.FramePage().WidthEdit()->setText("4.0");
    // Setting the text from code does not raise Qt's textEdited signal, so the page's handler is
    // called by hand with the same string.
    sheet.FramePage().EditChanged("4.0");
    shoot.Save("background-frame", &sheet);
    sheet.SetActivePage(2);
    shoot.Save("background-check", &sheet);

    CLbBackGround simple;
    simple.m_fill.SetKind(BG_GRADIENT);
    CBackGroundDialog dlg(&palette);
    dlg.m_pBackGround = &simple;
    dlg.m_nShapeKind = SHAPE_DISC;
    dlg.m_bNoBackGround = 0;
    dlg.OnInitDialog();
    dlg.show();
    dlg.PickPreset(2);
    shoot.Save("background-dialog", &dlg);
}

void ShootCdBackground(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    // Without a started application, or a view with a document further down, the function returns
    // and no picture is saved.
    if (!started.Start())
        return;
    CVeskView *view = started.DesignView();
    CVeskDoc *doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    doc->ChangePaper(sample::CdSheet(), 1, 0, false);
    view->CurPage = doc->GetLabelPage(0);
    // Queued before the command is sent: the command opens the sheet and returns only once it is
    // closed, so the steps must already be waiting for the sheet's event loop. Placed after the
    // command they would come too late to press OK.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Top-level widgets include hidden ones and the main window, hence both the type and
            // the visibility test.
            auto *sheet = dynamic_cast<CBackGroundSheet *>(w);
            if (!sheet || !sheet->isVisible())
                continue;
            sheet->FillPage().ChooseKind(2);
            sheet->FillPage().Gradient().PickPreset(2);
            sheet->SetActivePage(1);
            sheet->FramePage().SetFrameOn(true);
            sheet->FramePage().WidthEdit()->setText("3.0");
            sheet->FramePage().EditChanged("3.0");
            sheet->PressOK();
        }
    });
    view->OnCmdMsg(CVeskView::kBackgroundCommand, nullptr);
    // The views are refreshed and idle work is run before the picture, so that it shows the
    // background just accepted.
    doc->UpdateAllViews(nullptr);
    started.app->OnIdle(0);
    shoot.Save(QStringLiteral("design-cd-background"), started.app->MainFrame());
    started.app->CloseAllDocuments(true);
}

// These objects are constructed at program start and tie each name to its function.
const screenshots::Registrar regTools{"gradients", &ShootGradientTools};
const screenshots::Registrar regSheet{"backgrounds", &ShootBackgroundSheet};
const screenshots::Registrar regCd{"cd-background", &ShootCdBackground};

} // namespace
