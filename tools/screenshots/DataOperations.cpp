// The data window's table dialogs over a small address list: sort,
// extraction, find, replace, numbering, column title, type and width, row
// height and list printing, and one printed list page.
#include "DataSample.h"
#include "Screenshots.h"

#include "data/CardSel.h"
#include "data/DataPrintDlg.h"
#include "data/DataReplaceDlg.h"
#include "data/DataSort.h"
#include "data/DataView.h"
#include "data/RowColumnDialogs.h"
#include "data/TextFind.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Opens the data window's dialogs one after another on a sample document and saves a picture of
// each, then prints a list page to PDF and turns it into an image. The document, its view and the
// application profile are shared by the blocks, while each dialog lives only in its own block.
// Members that a dialog reads at start are set before OnInitDialog; combo boxes and edit fields
// are changed after it, so that initialising cannot overwrite them. The view and the profile are
// taken down by hand at the end.
void ShootDataOperations(screenshots::Shooter &shoot)
{
    Profile profile;
    // The application profile is now a pointer to a local object, so it has to be reset before
    // this function returns.
    Profile::setApp(&profile);
    profile.WriteProfileString("Config", "Find 1", *codepage::fromUtf8("山田"));
    profile.WriteProfileString("Config", "Find 2", *codepage::fromUtf8("東京都"));
    CVeskDoc doc;
    // The document is on the stack and must not delete itself when its last view goes.
    doc.m_bAutoDelete = false;
    screenshots::FillAddressSample(doc);
    auto *view = new CDataView;
    doc.AddView(view);
    view->resize(860, 300);
    view->OnInitialUpdate();

    {
        CDataSort dlg(doc);
        dlg.OnInitDialog();
        dlg.m_combos[1]->setCurrentIndex(3);
        shoot.Save("data-sort", &dlg);
    }
    {
        CCardSel dlg(doc);
        // The join and both conditions are set before OnInitDialog, which carries them into the
        // controls.
        dlg.m_nJoin = CCardSel::kAnd;
        dlg.m_cond[0].column = 3;
        dlg.m_cond[0].text = *codepage::fromUtf8("東京");
        dlg.m_cond[1].kind = CCardSel::kByInput;
        dlg.m_cond[1].column = 5;
        dlg.OnInitDialog();
        shoot.Save("data-extract", &dlg);
    }
    {
        CTextFind dlg(*view);
        dlg.OnInitDialog();
        // Typed in after OnInitDialog, so the text shown does not depend on what the dialog loads
        // for itself.
        dlg.m_comboText->setEditText(QStringLiteral("山田"));
        shoot.Save("data-find", &dlg);
    }
    {
        CDataReplaceDlg dlg(*view);
        dlg.OnInitDialog();
        dlg.m_comboFind->setEditText(QStringLiteral("ビル"));
        dlg.m_comboReplace->setEditText(QStringLiteral("ﾋﾞﾙ"));
        dlg.m_radioPart->setChecked(true);
        shoot.Save("data-replace", &dlg);
    }
    {
        // The fields exist as soon as the dialog is constructed, so they are filled without an
        // OnInitDialog call.
        CAutoNumDlg dlg;
        dlg.m_editStart->setText(QStringLiteral("1"));
        dlg.m_editStep->setText(QStringLiteral("1"));
        shoot.Save("data-numbering", &dlg);
    }
    {
        CColumnTitle title;
        title.m_strTitle = doc.ColumnTitles[0];
        title.OnInitDialog();
        shoot.Save("data-column-title", &title);
        CColumnTypeDialog type;
        type.m_nType = 3;
        type.OnInitDialog();
        shoot.Save("data-column-type", &type);
        CColWidthDlg width;
        width.m_strValue = QStringLiteral("50");
        width.OnInitDialog();
        shoot.Save("data-column-width", &width);
    }
    {
        CLineHeightDlg dlg;
        dlg.m_strValue = QStringLiteral("15");
        dlg.OnInitDialog();
        shoot.Save("data-row-height", &dlg);
    }
    {
        std::vector<int> indices;
        CDataPrintDlg dlg(doc, indices);
        dlg.OnInitDialog();
        shoot.Save("data-list-print", &dlg);
        std::vector<std::string> lines;
        // Only the texts are wanted, so the second result is passed as null. The list dialog is
        // built from these lines and has to come after this call.
        dlg.CollectRecords(&lines, nullptr);
        CPrintDataListDlg list(lines);
        shoot.Save("data-list-print-records", &list);
    }
    {
        // The first list page, rendered from a PDF as it prints.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QPdfWriter writer(pdf);
        // Size, margins and resolution are set before painting starts, since later changes would
        // miss the first page.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer.setResolution(300);
        // The indices of the four sample records, in print order.
        view->PrintIndexList() = {0, 1, 2, 3};
        view->PrintList(writer);
        // Waits for the converter to finish. With -singlefile only the first page is written and
        // no page number is added, hence page.png below. At 60 dpi an A4 page comes to about 496 x
        // 702 pixels.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"),
                                                       QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                       dir.filePath(QStringLiteral("page"))});
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        // If the converter is not installed or fails, there is no file, the image is null and just
        // this picture is left out.
        if (!page.isNull())
            shoot.SaveImage("data-list-page", page);
    }
    // Deleted while the document still exists, because the document is destroyed only on return.
    delete view;
    Profile::setApp(nullptr);
}

const screenshots::Registrar reg{"data-operations", &ShootDataOperations};

} // namespace
