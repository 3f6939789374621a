// Where the data window meets the rest of the program: the zoom box and the
// zoom list of the main window, the open dialog of image columns, the design
// view that follows the current record (centred again in group printing) and
// takes a column dragged onto it as a merge frame.

#include "data/DataView.h"
#include "data/DataCommandIds.h"

#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"
#include "view/ViewRatioDlg.h"
#include "view/ViewServices.h"

#include <algorithm>
#include <iterator>

void CDataView::ShowZoomText() const
{
    ViewServices::Get().ShowZoom(std::clamp(m_dZoomPercent, 25.0, 400.0));
}

void CDataView::OnZoomRatioPopup()
{
    // The data window zooms by the design view's steps.
    const double *steps = CVeskView::kZoomSteps;
    const int chosen = CViewRatioDlg::ChooseZoom(this, steps, int(std::size(CVeskView::kZoomSteps)), m_dZoomPercent,
                                                 runRatioPopup);
    if (chosen >= 0)
        OnCmdMsg(ID_ZOOM_FIRST + unsigned(chosen), nullptr);
}

bool CDataView::ChooseImageFile(std::string &path)
{
    Profile &profile = Profile::app();
    QString folder = codepage::toUnicode(profile.GetProfileString("Inport", "ImageFileDirectory", ""));
    if (folder.isEmpty())
        folder = ViewServices::Get().UserFolder(true);
    QString chosen;
    if (askImageFile) {
        chosen = askImageFile(folder);
    } else {
        CViewFileDialog dlg(QString(), QString(), CViewFileDialog::ImageMode, QString(), this);
        dlg.setWindowTitle(QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの読み込み"));
        dlg.SetInitialFolder(folder);
        if (dlg.DoModal() == IDOK)
            chosen = dlg.GetPathName();
    }
    if (chosen.isEmpty())
        return false;
    // The cell holds code page 932 like every other text: a path it cannot
    // hold would name another file once stored.
    const std::optional<std::string> bytes = codepage::fromUnicode(chosen);
    if (!bytes) {
        messageBox(QStringLiteral("ファイル名に使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    if (const auto dir = codepage::fromUnicode(CVeskView::ImageFolderOf(chosen)))
        profile.WriteProfileString("Inport", "ImageFileDirectory", *dir);
    path = *bytes;
    return true;
}

void CDataView::StoreImageFile(int row, int column)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || row < 0 || row > int(doc->Records.size()) || column < 0 || column >= merge::kColumns)
        return;
    std::string path;
    if (!ChooseImageFile(path))
        return;
    std::shared_ptr<MERGERECORD> rec;
    if (row < int(doc->Records.size())) {
        rec = doc->Records[size_t(row)];
    } else {
        if (doc->TableRecords().size() >= size_t(merge::kMaxRecords) || !(rec = doc->NewDataRecord(true)))
            return;
        doc->Records.push_back(rec);
        if (doc->IsExtracting())
            doc->AllRecords.push_back(rec);
    }
    rec->SetCell(size_t(column), path);
    Changed(true);
}

void CDataView::RecentreDesignView()
{
    const CVeskDoc *doc = GetDocument();
    CVeskView *design = GetDesignView();
    if (!doc || doc->MergeOrder != 1 || !design || design->SheetView)
        return;
    design->UpdateScrollForZoom();
    design->InvalidateRect(nullptr, true);
    design->RepositionInPlaceWindow();
}

CVeskView *CDataView::ColumnDropTarget(IntPoint screen) const
{
    CVeskView *design = GetDesignView();
    if (!design || design->SheetView || !design->CurPage || !design->isVisible())
        return nullptr;
    const QRect area(design->mapToGlobal(QPoint(0, 0)), design->size());
    return area.contains(QPoint(screen.x, screen.y)) ? design : nullptr;
}
