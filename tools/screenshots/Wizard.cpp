// The layout wizard's pages, each as a user reaches it.
#include "Screenshots.h"
#include "StartedApp.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "wizard/WizPages.h"
#include "wizard/WizSheet.h"

#include <QButtonGroup>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Copies every file of the wizard data into the program folder, keeping the subfolders as they
// are.
void CopyWizardData(const QString &prog)
{
    const QString from = QStringLiteral(VESK_SOURCE_DIR "/data/WIZDATA");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path relative to the source is appended, so WIZDATA/A/b in the sources arrives as
        // WIZDATA/A/b under prog.
        const QString target = QDir(prog).filePath(QStringLiteral("WIZDATA/") + QDir(from).relativeFilePath(file));
        // QFile::copy does not create folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// The cast is not checked at run time. The caller must name the class that really belongs to the
// page number.
template <class T> T *PageOf(CWizSheet &sheet, int id)
{
    return static_cast<T *>(sheet.Page(id));
}

// Fills in the paper page the way a user does: maker, then model, then layout. The maker comes
// first because the model is looked up in the list as it stands after that choice.
void Choose(CWizSheet &sheet, const char *maker, const char *model, int layout)
{
    auto *form = PageOf<CWizForm>(sheet, wiz::kPagePaper);
    form->SelectMaker(codepage::fromUtf8(maker).value());
    // A model matches by the start of its line, so the number alone is enough. The loop does not
    // stop at a match, so with several the last one stays selected, and with none the selection is
    // left alone.
    for (int i = 0; i < form->m_models->count(); ++i)
        if (form->m_models->item(i)->text().startsWith(QString::fromUtf8(model)))
            form->SelectLine(i);
    // The layout is the button's id in its group. A click also sends the signals that merely
    // checking the button would not.
    form->m_layoutGroup->button(layout)->click();
}

// Up to the design page and past it with the first design.
void ToDesign(CWizSheet &sheet, const char *maker, const char *model)
{
    Choose(sheet, maker, model, 0);
    sheet.PressNext();
    PageOf<CWizDesign>(sheet, wiz::kPageDesign)->ClickThumbnail(0, false);
}

// Goes through seven kinds of layout, each in a new wizard over the same application. Pages are
// reached with PressNext, so the order of the calls in a block has to follow the page order of its
// kind.
void ShootWizard(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    // The copy needs the program folder that Start sets up, and it has to be done before the first
    // wizard opens.
    CopyWizardData(app.m_strExecFolder);
    MessageRecorder quiet;

    {
        CWizSheet sheet(app, wiz::kAddressLabel, app.MainFrame());
        sheet.OnInitDialog();
        // Layout 1 brings the label position page in before the design page. With layout 0, as
        // ToDesign uses it, the next page is the design page.
        Choose(sheet, "エーワン", "28171", 1);
        shoot.Save(QStringLiteral("wizard-paper"), &sheet);
        sheet.PressNext();
        PageOf<CWizLabel>(sheet, wiz::kPageLabel)->m_nSelected = 3;
        shoot.Save(QStringLiteral("wizard-label-position"), &sheet);
        sheet.PressNext();
        auto *design = PageOf<CWizDesign>(sheet, wiz::kPageDesign);
        design->ClickThumbnail(1, false);
        shoot.Save(QStringLiteral("wizard-design"), &sheet);
        design->TogglePreview();
        shoot.Save(QStringLiteral("wizard-design-preview"), &sheet);
        sheet.PressNext();
        PageOf<CWizDataFile>(sheet, wiz::kPageDataFile)->m_choice->button(1)->click();
        shoot.Save(QStringLiteral("wizard-data-file"), &sheet);
        sheet.PressNext();
        auto *atena = PageOf<CWizAtena>(sheet, wiz::kPageAddressee);
        atena->m_edits[0]->setText(QStringLiteral("山田 太郎"));
        atena->m_edits[1]->setText(QStringLiteral("100-0001"));
        atena->m_edits[2]->setText(QStringLiteral("東京都千代田区千代田1-1"));
        // The first addressee is stored as a record, then a second name is typed without being
        // added, so the picture shows an entry in progress.
        atena->AddRecord();
        atena->m_edits[0]->setText(QStringLiteral("佐藤 花子"));
        shoot.Save(QStringLiteral("wizard-addressee"), &sheet);
        sheet.PressNext();
        shoot.Save(QStringLiteral("wizard-finish"), &sheet);
    }
    {
        // A tall design: the postcard's thumbnails and its role captions.
        CWizSheet sheet(app, wiz::kPostcard, app.MainFrame());
        sheet.OnInitDialog();
        Choose(sheet, "定形", "官製はがき", 0);
        sheet.PressNext();
        auto *design = PageOf<CWizDesign>(sheet, wiz::kPageDesign);
        design->ClickThumbnail(0, false);
        shoot.Save(QStringLiteral("wizard-design-postcard"), &sheet);
        design->TogglePreview();
        shoot.Save(QStringLiteral("wizard-design-postcard-preview"), &sheet);
    }
    {
        CWizSheet sheet(app, wiz::kBusinessCard, app.MainFrame());
        sheet.OnInitDialog();
        ToDesign(sheet, "エーワン", "51002");
        sheet.PressNext();
        // The pointer is used again after the wizard has moved on, which relies on the sheet
        // keeping its pages for as long as it lives.
        auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
        sender->m_edits[0]->setText(QStringLiteral("鈴木 一郎"));
        sender->m_edits[1]->setText(QStringLiteral("150-0001"));
        sender->m_edits[10]->setText(QStringLiteral("ichiro@example.jp"));
        shoot.Save(QStringLiteral("wizard-sender"), &sheet);
        sheet.PressNext();
        shoot.Save(QStringLiteral("wizard-illustration"), &sheet);
        // The planner's four address blocks share the sender page.
        sender->m_nMode = 3;
        // The mode is set first and the records reset after it, both before the page is brought
        // back to the front.
        sender->ResetRecords();
        sheet.SetActivePage(wiz::kPageSender);
        shoot.Save(QStringLiteral("wizard-sender-planner"), &sheet);
    }
    {
        CWizSheet sheet(app, wiz::kCdLabel, app.MainFrame());
        sheet.OnInitDialog();
        ToDesign(sheet, "直接印刷", "12cm");
        sheet.PressNext();
        PageOf<CWizText>(sheet, wiz::kPageText)->m_edit->setText(QStringLiteral("夏の思い出 2026"));
        shoot.Save(QStringLiteral("wizard-text"), &sheet);
    }
    {
        CWizSheet sheet(app, wiz::kCalendar, app.MainFrame());
        sheet.OnInitDialog();
        ToDesign(sheet, "定形", "定形：A4");
        sheet.PressNext();
        shoot.Save(QStringLiteral("wizard-calendar"), &sheet);
        // Two steps lead from the calendar page to the last one, and the page between them is not
        // saved.
        sheet.PressNext();
        sheet.PressNext();
        shoot.Save(QStringLiteral("wizard-calendar-finish"), &sheet);
    }
    {
        CWizSheet sheet(app, wiz::kCutSeal, app.MainFrame());
        sheet.OnInitDialog();
        // Choose is used instead of ToDesign because this kind has its own page right after the
        // paper, with no design to click.
        Choose(sheet, "定形", "定形：A4", 0);
        sheet.PressNext();
        shoot.Save(QStringLiteral("wizard-cut-seal"), &sheet);
    }
    {
        CWizSheet sheet(app, wiz::kCutLetters, app.MainFrame());
        sheet.OnInitDialog();
        Choose(sheet, "定形", "定形：A4", 0);
        sheet.PressNext();
        shoot.Save(QStringLiteral("wizard-cut-letters"), &sheet);
    }
}

const screenshots::Registrar reg{"wizard", &ShootWizard};

} // namespace
