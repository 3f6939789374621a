#pragma once
// The user's own sheets: listed by name with a picture of the selected one,
// created (from nothing or from another sheet), edited and deleted. The
// manager holds the sheets; whoever opens it reads and writes the list file.

#include "sheets/SheetList.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/DialogSupport.h"

#include <functional>
#include <string>

class QListWidget;

class CUserSheet : public SheetDialog
{
public:
    explicit CUserSheet(QWidget *parent = nullptr);

    int m_nSelected = 0; // index of the selected sheet, -1 none
    int m_bModified = 0;
    SheetPtrList m_sheets;
    // Where the paper lists are (the program folder) and the user's own
    // sheets, to choose a sheet to copy from.
    std::string m_strListFolder;
    std::string m_strUserFolder;
    // Where the paper lists' caches are written (the user's cache folder).
    std::string m_strCacheFolder;

    bool ReadSheetFile(const std::string &path);
    bool WriteSheetFile(const std::string &path) const;
    void FreeSheets() { m_sheets.clear(); }

    // Run by "保存して終了" before the manager closes: the manager stays
    // open, its sheets as they are, unless it gives true (it tells the user
    // why not itself). Without one the manager simply closes.
    std::function<bool()> m_save;

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void FillSheetList();
    void UpdateButtons();
    void OnSelChangeSheetList();
    void OnNewSheet();
    void OnReferSheet();
    void OnEditSheet();
    void OnDeleteSheet();
    // Mode 0 appends the sheet and selects it, mode 2 replaces the selected one.
    void ApplySheet(const FORMDATA &sheet, int mode);
    // The paper choice in selection mode over every list; false on Cancel
    // or when the main list cannot be read.
    bool ChooseReferenceSheet(FORMDATA &out);

    QListWidget *m_list;

private:
    void UpdateData(bool save);
    // The list, the buttons and the picture after the sheets changed.
    void Refresh();
    PictureFrame *m_picture;
};

// Opens the manager on the user's list in userFolder (or the sheets that
// stand in for it, from programFolder) and writes the list into userFolder
// on its OK; a failed write leaves the manager open. True when the list
// was written. The paper lists' caches go to
// cacheFolder.
bool RunUserSheetManager(QWidget *parent, const std::string &programFolder, const std::string &userFolder,
                         const std::string &cacheFolder);
