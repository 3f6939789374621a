// The art-text sheet (each page, with its preview), the text sheet's
// characters' fill, shadow and box pages, and an art text made through the
// sheet on a label.
#include "Screenshots.h"
#include "StartedApp.h"

#include "foundation/widgets/PaletteColors.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_figure/GradientTools.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/FontSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Art text along an arc, a gradient, 3D: what the sheet makes of it.
void Compose(CArtTextSheet &sheet)
{
    // Each page is made active before its controls are worked, in the order a user would go
    // through them. Page 3 is left active at the end, so a caller that wants another page must
    // switch to it.
    sheet.m_textPage.TextEdit()->setText(QStringLiteral("アートテキスト"));
    sheet.m_textPage.SizeBox()->setEditText(QStringLiteral("48"));
    sheet.SetActivePage(1);
    sheet.m_shapePage.OnPathClicked(0);
    sheet.SetActivePage(2);
    sheet.m_decoPage.ChooseFill(2);
    sheet.m_decoPage.Gradient().PickPreset(1);
    sheet.SetActivePage(3);
    // A click toggles the box, so this expects a sheet where it is still off; running Compose
    // twice on one sheet would turn it off again.
    sheet.m_3dPage.Check()->click();
    sheet.m_3dPage.DepthEdit()->setText("60");
    sheet.m_3dPage.XEdit()->setText("25");
    sheet.m_3dPage.YEdit()->setText("-20");
}

// The sheet is shown without running it modally, so the code can drive it step by step between
// shots. Its state builds up: the envelope and pattern shots start from the composed text, and the
// pattern shot still has the envelope chosen. Reordering the shots would change the pictures.
void ShootArtTextSheet(screenshots::Shooter &shoot)
{
    MessagesToErrorOutput quiet;
    // Declared before the sheet, which holds a pointer to it, so that it is destroyed after the
    // sheet.
    PaletteColors palette;
    CArtTextSheet sheet(0, 254.0, nullptr, &palette);
    sheet.OnInitDialog();
    sheet.show();
    Compose(sheet);
    sheet.SetActivePage(0);
    shoot.Save(QStringLiteral("art-text-characters"), &sheet);
    sheet.SetActivePage(1);
    shoot.Save(QStringLiteral("art-text-shape"), &sheet);
    sheet.SetActivePage(2);
    shoot.Save(QStringLiteral("art-text-decoration"), &sheet);
    sheet.SetActivePage(3);
    shoot.Save(QStringLiteral("art-text-3d"), &sheet);
    sheet.SetActivePage(1);
    sheet.m_shapePage.OnEnvelopeClicked(5);
    shoot.Save(QStringLiteral("art-text-envelope"), &sheet);
    sheet.SetActivePage(2);
    sheet.m_decoPage.ChooseFill(3);
    sheet.m_decoPage.OutlineClicked(true);
    shoot.Save(QStringLiteral("art-text-decoration-pattern"), &sheet);
    sheet.hide();
}

void ShootTextFillPages(screenshots::Shooter &shoot)
{
    MessagesToErrorOutput quiet;
    PaletteColors palette;
    CFontSheet sheet(42055, 2, &palette);
    // A reference into the sheet, not a copy: the writes below change the sheet's own records, and
    // they are all made before OnInitDialog.
    TextAttrRecords &r = sheet.m_records;
    r.style.SetJpnFace(codepage::fromUtf8("IPAゴシック").value_or(""));
    r.style.SetEngFace(codepage::fromUtf8("IPAゴシック").value_or(""));
    r.style.SetSize(160);
    r.style.set<int32_t>(ts::DecoFill, 3);
    r.style.set<uint16_t>(ts::Shadow, 1);
    r.style.set<int16_t>(ts::ShadHorzOffset, 8);
    r.style.set<int16_t>(ts::ShadVertOffset, 8);
    r.style.set<int32_t>(ts::ShadFill, 1);
    r.style.set<uint32_t>(ts::ShadFColor, 0x808080);
    // The fill record is addressed by byte offset, and the template type decides how many bytes
    // are written. The two doubles take up bytes 16 to 23 and 24 to 31, so offset and type have to
    // be changed together.
    r.fillGrad.set<uint16_t>(0, 1);
    r.fillGrad.set<int32_t>(4, 1);
    r.fillGrad.set<double>(16, 50);
    r.fillGrad.set<double>(24, 50);
    sheet.m_boxFill.nFillMode = 1;
    sheet.m_boxFill.crFace = 0xE0F0FF;
    sheet.m_nBoxMargin = 20;
    sheet.OnInitDialog();
    sheet.show();
    sheet.SetActivePage(2);
    shoot.Save(QStringLiteral("font-sheet-characters-gradient"), &sheet);
    // Changes the kind on the open page after the gradient shot, so both pictures come from the
    // same sheet.
    sheet.m_decoPage.ChooseKind(3);
    shoot.Save(QStringLiteral("font-sheet-characters-pattern"), &sheet);
    sheet.SetActivePage(3);
    shoot.Save(QStringLiteral("font-sheet-shadow"), &sheet);
    sheet.SetActivePage(4);
    shoot.Save(QStringLiteral("font-sheet-box"), &sheet);
    sheet.hide();
}

void ShootArtTextOnLabel(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskView *view = started.DesignView();
    if (!view)
        return;
    // Queued before the click because the click below opens the sheet, which keeps control in its
    // own event loop until it is closed. The callback fires inside that loop, fills in the sheet
    // and presses OK, which lets the click's handler return.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *sheet = dynamic_cast<CArtTextSheet *>(w);
            // Skips other top-level windows as well as any art-text sheet that exists but is not
            // on screen.
            if (!sheet || !sheet->isVisible())
                continue;
            Compose(*sheet);
            sheet->PressOK();
        }
    });
    // The command goes first so that the click that follows is taken as placing an art text.
    view->OnCmdMsg(CVeskView::kArtTextCommand, nullptr);
    // The click goes to logical point (0, 0), converted to view coordinates and rounded to whole
    // pixels.
    const CPointD d = view->LPtoDPExact({0, 0});
    const QPointF at(std::round(d.x), std::round(d.y));
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &press);
    // Qt reports the buttons still held after the event, so the release names the left button as
    // its cause but passes no button as down. The press lists it in both places.
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(view, &release);
    started.app->OnIdle(0);
    shoot.Save(QStringLiteral("design-art-text"), started.app->MainFrame());
    started.app->CloseAllDocuments(true);
}

// These static objects register the three functions during start-up, each under a name of its own.
const screenshots::Registrar regSheet{"arttext", &ShootArtTextSheet};
const screenshots::Registrar regFill{"textfill", &ShootTextFillPages};
const screenshots::Registrar regLabel{"arttext-label", &ShootArtTextOnLabel};

} // namespace
