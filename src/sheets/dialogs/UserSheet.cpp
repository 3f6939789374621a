/*
 * Manages a list of user sheets in memory and saves it when the user confirms. RunUserSheetManager
 * loads the sheets, moves them into the dialog and supplies m_save, which OnOK runs before
 * closing. New, copied and edited sheets pass through the sheet editor and then ApplySheet, which
 * changes m_sheets and marks the list modified; Refresh then brings the widgets into line. List
 * rows and m_sheets share one order, so m_nSelected indexes both.
 */
#include "sheets/dialogs/UserSheet.h"

#include "platform/Messages.h"
#include "platform/Strings.h"
#include "sheets/dialogs/SelectForm.h"
#include "sheets/dialogs/UserSheetEdit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sheetdlg;

CUserSheet::CUserSheet(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("ﾕｰｻﾞｰｼｰﾄ"));
    m_list = named(new QListWidget(this), 1326);
    m_list->setMinimumSize(220, 240);
    m_picture = named(new PictureFrame(this), 1406);
    m_picture->setMinimumSize(220, 240);
    // The sheet is looked up at each paint rather than remembered, so replacing or erasing a
    // record leaves no stale pointer here. An index outside the list passes null.
    m_picture->onPaint = [this](QPainter &p, const QRect &r) {
        const FORMDATA *fd =
            m_nSelected >= 0 && size_t(m_nSelected) < m_sheets.size() ? m_sheets[size_t(m_nSelected)].get() : nullptr;
        PaintSheetPicture(p, r, fd, 2, 3, false);
    };

    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("用紙名(&S)"), this));
    listColumn->addWidget(m_list);
    auto *buttons = new QVBoxLayout;
    QPushButton *ok = makeButton(1, QStringLiteral("保存して終了(&O)"));
    QPushButton *cancel = makeButton(2, QStringLiteral("ｷｬﾝｾﾙ(&C)"));
    QPushButton *add = makeButton(1290, QStringLiteral("新規作成(&N)"));
    QPushButton *refer = makeButton(1291, QStringLiteral("参照作成(&R)"));
    QPushButton *edit = makeButton(1390, QStringLiteral("修正(&E)"));
    QPushButton *remove = makeButton(1095, QStringLiteral("削除(&D)"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addSpacing(16);
    for (QPushButton *button : {add, refer, edit, remove})
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(listColumn);
    layout->addWidget(m_picture, 1);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelChangeSheetList(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnEditSheet(); });
    connect(add, &QPushButton::clicked, this, [this] { OnNewSheet(); });
    connect(refer, &QPushButton::clicked, this, [this] { OnReferSheet(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEditSheet(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteSheet(); });
}

bool CUserSheet::ReadSheetFile(const std::string &path)
{
    WaitCursor wait;
    // Any state other than Read counts as failure for the caller.
    return ReadUserSheetFile(path, m_sheets) == UserListState::Read;
}

bool CUserSheet::WriteSheetFile(const std::string &path) const
{
    WaitCursor wait;
    return WriteUserSheetFile(path, m_sheets);
}

// With true, takes the highlighted row into m_nSelected (-1 when there is none); with false,
// highlights the row m_nSelected names. The commands call it with true first so that they act on
// the current row.
void CUserSheet::UpdateData(bool save)
{
    if (save) {
        m_nSelected = m_list->currentRow();
        return;
    }
    // Without the blocker, setting the row would emit currentRowChanged and re-enter
    // OnSelChangeSheetList.
    const QSignalBlocker block(m_list);
    m_list->setCurrentRow(m_nSelected);
}

void CUserSheet::OnInitDialog()
{
    // Index 0 is set even for an empty list; the users of m_nSelected therefore check it against
    // the size of m_sheets. The list has to be filled before UpdateData(false) can highlight a
    // row.
    m_nSelected = 0;
    FillSheetList();
    UpdateButtons();
    UpdateData(false);
}

void CUserSheet::FillSheetList()
{
    WaitCursor wait;
    // Clearing the list changes its current row. With signals on, that would overwrite
    // m_nSelected, which Refresh still needs to restore the highlight.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const auto &rec : m_sheets)
        m_list->addItem(q(rec->productName));
}

void CUserSheet::UpdateButtons()
{
    // Only deleting and editing need a selected sheet; creating and copying also work on an empty
    // list. The buttons are found by object name, so their ids here must match those given in the
    // constructor.
    const bool selected = m_nSelected >= 0 && size_t(m_nSelected) < m_sheets.size();
    for (int id : {1095, 1390})
        findChild<QWidget *>(QStringLiteral("id%1").arg(id))->setEnabled(selected);
}

void CUserSheet::OnSelChangeSheetList()
{
    const int before = m_nSelected;
    UpdateData(true);
    if (m_nSelected != before) {
        UpdateButtons();
        m_picture->update();
    }
}

void CUserSheet::ApplySheet(const FORMDATA &sheet, int mode)
{
    // Mode 2 without a valid selection falls through to appending, so the edited sheet is not
    // lost. With three sheets, an append puts the new one at index 3 and selects it.
    if (mode == 2 && m_nSelected >= 0 && size_t(m_nSelected) < m_sheets.size()) {
        m_sheets[size_t(m_nSelected)] = std::make_unique<FORMDATA>(sheet);
    } else {
        m_sheets.push_back(std::make_unique<FORMDATA>(sheet));
        m_nSelected = int(m_sheets.size()) - 1;
    }
    m_bModified = 1;
}

void CUserSheet::OnNewSheet()
{
    UpdateData(true);
    CUserSheetEdit editor(this);
    editor.m_bNew = 1;
    editor.m_bKeepAsNew = 0;
    editor.m_pSheetList = &m_sheets;
    if (editor.DoModal() != 1)
        return;
    ApplySheet(editor.m_edit, 0);
    Refresh();
}

void CUserSheet::OnReferSheet()
{
    UpdateData(true);
    FORMDATA copy;
    if (!ChooseReferenceSheet(copy))
        return;
    // The copy is filed under the user sheet group and maker instead of keeping those of the sheet
    // it came from.
    copy.groupName = sheetnames::kUserSheetGroup;
    copy.companyName = sheetnames::kUserSheetGroup;
    CUserSheetEdit editor(this);
    editor.m_bNew = 0;
    editor.m_bKeepAsNew = 1;
    editor.m_pSheetList = &m_sheets;
    editor.m_edit = copy;
    if (editor.DoModal() != 1)
        return;
    ApplySheet(editor.m_edit, 0);
    Refresh();
}

void CUserSheet::OnEditSheet()
{
    UpdateData(true);
    if (m_nSelected < 0 || size_t(m_nSelected) >= m_sheets.size())
        return;
    CUserSheetEdit editor(this);
    editor.m_bNew = 0;
    editor.m_bKeepAsNew = 0;
    editor.m_pSheetList = &m_sheets;
    // The editor works on its own copy, so cancelling it leaves the list and m_bModified
    // untouched.
    editor.m_edit = *m_sheets[size_t(m_nSelected)];
    if (editor.DoModal() != 1)
        return;
    // The flag went in as 0 and is read back after the editor closes: if it is now set, the result
    // is added as a further sheet and the original stays.
    ApplySheet(editor.m_edit, editor.m_bKeepAsNew ? 0 : 2);
    Refresh();
}

void CUserSheet::OnDeleteSheet()
{
    UpdateData(true);
    if (m_nSelected >= 0 && size_t(m_nSelected) < m_sheets.size() &&
        messageBox(42104, MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
        m_sheets.erase(m_sheets.begin() + m_nSelected);
        m_bModified = 1;
        // The first sheet is selected after a deletion, whichever one was removed. If none is
        // left, the range checks treat index 0 as no selection.
        m_nSelected = 0;
    }
    Refresh();
}

void CUserSheet::Refresh()
{
    FillSheetList();
    UpdateButtons();
    UpdateData(false);
    m_picture->update();
}

void CUserSheet::OnOK()
{
    // The save runs even if nothing was modified. When it gives false the dialog stays open with
    // its sheets intact.
    if (m_save && !m_save())
        return;
    EndDialog(1);
}

void CUserSheet::OnCancel()
{
    // Asks only if a sheet was added, replaced or deleted; any answer but yes keeps the manager
    // open. Cancelling writes nothing.
    if (m_bModified && messageBox(42098, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    EndDialog(2);
}

bool CUserSheet::ChooseReferenceSheet(FORMDATA &out)
{
    CSelectForm chooser(this);
    chooser.m_strListFolder = m_strListFolder;
    chooser.m_strUserFolder = m_strUserFolder;
    chooser.m_store.cacheFolder = m_strCacheFolder;
    // The lists are loaded into the chooser's own store before it opens. On failure or cancel, out
    // is left as it was.
    if (!LoadAllSheetLists(chooser.m_store, m_strListFolder, m_strUserFolder)) {
        messageBox(42037, MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    chooser.m_bSelectionMode = 1;
    // Size 3 is the 全て button, so the choice starts without a size filter.
    chooser.m_nSize = 3;
    if (chooser.DoModal() != 1)
        return false;
    // Copied out while the chooser still exists, since its chosen sheet goes with it.
    out.CopyFrom(chooser.m_chosen);
    return true;
}

bool RunUserSheetManager(QWidget *parent, const std::string &programFolder, const std::string &userFolder,
                         const std::string &cacheFolder)
{
    // Text 42057 supplies the file name used for saving below, so without it the manager does not
    // open.
    if (!strings::has(42057)) {
        messageBox(QStringLiteral("Unknow user sheet file!!"), MB_OK, parent);
        return false;
    }
    CUserSheet manager(parent);
    manager.m_strListFolder = programFolder;
    manager.m_strUserFolder = userFolder;
    manager.m_strCacheFolder = cacheFolder;
    UserSheetSource source = LoadUserSheetsForEditing(programFolder, userFolder);
    // Only the sheets are moved out; the status fields of source are still read below and by the
    // save callback.
    manager.m_sheets = std::move(source.sheets);
    const QString userList = QString::fromLocal8Bit(sheetlists::kUserList);
    if (!source.writable)
        messageBox(QStringLiteral("ユーザーシートのファイル（%1）が読み込めませんでした。\n"
                                  "このファイルは上書きしません。")
                       .arg(userList),
                   MB_OK | MB_ICONEXCLAMATION, parent);
    else if (source.damaged > 0)
        messageBox(QStringLiteral("ユーザーシートのファイル（%1）に、壊れていて読み込めない用紙が%2件ありました。\n"
                                  "元のファイルは %3 として残してあります。")
                       .arg(userList)
                       .arg(source.damaged)
                       .arg(QDir::toNativeSeparators(QString::fromLocal8Bit(source.keptAside.c_str()))),
                   MB_OK | MB_ICONEXCLAMATION, parent);
    // No list at all is the first start: the manager opens empty without a
    // word. A list that is there and cannot be read is worth one.
    if (source.nothingRead && source.fallbackUnreadable)
        messageBox(42037, MB_OK | MB_ICONEXCLAMATION, parent);
    // The list is written before the manager closes: on a failure (a full
    // disk) the sheets made in it are still there to save again.
    bool written = false;
    // The callback captures source, written and manager by reference. All three are locals that
    // outlive DoModal, the only time it runs.
    manager.m_save = [&] {
        if (!source.writable) {
            // Nothing the user can do here makes it writable: say so and
            // close, as told when the manager opened.
            messageBox(QStringLiteral("読み込めなかったユーザーシートのファイルを守るため、変更は保存しませんでした。"),
                       MB_OK | MB_ICONEXCLAMATION, &manager);
            // Giving true lets the dialog close, but written stays false, so the function still
            // reports that no list was saved.
            return true;
        }
        if (!manager.WriteSheetFile(SheetListPath(userFolder, strings::bytes(42057)))) {
            messageBox(42039, MB_OK | MB_ICONEXCLAMATION, &manager);
            return false;
        }
        written = true;
        return true;
    };
    // Closing with OK is not enough for true: the write must have succeeded too.
    return manager.DoModal() == 1 && written;
}
