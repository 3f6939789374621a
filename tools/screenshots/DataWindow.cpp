// The data window over a small address list: records with print checks, a
// block selected, and a cell being edited.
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
    const char *titles[] = {"名前", "郵便番号", "住所1", "住所2", "TEL"};
    for (int c = 0; c < 5; ++c)
        doc.ColumnTitles[size_t(c)] = *codepage::fromUtf8(titles[c]);
    doc.ColumnWidths[2] = 120;
    const char *rows[][5] = {
        {"山田 太郎", "100-0001", "東京都千代田区千代田1-1", "", "03-1234-5678"},
        {"佐藤 花子", "530-0001", "大阪府大阪市北区梅田1-2-3", "梅田ビル 5階", "06-1111-2222"},
        {"鈴木 一郎", "460-0008", "愛知県名古屋市中区栄", "", "052-333-4444"},
        {"高橋 次郎", "812-0011", "福岡県福岡市博多区博多駅前", "", ""},
    };
    for (int r = 0; r < 4; ++r) {
        auto rec = doc.NewDataRecord(true);
        for (int c = 0; c < 5; ++c)
            rec->SetCell(size_t(c), *codepage::fromUtf8(rows[r][c]));
        rec->check = r % 2 == 0;
        doc.Records.push_back(rec);
    }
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
