// The pages of barcodes, customer barcodes, QR codes, numbering, merge
// frames and seals, with Japanese data, and the merge-column chooser.
#include "Screenshots.h"

#include "document/MergeRecord.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/BarcodeCustomPg.h"
#include "props_parts/BarcodePage.h"
#include "props_parts/BarcodeQRpage.h"
#include "props_parts/FrameAttr.h"
#include "props_parts/FramePage.h"
#include "props_parts/FrameZip.h"
#include "props_parts/InsertFrameDlg.h"
#include "props_parts/NumberingPage.h"
#include "props_parts/StampSheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Builds property pages with sample codes and Japanese texts, shows each group of pages in a sheet
// and saves its picture. Texts for the program's own strings are converted from UTF-8 first, and a
// text that cannot be converted becomes an empty string. A shared helper takes freshly created
// pages, wraps them in a temporary sheet and brings one page to the front. The merge-column
// chooser and the seal sheet are windows of their own and are pictured without that helper.
std::string Sjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// Pages are added in list order, so active is an index into that list, counted from zero. The
// caption is UTF-8 and goes straight to Qt. The sheet lives only for this call, so callers create
// new pages for each picture and do not touch them afterwards.
void Shoot(screenshots::Shooter &shoot, const char *name, const char *caption, std::initializer_list<ui::PropertyPage *> pages,
           int active = 0)
{
    ui::PropertySheet sheet(QString::fromUtf8(caption));
    for (ui::PropertyPage *p : pages)
        sheet.AddPage(p);
    sheet.SetApplyButtonVisible(false);
    sheet.OnInitDialog();
    // Only after OnInitDialog, so the page brought to the front is the one left showing.
    sheet.SetActivePage(active);
    shoot.Save(name, &sheet);
}

