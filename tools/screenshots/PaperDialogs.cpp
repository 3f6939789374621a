// The paper dialogs, on the shipped paper list where they show sheets.
#include "Screenshots.h"

#include "sheets/SheetList.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/LabelSetDlg.h"
#include "sheets/dialogs/SelectForm.h"
#include "sheets/dialogs/SheetInfoDialog.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"
#include "sheets/dialogs/UserSheetSubline.h"
#include "sheets/UserSheetFile.h"

#include <QDir>
#include <QListWidget>

#include <array>

namespace {

// The shipped list, read from the data folder beside the sources or the
// working folder.
SheetStore &ShippedList()
{
    // The lambda runs on the first call and its result stays for the life of the program, so later
    // calls get the same store without reading the file again.
    static SheetStore store = [] {
        SheetStore s;
        for (const QString &dir : {QStringLiteral(VESK_SOURCE_DIR "/data"), QStringLiteral("data")}) {
            // Records and version start fresh for each folder, so a read that fails halfway in the
            // first folder leaves nothing behind for the second.
            SheetPtrList records;
            uint16_t version = 0;
            if (ReadSheetListText(QDir(dir).filePath("Vesk15.VLI").toStdString(), records, version)) {
                // The first folder that reads wins. If neither does, the store stays empty and the
                // paper dialogs open without sheets.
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
    // These pointers are borrowed from the store. They stay good because the store is static and
    // nothing below adds to or removes from its list.
    std::vector<FORMDATA *> all;
    for (auto &rec : store.sheets)
        all.push_back(rec.get());

    {
        CFormFind dlg;
        dlg.m_pSourceList = &all;
        shoot.Save("paper-search", &dlg);
    }
    {
        // The loop takes the first sheet whatever it is, then swaps it for the first one of
        // layoutKind 1 with at least two fixed blocks. Once a sheet with two blocks is held, the
        // size test on the held sheet fails and no later one replaces it.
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
    {
        CSelectForm dlg;
        // The dialog's store owns its records, so each sheet is copied instead of shared with the
        // shipped list.
        for (auto &rec : store.sheets)
            dlg.m_store.sheets.push_back(std::make_unique<FORMDATA>(*rec));
        dlg.m_strMaker = dlg.MakerFilterText(0);
        dlg.m_nSize = 0;
        shoot.Save("paper-select", &dlg);
    }
    {
        // Opened for a design laid out landscape.
        CSelectForm dlg;
        for (auto &rec : store.sheets)
            dlg.m_store.sheets.push_back(std::make_unique<FORMDATA>(*rec));
        dlg.m_strMaker = dlg.MakerFilterText(0);
        dlg.m_nSize = 0;
        dlg.m_bHasDocument = true;
        dlg.m_bDocPortrait = 0;
        shoot.Save("paper-select-landscape", &dlg);
    }
    // A user's list of three sheets: one label, a grid, free labels.
    FORMDATA single;
    // The two sheets below start as copies, so the group, company and unit set here hold for all
    // three.
    single.groupName = single.companyName = sheetnames::kUserSheetGroup;
    single.unit = 0;
    single.width = 100;
    single.height = 148;
    single.paperKind = 6;
    single.productName = "postcard";
    single.front.decos = {{0, 10, 10, 90, 40, 0}, {2, 10, 74, 90, 74, 0}};
    // Whatever is not set again comes from the single label, which is why its decos have to be
    // cleared.
    FORMDATA grid = single;
    grid.productName = "grid 2x5";
    grid.layoutKind = 1;
    grid.paperKind = 2;
    grid.width = 210;
    grid.height = 297;
    grid.front.decos.clear();
    FORMDATA_FIXED block;
    block.labelWidth = 86;
    block.labelHeight = 50;
    // Two columns of 86 on a width of 210: 14 to 100 and 110 to 196, which leaves 14 at either
    // side.
    block.columns = {14, 110};
    // Five rows 51 apart with labels 50 high leave a gap of 1. The last ends at 225 + 50 = 275,
    // inside the height of 297.
    block.rows = {21, 72, 123, 174, 225};
    block.decos = {{2, 5, 10, 81, 10, 0}};
    grid.front.fixed = {block};
    FORMDATA free = grid;
    free.productName = "free";
    free.layoutKind = 2;
    free.front.fixed.clear();
    // Each row is x, y, width, height and shape. Naming the array type on the first row gives the
    // list its element type, so the others can be bare braces.
    for (const auto &p : {std::array<double, 5>{20, 20, 80, 80, 1}, {110, 20, 80, 50, 0}, {30, 150, 117, 117, 3}}) {
        FORMDATA_FREE f;
        f.x = p[0];
        f.y = p[1];
        f.labelWidth = p[2];
        f.labelHeight = p[3];
        f.shape = int(p[4]);
        f.cdCaliber = f.shape == 3 ? 40 : 0;
        free.front.free.push_back(f);
    }
    {
        CUserSheet dlg;
        for (const FORMDATA *fd : {&single, &grid, &free})
            dlg.m_sheets.push_back(std::make_unique<FORMDATA>(*fd));
        dlg.show();
        dlg.m_list->setCurrentRow(1);
        shoot.Save("paper-user-sheets", &dlg);
    }
    {
        CUserSheetEdit dlg;
        dlg.m_edit = grid;
        shoot.Save("paper-user-sheet-grid", &dlg);
    }
    {
        CUserSheetEdit dlg;
        dlg.m_edit = free;
        shoot.Save("paper-user-sheet-free", &dlg);
    }
    {
        CUserSheetSubline dlg;
        dlg.m_dAreaWidth = 86;
        dlg.m_dAreaHeight = 50;
        dlg.m_guides = {{0, 5, 5, 40, 25, 0}, {1, 45, 5, 80, 45, 0}, {2, 5, 35, 40, 35, 0}};
        shoot.Save("paper-guide-lines", &dlg);
    }
}

const screenshots::Registrar reg{"paper", &ShootPaperDialogs};

} // namespace
