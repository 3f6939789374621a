// The data window over a small address list: records with print checks, a
// block selected, and a cell being edited.
#include "DataSample.h"
#include "Screenshots.h"

#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace {

void ShootDataWindow(screenshots::Shooter &shoot)
{
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    screenshots::FillAddressSample(doc);
    doc.ColumnWidths[2] = 120;
    // Columns of other kinds show their marks beside the text columns'.
    doc.ColumnTypes[5] = 1;
    doc.ColumnTypes[6] = 3;
    doc.ColumnTypes[7] = 10;
    CDataView::s_printerPage = [](int &w, int &h) {
        w = 540;
        h = 780;
        return true;
    };
    auto *view = new CDataView;
    doc.AddView(view);
    view->resize(860, 300);
    view->OnInitialUpdate();
    view->SelectCells(1, 1, 0);
    view->SelectCells(2, 2, 1);
    view->UpdateWindow();
    shoot.Save("data-window", view);
    // At 200 %, scrolled to the image and barcode columns: the column and
    // print check marks are drawn at the zoom.
    view->SetZoom(200);
    view->SetScroll(0, 4);
    view->UpdateWindow();
    shoot.Save("data-window-200", view);
    view->SetZoom(100);
    view->SetScroll(0, 0);
    view->SelectCells(3, 3, 0);
    view->OnDataEntry();
    if (QPlainTextEdit *box = view->EditBox())
        box->setPlainText(QString::fromUtf8("入力中"));
    view->InvalidateRect(nullptr);
    view->UpdateWindow();
    shoot.Save("data-window-editing", view);
    view->EndCellEdit(false);
    delete view;
    CDataView::s_printerPage = nullptr;
}

const screenshots::Registrar reg{"data", &ShootDataWindow};

} // namespace
