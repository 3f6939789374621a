// The card input of the data window over the small address list: the
// address card on a record and on the new-record page after an address
// search, the address item assignment, and the form card of generic data.
#include "DataSample.h"
#include "Screenshots.h"

#include "data/AtenaInputDlg.h"
#include "data/AtenaItemDlg.h"
#include "data/DataView.h"
#include "data/FormInputDlg.h"
#include "data/ZipFind.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"
#include "platform/postal/ZipQuery.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

void ShootCardInput(screenshots::Shooter &shoot)
{
    CVeskDoc doc;
    doc.m_bAutoDelete = false;
    screenshots::FillAddressSample(doc);
    doc.AddressData = 1;
    auto *view = new CDataView;
    doc.AddView(view);
    view->resize(860, 300);
    view->OnInitialUpdate();

    ZIPQUERY q;
    for (const char *dir : {VESK_SOURCE_DIR "/data", "data"})
        if (OpenZipDictionary(q, dir))
            break;
    Profile profile;
    {
        CAtenaItemDlg items(doc);
        CDataView::PrefillAddressItems(items, doc);
        CAtenaInputDlg card(*view);
        card.m_nIndex = 1;
        card.m_titles = items.m_titles;
        card.m_columns = items.m_columns;
        card.m_pZipQuery = &q;
        card.m_pProfile = &profile;
        card.OnInitDialog();
        shoot.Save("address-card", &card);
        // A new card: a postal code typed and completed from the dictionary.
        card.OnBottom();
        card.m_edits[0]->setText(QString::fromUtf8("伊藤 美咲"));
        card.m_edits[2]->setText(QStringLiteral("100-0005"));
        card.m_zipRunner = [](CZipFind &) { return 2; };
        card.OnAddressSearch();
        card.m_edits[3]->setText(card.m_edits[3]->text() + QString::fromUtf8("１丁目２番３号"));
        card.OnFieldChange();
        shoot.Save("address-card-new", &card);
    }
    {
        // The columns titled as address items are paired already; the
        // second address line waits for its column.
        doc.ColumnTitles[3] = *codepage::fromUtf8("建物");
        CAtenaItemDlg items(doc);
        items.OnInitDialog();
        items.m_listItems->setCurrentRow(1);
        items.m_listColumns->setCurrentRow(0);
        shoot.Save("address-items", &items);
    }
    {
        doc.AddressData = 0;
        doc.ColumnTypes[5] = 1;
        doc.ColumnTitles[5] = *codepage::fromUtf8("写真");
        doc.Records[0]->SetCell(5, "yamada.jpg");
        doc.ColumnTypes[6] = 2;
        doc.ColumnTitles[6] = *codepage::fromUtf8("会員番号");
        doc.Records[0]->SetCell(6, "4901234567894");
        CFormInputDlg form(*view);
        for (int c = 0; c < 12; ++c)
            form.m_columnOrder.push_back(c);
        form.OnInitDialog();
        shoot.Save("form-card", &form);
    }
    delete view;
}

const screenshots::Registrar reg{"card", &ShootCardInput};

} // namespace
