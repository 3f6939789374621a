/*
 * Gives the insert commands their answers through one replaceable object, reached with
 * InsertServices::Get. Some of the default methods accept what they are given without asking;
 * others run a dialog and hand its result back through their reference parameters or return value.
 * AcquireScannerPicture also goes through Get, so a replacement that overrides Scanner supplies
 * the connection used for the scan.
 */
#include "view/InsertServices.h"

#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "image/SelPcd.h"
#include "parts/SelectPartsDialog.h"
#include "platform/Messages.h"
#include "view/ImageReplaceDialog.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {
// Not owned: Install swaps the pointer and deletes nothing, so the installed object must outlive
// its use here.
InsertServices *g_installed = nullptr;

InsertServices &Default()
{
    // Built on the first call that needs it and kept until the program ends.
    static InsertServices services;
    return services;
}
} // namespace

bool InsertServices::EditNewPart(CVeskView &, unsigned, CLbParts &)
{
    return true;
}

bool InsertServices::EditBackground(CVeskView &, CLbBackGround &, int, bool &remove)
{
    remove = false;
    return true;
}

bool InsertServices::ChooseMergeColumn(CVeskView &view, int &column, std::array<int, 4> &)
{
    CVeskDoc *doc = view.GetDocument();
    const int count = doc ? int(doc->ColumnTitles.size()) : 0;
    if (count <= 0)
        return false;
    // A column that does not exist becomes the first one: with three columns, -1 and 3 turn into 0
    // while 2 stays.
    if (column < 0 || column >= count)
        column = 0;
    return true;
}

bool InsertServices::AskPolygonStyle(CVeskView &, int &, int &, int &)
{
    return true;
}

int InsertServices::ChooseShape(CVeskView &, CSelectPartsDialog &dialog)
{
    return dialog.DoModal() == IDOK ? dialog.m_nSelected : -1;
}

QString InsertServices::ChooseImageFile(CVeskView &view, const QString &folder)
{
    CViewFileDialog dlg(QString(), QString(), CViewFileDialog::ImageMode, QString(), &view);
    dlg.setWindowTitle(QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの読み込み"));
    dlg.SetInitialFolder(folder);
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : QString();
}

CLbParts *InsertServices::RunBrowser(CVeskView &, int &)
{
    return nullptr;
}

int InsertServices::AskImageReplace(CVeskView &view, int &fitMode)
{
    CImageReplaceDialog dlg(&view);
    dlg.m_nFitMode = fitMode;
    const int answer = dlg.DoModal();
    // Copied back whatever the answer was; the dialog changes its mode in OnOK alone, so after
    // IDNO the caller's value is the one it passed in.
    fitMode = dlg.m_nFitMode;
    // Esc closes the question without an answer: neither replace nor add.
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

bool InsertServices::ChoosePhotoCd(CVeskView &view, int &size, int &colour)
{
    CSelPcd dlg(&view);
    dlg.m_nSize = size;
    dlg.m_nColor = colour;
    // On cancel the caller's size and colour stay untouched.
    if (dlg.DoModal() != IDOK)
        return false;
    size = dlg.m_nSize;
    colour = dlg.m_nColor;
    return true;
}

bool InsertServices::ScannerAvailable()
{
    return IsTwainAvailable();
}

void InsertServices::AskScannerDevice(QObject *context, std::function<void(bool present)> answer)
{
    m_scannerPresence.Ask(context, std::move(answer));
}

std::array<double, 4> InsertServices::CropMarkMargins(bool landscape)
{
    const std::array<double, 4> m = {10, 25, 10, 10};
    // Landscape moves each margin on by one side, so left, top, right, bottom of 10, 25, 10, 10
    // become 10, 10, 25, 10: the wide top margin ends up on the right.
    return landscape ? std::array<double, 4>{m[3], m[0], m[1], m[2]} : m;
}

QString InsertServices::ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

InsertServices &InsertServices::Get()
{
    return g_installed ? *g_installed : Default();
}

// The previous pointer may be null, meaning the default; passing it back to Install later restores
// the earlier state.
InsertServices *InsertServices::Install(InsertServices *services)
{
    InsertServices *old = g_installed;
    g_installed = services;
    return old;
}

MemBlock AcquireScannerPicture(QWidget *window)
{
    TwainLink &link = InsertServices::Get().Scanner();
    ResetTwainImageHandle(link);
    // A disabled window lets go of the focus, and enabling it again does not
    // give the focus back.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // The window may be null; the scan then runs without disabling or activating anything.
    if (window)
        window->setEnabled(false);
    MemBlock bits;
    const bool acquired = AcquireTwainImage(link, bits);
    if (window) {
        window->setEnabled(true);
        window->activateWindow();
    }
    // The QPointer turns null if the widget was destroyed during the scan. The window has to be
    // enabled before this test, since a child of a disabled window counts as disabled too.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    ResetTwainImageHandle(link);
    // Whatever bits holds after a failed scan is dropped, so the caller sees an empty block.
    return acquired ? std::move(bits) : MemBlock();
}
