// The data window's card input and data kind commands: "ｶｰﾄﾞ入力(&0)..."
// opens the address card or the form card by the data kind, the switch
// between address data and generic data, and the address item assignment.
// None of them takes an undo snapshot: the cards do when they change records.
#include "data/AtenaInputDlg.h"
#include "data/AtenaItemDlg.h"
#include "data/DataFrame.h"
#include "data/DataView.h"
#include "data/FormInputDlg.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdint>

namespace {

enum : unsigned {
    ID_SWITCH_DATA_KIND = 32951,
    ID_ADDRESS_ITEMS = 32955,
    ID_CARD_INPUT = 32974,
};

void RefreshTitle(CVeskDoc &doc) { doc.SetTitle(doc.GetTitle()); }

void UpdateViews(CVeskDoc &doc) { doc.UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1))); }

} // namespace

void CDataView::PrefillAddressItems(CAtenaItemDlg &dlg, const CVeskDoc &doc)
{
    for (const AddressItem &item : AddressItemTable())
        for (int c = 0; c < merge::kColumns; ++c)
            if (doc.ColumnTypes[size_t(c)] == 0 && doc.ColumnTitles[size_t(c)] == item.name) {
                dlg.m_titles.push_back(item.name);
                dlg.m_columns.push_back(c);
            }
}

void CDataView::RunCard(CCardBaseDlg &card)
{
    m_pCard = &card;
    RunDialog(card);
    m_pCard = nullptr;
}

void CDataView::OnCardInput()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    if (!EndCellEdit(true))
        return;
    const int start = std::max(0, m_sel.row);
    if (doc->AddressData) {
        CAtenaItemDlg items(*doc, this);
        PrefillAddressItems(items, *doc);
        if (items.m_titles.empty() && RunDialog(items) != IDOK) {
            RefreshTitle(*doc);
            return;
        }
        doc->AddressData = 1;
        RefreshTitle(*doc);
        UpdateViews(*doc);
        CAtenaInputDlg card(*this, this);
        card.m_nIndex = start;
        card.m_titles = items.m_titles;
        card.m_columns = items.m_columns;
        if (CVeskPrintApp *app = CVeskPrintApp::Get())
            card.m_pZipQuery = &app->m_zipQuery;
        card.m_pProfile = &Profile::app();
        RunCard(card);
    } else {
        m_sel.Clear();
        Repaint();
        CFormInputDlg card(*this, this);
        card.m_nIndex = start;
        for (int c = 0; c < m_nColumnsShown; ++c)
            card.m_columnOrder.push_back(c);
        RunCard(card);
    }
    UpdateViews(*doc);
}

void CDataView::OnSwitchDataKind()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    if (doc->AddressData) {
        if (messageBox(QStringLiteral("宛名ﾃﾞｰﾀから汎用ﾃﾞｰﾀに変更します。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                       this) != IDYES)
            return;
        // The kind is part of the document: the switch is saved with it and
        // taken back by one undo.
        PushUndo();
        doc->AddressData = 0;
    } else {
        if (messageBox(QStringLiteral("汎用ﾃﾞｰﾀから宛名ﾃﾞｰﾀに変更します。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                       this) != IDYES)
            return;
        CAtenaItemDlg items(*doc, this);
        PrefillAddressItems(items, *doc);
        if (items.m_titles.empty()) {
            // Cancelled, the assignment leaves the data as they were: no
            // switch and no step to undo. Confirmed, one step takes back
            // both the titles it gave and the switch.
            items.beforeChange = [this] { PushUndo(); };
            if (RunDialog(items) != IDOK)
                return;
        } else {
            PushUndo();
        }
        doc->AddressData = 1;
    }
    RefreshTitle(*doc);
    UpdateViews(*doc);
    doc->SetModifiedFlag(true);
}

void CDataView::OnAddressItems()
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return;
    CAtenaItemDlg items(*doc, this);
    if (RunDialog(items) != IDOK)
        return;
    doc->AddressData = 1;
    RefreshTitle(*doc);
    UpdateViews(*doc);
}

void CDataView::RegisterCardCommands()
{
    using ui::CmdUI;
    OnCommand(ID_CARD_INPUT, [this](unsigned) { OnCardInput(); });
    CmdTarget::OnUpdate(ID_CARD_INPUT, [](CmdUI &ui) { ui.Enable(true); });
    OnCommand(ID_SWITCH_DATA_KIND, [this](unsigned) { OnSwitchDataKind(); });
    CmdTarget::OnUpdate(ID_SWITCH_DATA_KIND, [this](CmdUI &ui) {
        const CVeskDoc *doc = GetDocument();
        ui.Enable(true);
        ui.SetText(doc && doc->AddressData ? QStringLiteral("汎用ﾃﾞｰﾀに切り替え(&1)...")
                                           : QStringLiteral("宛名ﾃﾞｰﾀに切り替え(&1)..."));
    });
    OnCommand(ID_ADDRESS_ITEMS, [this](unsigned) { OnAddressItems(); });
    CmdTarget::OnUpdate(ID_ADDRESS_ITEMS, [this](CmdUI &ui) {
        const CVeskDoc *doc = GetDocument();
        ui.Enable(doc && doc->AddressData);
    });
}