void ShootCodePages(screenshots::Shooter &shoot)
{
    auto *bar = new CBarcodePage;
    bar->m_nKind = CBarcodePage::kCode128;
    // The literal is split because a hex escape takes in as many hex digits as follow: written in
    // one piece, the digits of 128 would become part of the escape.
    bar->m_strCode = "VESK\xDB" "128";
    bar->m_nSpecialCount = 1;
    bar->m_nSpecial[0] = 73;
    bar->m_strFace = Sjis("IPAexゴシック");
    Shoot(shoot, "barcode-page", "ﾊﾞｰｺｰﾄﾞ", {bar});

    auto *custom = new CBarcodeCustomPg;
    custom->m_strZip3 = "100";
    custom->m_strZip4 = "0005";
    custom->m_strAddressNo = "1-1-1";
    custom->m_dSize = 10.5;
    Shoot(shoot, "customer-barcode-page", "ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ", {custom});

    // Both QR pages below keep a pointer to these parameters, which therefore live until the
    // function ends.
    QRCODEPARAM param;
    param.m_nSizePreset = 1;
    param.m_nVersion = 7;
    param.m_dCellSize = 0.46;
    CQRCodeData data;
    data.m_str[CQRCodeData::kName] = Sjis("山田 太郎");
    data.m_str[CQRCodeData::kReading] = Sjis("ﾔﾏﾀﾞ ﾀﾛｳ");
    data.m_str[CQRCodeData::kTel1] = "03-1234-5678";
    data.m_str[CQRCodeData::kMail1] = "taro@example.jp";
    data.m_str[CQRCodeData::kMemo] = Sjis("営業部; 内線:123");
    auto *qr = new CBarcodeQRpage;
    qr->m_pParam = &param;
    qr->m_pData = &data;
    Shoot(shoot, "qr-page", "QRｺｰﾄﾞ", {qr});

    // Left empty: in merge mode the content comes from columns, chosen through the titles and
    // indices below.
    CQRCodeData mergeData;
    auto *merge = new CBarcodeQRpage;
    merge->m_pParam = &param;
    merge->m_pData = &mergeData;
    merge->m_bMergeMode = true;
    merge->m_titles = {Sjis("氏名"), Sjis("フリガナ"), Sjis("電話"), Sjis("メール")};
    // Each entry is an index into the titles above, and -1 leaves that item without a column. The
    // fifth entry is 3, so the mail item takes the title メール.
    merge->m_nColumns = {0, 1, 2, -1, 3, -1, -1};
    Shoot(shoot, "qr-page-merge", "流し込みQRｺｰﾄﾞ枠", {merge});

    auto *numbering = new CNumberingPage;
    auto *numberBar = new CBarcodePage(true);
    numbering->m_strFormat = "No.0####";
    numbering->m_strStart = "10";
    numbering->m_font.SetFaceName(Sjis("IPAex明朝"));
    // The two pages point at each other. Both links must be set before the sheet initialises them,
    // and both pages go into the same sheet.
    numbering->m_pBarcodePage = numberBar;
    numberBar->m_pSource = numbering;
    Shoot(shoot, "numbering-page", "ﾅﾝﾊﾞﾘﾝｸﾞ", {numbering, numberBar});

    CVeskDoc doc;
    const char *titles[] = {"郵便番号", "名前", "住所1", "住所2", "写真", "商品コード"};
    for (int c = 0; c < 6; ++c)
        doc.ColumnTitles[size_t(c)] = Sjis(titles[c]);
    // Indices 4 and 5 are the photo and the product code in the titles above; they get types of
    // their own while the other columns stay at the default.
    doc.ColumnTypes[4] = 1;
    doc.ColumnTypes[5] = 3;
    auto rec = std::make_shared<MERGERECORD>();
    // Cells are made before they are filled; the two values go under the postal code (0) and the
    // product code (5).
    rec->ResizeCells(64);
    rec->SetCell(0, "100-0005");
    rec->SetCell(5, "4901234567894");
    doc.Records.push_back(rec);
    CInsertFrameDlg dlg(&doc);
    dlg.m_nColumn = 1;
    dlg.OnInitDialog();
    shoot.Save("insert-frame-dialog", &dlg);

    // Copies just the six titled columns; the document has room for more, which would appear as
    // blank choices.
    std::vector<std::string> columnTitles(doc.ColumnTitles.begin(), doc.ColumnTitles.begin() + 6);
    auto *frame = new CFramePage(columnTitles, true);
    frame->m_nColumn = 2;
    frame->m_nRole = CFramePage::kOther;
    frame->m_strCurrentSize = "11";
    frame->m_strFace = Sjis("IPAex明朝");
    auto *attr = new CFrameAttr;
    attr->m_nRole = 2;
    attr->m_bKanji = true;
    attr->m_bConvertDash = true;
    attr->m_strJoiner = Sjis("の");
    auto *zip = new CFrameZip;
    zip->m_nRole = 4;
    Shoot(shoot, "frame-page", "流し込み [文字]", {frame, attr, zip});
    // The same three pages are built anew for each picture, in the same order, so that index 1 is
    // the conversion page and index 2 the postcode page.
    auto *frame2 = new CFramePage(columnTitles, true);
    auto *attr2 = new CFrameAttr;
    attr2->m_nRole = 2;
    attr2->m_bKanji = true;
    attr2->m_bConvertDash = true;
    auto *zip2 = new CFrameZip;
    zip2->m_nRole = 4;
    Shoot(shoot, "frame-conversion-page", "流し込み [文字]", {frame2, attr2, zip2}, 1);
    auto *frame3 = new CFramePage(columnTitles, true);
    auto *attr3 = new CFrameAttr;
    auto *zip3 = new CFrameZip;
    zip3->m_nRole = 4;
    Shoot(shoot, "frame-postcode-page", "流し込み [文字]", {frame3, attr3, zip3}, 2);

    CStampSheet seal(true);
    // The sheet owns its page, so the values are written into that page directly, before
    // OnInitDialog.
    seal.m_page.m_record.SetText(Sjis("山田"));
    seal.m_page.m_record.SetFaceName(Sjis("IPAex明朝"));
    seal.m_page.m_record.SetFontSize(120);
    seal.m_page.m_dWidth = 200;
    seal.m_page.m_dHeight = 150;
    seal.OnInitDialog();
    shoot.Save("seal-sheet", &seal);
}

const screenshots::Registrar reg{"code-pages", &ShootCodePages};

} // namespace
