#pragma once
// The paper choice: the loaded paper lists filtered by maker or kind and by
// sheet size, a picture of the chosen sheet, its orientation and layout, the
// diameters of disc papers, and the way to search, see a sheet's data, make
// user sheets or open a file instead. It also holds the loaded paper lists
// for whoever needs them. In selection mode it only picks a sheet (the
// user-sheet manager copies from it).

#include "sheets/FormData.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/DialogSupport.h"

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QListWidget;

class CSelectForm : public SheetDialog
{
public:
    static constexpr int kMakerButtons = 16;
    static constexpr int kMakerAll = 14;
    static constexpr int kSizeAll = 3; // the size button 全て

    explicit CSelectForm(QWidget *parent = nullptr);

    int m_nMaker = 0;       // the checked maker or kind button, 0 to 15
    int m_nSize = 0;        // 0 A4, 1 A5, 2 ハガキ, 3 全て
    int m_nLayout = 0;      // 0 the same design on all labels, 1 a design per label
    int m_nOrientation = 0; // 0 portrait, 1 landscape
    int m_nListIndex = -1;  // the highlighted line, -1 none
    FORMDATA m_current;     // the caller's sheet; on OK the chosen one
    int m_bResultPortrait = 1, m_bResultSameLayout = 1;
    int m_nLabelReverse = 0; // the direction of the quarter turn in landscape pictures
    FORMDATA m_chosen;
    int m_bChosenPortrait = 1, m_bChosenSameLayout = 1;
    SheetStore m_store;
    int m_bSearchActive = 0;
    std::string m_strMaker;     // filter text of the maker button (code page 932)
    std::string m_strPaperName; // product name of the paper to select
    int m_bFirstDisplayDone = 0;
    int m_bSelectionMode = 0;

    // The open design, when there is one: its orientation and layout are
    // shown the first time a sheet is shown.
    bool m_bHasDocument = false;
    int m_bDocPortrait = 1, m_bDocSameLayout = 1;
    // Where the paper lists are (the program folder), and where the user's
    // own sheets are kept.
    std::string m_strListFolder;
    std::string m_strUserFolder;
    // The application's command that opens a file.
    std::function<void()> m_openFileCommand;

    void OnInitDialog() override;
    void OnOK() override;

    // The filter text of a maker or kind button.
    static const std::string &MakerFilterText(int index);
    // The open layout's disc diameters into the list records of its sheet.
    void CarryDocumentDiameters();
    void FillSheetList();
    // Fills the list for the maker or kind just chosen: when none of its
    // sheets has the size chosen, every size is shown rather than an empty
    // list that looks as if it had no sheets.
    void FillSheetListOfMaker();
    FORMDATA *GetSelectedSheet() const;
    void UpdateSheetControls();
    void UpdateMakerButtons();
    void UpdateData(bool save);

    // Commands.
    void OnMakerButton(int index);
    void OnSizeButton(int index);
    void OnSelChangeList();
    void OnOrientation();
    void OnSearch();
    void OnClearSearch();
    void OnSheetInfo();
    void OnDiameters();
    void OnUserSheets();
    void OnOpenFile();

    // The lines of the list as shown, in order (code page 932).
    const std::vector<std::string> &Lines() const { return m_lineTexts; }
    // What the list says while it has no line (empty while it has lines).
    QString EmptyListNote() const;

    QListWidget *m_list;

private:
    const std::vector<FORMDATA *> &Source();
    // The highlighted line of the list, -1 for none.
    int HighlightedRow() const;
    void showDiameterGroup(bool cd);
    // Enables the maker buttons as the search state has them: while
    // searching, "すべて" and the categories met (met[i]); else all.
    void EnableMakerButtons(const bool *met);
    void paintPicture(QPainter &painter, const QRect &rect);

    std::vector<FORMDATA *> m_all; // the sheet list as pointers, for searching
    std::vector<std::string> m_lineTexts;
    std::vector<FORMDATA *> m_lineRecords;
    QButtonGroup *m_makers, *m_sizes, *m_orientations, *m_layouts;
    QLabel *m_inner, *m_outer;
    PictureFrame *m_picture;
};
