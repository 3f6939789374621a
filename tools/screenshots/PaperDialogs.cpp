// The paper dialogs, on the shipped paper list where they show sheets.
#include "Screenshots.h"

#include "sheets/SheetList.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/LabelSetDlg.h"
#include "sheets/dialogs/SheetInfoDialog.h"

#include <QDir>

namespace {

// The shipped list, read from the data folder beside the sources or the
// working folder.
SheetStore &ShippedList()
{
    static SheetStore store = [] {
        SheetStore s;
        for (const QString &dir : {QStringLiteral(VESK_SOURCE_DIR "/data"), QStringLiteral("data")}) {
            SheetPtrList records;
            uint16_t version = 0;
            if (ReadSheetListText(QDir(dir).filePath("Vesk15.VLI").toStdString(), records, version)) {
                s.sheets = std::move(records);
                break;
            }
        }
        return s;
    }();
    return store;
}

void ShootPaperDialogs(screenshots::Shooter &shoot)
{
    SheetStore &store = ShippedList();
    std::vector<FORMDATA *> all;
    for (auto &rec : store.sheets)
        all.push_back(rec.get());

    {
        CFormFind dlg;
        dlg.m_pSourceList = &all;
        shoot.Save("paper-search", &dlg);
    }
    {
        CSheetInfoDialog dlg;
        // A sheet of several blocks shows a line for each.
        for (auto *fd : all)
            if (!dlg.m_pSheet || (fd->layoutKind == 1 && fd->front.fixed.size() > 1 &&
                                  dlg.m_pSheet->front.fixed.size() < 2))
                dlg.m_pSheet = fd;
        shoot.Save("paper-sheet-info", &dlg);
    }
    {
        CLabelSetDlg dlg;
        shoot.Save("paper-disc-diameters", &dlg);
    }
    {
        CAskPaperChangeDlg dlg;
        shoot.Save("paper-change", &dlg);
    }
}

const screenshots::Registrar reg{"paper", &ShootPaperDialogs};

} // namespace
