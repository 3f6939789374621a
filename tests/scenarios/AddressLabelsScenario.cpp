// Address labels: a new layout on a maker's sheet of twelve labels found by
// its number in the paper dialog, fifty addresses read from a code page 932
// data file with their columns paired by hand, merge frames for postcode,
// address and name, records 5 to 30 printed to a PDF file from label 3 on;
// the layout saved, opened again and printed the same way gives the same
// text at the same places.
#include "Scenario.h"

#include "../support/PdfTools.h"

#include "data/DataView.h"
#include "data/ImportItemDlg.h"
#include "codeparts/LbFrameParts.h"
#include "platform/Codepage.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frames.h"
#include "print/OptionSheet.h"
#include "print/PrintDlg.h"
#include "print/PrintSetupDlg.h"
#include "print/PrinterState.h"
#include "props_parts/InsertFrameDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/SelectForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <map>

namespace {

// Drives the program through its menus and dialogs and checks both the document's state and the
// text read back from the printed PDF. Record is the single source of the data: AddressFile writes
// it out for the import, and the test builds from it the text that each label must hold. PdfWords
// and TextPerLabel turn a PDF back into text by page and label, so that two prints can be
// compared. The steps share one application and rely on what the step before left behind. Answers
// to dialogs and file prompts are set before the command that needs them.
constexpr unsigned kCheckSelectedRecords = 32977;

// One record of the data file: its fields in the file's order are the
// name, the postcode and the address (so the pairing has work to do).
struct Address {
    // Declared in the order of the columns A, B and C, not in that of the file; Record fills the
    // struct by position, so a new order here must be followed there.
    QString postcode, address, name;
};

// The number goes into all three fields, so no two records share a field and a misplaced one
// shows. Record 27 is 100-0027, ward 27 % 5 = 2 and name (27 / 5) % 5 = 0, each of the last two
// with 27 added.
Address Record(int n) // 1-based
{
    static const char *const wards[] = {"千代田区丸の内", "港区芝公園", "新宿区西新宿", "渋谷区道玄坂", "中央区銀座"};
    static const char *const names[] = {"山田太郎", "佐藤花子", "鈴木一郎", "高橋美咲", "田中健太"};
    return {QStringLiteral("100-%1").arg(n, 4, 10, QLatin1Char('0')),
            QStringLiteral("東京都") + QString::fromUtf8(wards[n % 5]) + QString::number(n) + QStringLiteral("丁目"),
            QString::fromUtf8(names[(n / 5) % 5]) + QString::number(n)};
}

// There is no heading line, so record 1 is the first line. The fields hold no commas or quotes and
// need no quoting.
QByteArray AddressFile(int count)
{
    QByteArray bytes;
    for (int n = 1; n <= count; ++n) {
        const Address a = Record(n);
        const QString line = a.name + ',' + a.postcode + ',' + a.address + "\r\n";
        // A line that code page 932 can't hold would add nothing; the count of 50 records checked
        // after the import would then fall short.
        bytes += QByteArray::fromStdString(codepage::fromUnicode(line).value_or(std::string()));
    }
    return bytes;
}

// The sheet 28171: two columns of six labels, 90.2 x 42.3 mm, in PDF points.
QRectF LabelBox(int slot)
{
    const double mm = 72 / 25.4;
    const double left[] = {16.5, 109.2};
    return {left[slot % 2] * mm, (20.0 + 42.3 * (slot / 2)) * mm, 90.2 * mm, 42.3 * mm};
}

// The box is in PDF points, measured from the top left of the page with y growing downwards, which
// is what LabelBox gives too.
struct Word {
    QRectF box;
    QString text;
};

// Every word of every page, as pdftotext -bbox places it.
std::vector<std::vector<Word>> PdfWords(const QString &pdf)
{
    std::vector<std::vector<Word>> pages;
    const QString html = pdftools::Run("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression page("<page "), word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    // The piece before the first page tag is only the head of the output and is dropped. A page
    // without words still gets its empty entry, so an index here stays the page number less one.
    for (const QString &chunk : html.split(page).mid(1)) {
        std::vector<Word> words;
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
            words.push_back({QRectF(a, b), m.captured(5)});
        }
        pages.push_back(std::move(words));
    }
    return pages;
}

// The text of each label box of each page, its words read line by line.
using LabelTexts = std::map<std::pair<int, int>, std::string>; // (page, slot) -> text

// Joins the words without spaces, so it doesn't matter where pdftotext splits a field or where a
// line wraps. A label without words gets no entry; comparing the whole map therefore also shows
// that the labels before the start and after the last record stayed blank. The outside list must
// not be null.
LabelTexts TextPerLabel(const std::vector<std::vector<Word>> &pages, QStringList *outside)
{
    LabelTexts texts;
    for (size_t p = 0; p < pages.size(); ++p) {
        std::vector<Word> words = pages[p];
        // Centres up to 3 points apart in height count as one line, read from left to right.
        // Labels side by side come out mixed here, but sorting the words into slots afterwards
        // keeps the reading order within each label.
        std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
            const double ay = a.box.center().y(), by = b.box.center().y();
            return std::abs(ay - by) > 3 ? ay < by : a.box.left() < b.box.left();
        });
        for (const Word &w : words) {
            // The centre decides, so a word that slightly overhangs its label still counts for it.
            // Reaching 12 means that no label holds the word.
            int slot = 0;
            while (slot < 12 && !LabelBox(slot).contains(w.box.center()))
                ++slot;
            if (slot == 12)
                *outside << w.text;
            else
                texts[{int(p) + 1, slot}] += w.text.toStdString();
        }
    }
    return texts;
}

} // namespace

struct AddressLabels : Scenario {
    // The dialog that came up when it is the one the step waits for;
    // otherwise a failure naming it, and the dialog cancelled.
    template <typename D> D *As(QWidget *w)
    {
        auto *dlg = dynamic_cast<D *>(w);
        if (!dlg) {
            ADD_FAILURE() << "unexpected dialog: " << w->windowTitle().toStdString();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
        return dlg;
    }

    // The printer setup of the File menu: the PDF file as the printer.
    void ChoosePdfFilePrinter()
    {
        CPrintCommands &commands = wiring->printCommands;
        bool setupShown = false;
        // The hook takes the place of the dialog's own run, so it has to show the dialog,
        // initialise it and hand back the result itself.
        commands.runSetupDialog = [&](CPrintSetupDlg &dlg) {
            setupShown = true;
            dlg.show();
            dlg.OnInitDialog();
            auto *printer = ui::FindControl<QComboBox>(&dlg, 1136);
            const int at = printer->findText(CPrintSetupDlg::PdfFileEntry());
            EXPECT_GE(at, 0);
            printer->setCurrentIndex(at);
            // Setting the index from code doesn't emit this signal, which Qt sends only for a
            // choice by the user, so it is sent by hand.
            emit printer->textActivated(printer->currentText());
            dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            return dlg.result();
        };
        Command(ui::ID_FILE_PRINT_SETUP);
        EXPECT_TRUE(setupShown);
        EXPECT_TRUE(CPrinterState::IsPdfFile(commands.printer.PrinterName()))
            << commands.printer.PrinterName().toStdString();
    }

    // The print dialog as the user goes through it: the options with the
    // checked records merged from label startLabel (1-based) on, then OK
    // and the file's name.
    void PrintToPdf(const QString &pdf, int startLabel)
    {
        CPrintCommands &commands = wiring->printCommands;
        // Cleared so that an error left by an earlier print can't fail this one.
        commands.lastError.clear();
        bool optionsShown = false;
        commands.runOptionSheet = [&](COptionSheet &sheet) {
            optionsShown = true;
            sheet.show();
            sheet.OnInitDialog();
            QAbstractButton *merge = ui::FindControl<QAbstractButton>(sheet.m_numframe, 1084); // 連続流し込み
            // Clicked only when off, because a click on a ticked box would clear it, and the
            // option may already be on at the second print.
            if (!merge->isChecked())
                merge->click();
            ui::FindControl<QAbstractButton>(sheet.m_numframe, 1421)->click(); // チェックしたデータ
            COptionLabel &labels = *sheet.m_label;
            QAbstractButton *startMode = ui::FindControl<QAbstractButton>(&labels, 1426);
            EXPECT_TRUE(startMode->isEnabled());
            if (!startMode->isChecked())
                startMode->click();
            const std::vector<QRect> rects = labels.LabelRects();
            EXPECT_EQ(rects.size(), 12u);
            // The count check above doesn't stop the test, so the index is guarded here as well.
            // For label 3 the click goes to rects[2], and m_nStartLabel must become 2.
            if (rects.size() >= size_t(startLabel))
                QTest::mouseClick(labels.Preview(), Qt::RightButton, {}, rects[size_t(startLabel - 1)].center());
            EXPECT_EQ(labels.m_nStartLabel, startLabel - 1);
            return sheet.PressOK() ? IDOK : IDCANCEL;
        };
        commands.runPrintDialog = [&](CPrint &dlg) {
            dlg.show();
            dlg.OnInitDialog();
            ui::FindControl<QAbstractButton>(&dlg, 1310)->click(); // 印刷ｵﾌﾟｼｮﾝ
            ui::FindControl<QAbstractButton>(&dlg, IDOK)->click();
            return dlg.result();
        };
        fileAnswers = {pdf};
        // Any older file is removed first, so that finding one afterwards proves this print wrote
        // it.
        QFile::remove(pdf);
        Command(ui::ID_FILE_PRINT);
        EXPECT_TRUE(optionsShown);
        EXPECT_TRUE(commands.lastError.isEmpty()) << commands.lastError.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << messages.lastText().toStdString();
    }

    // A click on a window of the layout brings it to the front.
    void Activate(ui::View *view)
    {
        app->MainFrame()->MdiClient()->setActiveSubWindow(view->GetParentFrame());
        // Lets the change of window be handled before the caller sends it input or a command.
        QApplication::processEvents();
    }

    // Returns null when the document has no data window open; a document must be open.
    CDataView *DataView()
    {
        for (ui::View *v : Doc()->GetViews())
            if (auto *data = dynamic_cast<CDataView *>(v))
                return data;
        return nullptr;
    }

    // Places a merge frame for a column (0 = A) with its centre at a point
    // of the label, through the insert menu and its column dialog.
    CLbFrameParts *PlaceFrame(int column, double x, double y)
    {
        bool chosen = false;
        WhenModal([&](QWidget *w) {
            auto *dlg = As<CInsertFrameDlg>(w);
            if (!dlg)
                return;
            // A column missing from the list leaves chosen false, which is reported below; the
            // button is still pressed so that the dialog closes.
            if (column < dlg->m_list->count()) {
                dlg->m_list->setCurrentRow(column);
                chosen = true;
            }
            dlg->findChild<QDialogButtonBox *>()->buttons().front()->click(); // 挿入
        });
        const size_t before = Parts().size();
        Command(CVeskView::kMergeFrameCommand);
        EXPECT_TRUE(chosen);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y);
        Click(x, y);
        Key(Qt::Key_Escape);
        if (Parts().size() != before + 1)
            return nullptr;
        return dynamic_cast<CLbFrameParts *>(Parts().front());
    }
};

TEST_F(AddressLabels, FiftyAddressesPrintedFromLabelThree)
{
    ASSERT_TRUE(Start());
    {
        STEP("new layout on the sheet 28171, found by its number in the paper dialog");
        bool found = false;
        // Two answers are queued in the order in which the dialogs open: this one for the paper
        // dialog, the next for the search dialog opened from it.
        WhenModal([&](QWidget *w) {
            auto *dlg = As<CSelectForm>(w);
            if (!dlg)
                return;
            // Pressed once this answer has returned, so that the search
            // dialog it opens is answered in turn.
            QTimer::singleShot(0, dlg, [&found, dlg] {
                ui::FindControl<QAbstractButton>(dlg, 1144)->click(); // 検索
                // The click above returns once the search dialog has closed, so the list is read
                // with the search done. The space after the number keeps a longer one that begins
                // with the same digits from matching.
                for (int i = 0; i < dlg->m_list->count(); ++i)
                    if (dlg->m_list->item(i)->text().startsWith(QStringLiteral("28171 "))) {
                        dlg->m_list->setCurrentRow(i);
                        found = true;
                    }
                ui::FindControl<QAbstractButton>(dlg, 1399)->click(); // すべて同じ
                ui::FindControl<QAbstractButton>(dlg, IDOK)->click();
            });
        });
        WhenModal([this](QWidget *w) {
            auto *find = As<CFormFind>(w);
            if (!find)
                return;
            find->m_modelCombo->setEditText(QStringLiteral("28171"));
            ui::FindControl<QAbstractButton>(find, IDOK)->click(); // 検索
        });
        Command(ui::ID_FILE_NEW);
        ASSERT_TRUE(found);
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(Doc()->Sheet.productName, "28171");
        EXPECT_EQ(Doc()->LabelCount(), 12);
        EXPECT_TRUE(Doc()->SameLayout);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    {
        STEP("import 50 addresses, pairing postcode to A, address to B, name to C");
        const QString csv = tmp.filePath("docs/addresses.csv");
        ASSERT_TRUE(pdftools::Save(csv, AddressFile(50)));
        fileAnswers = {csv};
        // The dialog's field list is searched by the values of the first record, as the file has
        // no headings.
        const Address first = Record(1);
        WhenModal([&](QWidget *w) {
            auto *dlg = As<CImportItemDlg>(w);
            if (!dlg)
                return;
            ui::FindControl<QAbstractButton>(dlg, 2277)->click(); // 項目を選択して読み込む
            auto pick = [](QListWidget *list, const QString &text) {
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().trimmed() == text) {
                        list->setCurrentRow(i);
                        return true;
                    }
                return false;
            };
            // The file's second field goes to A, its third to B and its first to C, so an import
            // that just kept the file's order would fail the cell checks below.
            const std::pair<QString, QString> pairs[] = {
                {first.postcode, "A:"}, {first.address, "B:"}, {first.name, "C:"}};
            for (const auto &[field, column] : pairs) {
                EXPECT_TRUE(pick(dlg->m_listFields, field)) << field.toStdString();
                EXPECT_TRUE(pick(dlg->m_listColumns, column)) << column.toStdString();
                ui::FindControl<QAbstractButton>(dlg, 1660)->click(); // 設定
            }
            EXPECT_EQ(dlg->m_listPairs->topLevelItemCount(), 3);
            ui::FindControl<QAbstractButton>(dlg, IDOK)->click();
        });
        ASSERT_TRUE(Command(kImportData));
        ASSERT_EQ(Doc()->Records.size(), 50u) << messages.lastText().toStdString();
        // The first record, one from the middle and the last; a line lost or doubled on the way
        // would shift the later ones.
        for (int n : {1, 27, 50}) {
            const Address a = Record(n);
            const MERGERECORD &r = *Doc()->Records[size_t(n - 1)];
            EXPECT_EQ(codepage::toUnicode(r.Cell(0)), a.postcode);
            EXPECT_EQ(codepage::toUnicode(r.Cell(1)), a.address);
            EXPECT_EQ(codepage::toUnicode(r.Cell(2)), a.name);
        }
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    {
        STEP("merge frames for postcode, address and name through the insert menu");
        Activate(View());
        // Points are measured from the label's centre with y growing downwards, so postcode,
        // address and name stand one below the other. The expected label text is joined in that
        // same order.
        ASSERT_NE(PlaceFrame(0, -200, -140), nullptr);
        ASSERT_NE(PlaceFrame(1, 0, -20), nullptr);
        ASSERT_NE(PlaceFrame(2, 50, 110), nullptr);
        std::vector<int> columns;
        for (CLbParts *p : Parts()) {
            auto *frame = dynamic_cast<CLbFrameParts *>(p);
            ASSERT_NE(frame, nullptr);
            columns.push_back(frame->m_nColumn);
            const CRectD b = Box(p);
            // The label is 90.2 mm wide, which is 451 tenths of a millimetre to each side of the
            // centre; one more is allowed for rounding.
            EXPECT_GE(b.left, -452);
            EXPECT_LE(b.right, 452);
        }
        // Sorted because only the set of columns matters here, not the order in which the parts
        // are kept.
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, (std::vector<int>{0, 1, 2}));
    }
    {
        STEP("check records 5 to 30 in the data window");
        CDataView *data = DataView();
        ASSERT_NE(data, nullptr);
        // Rows count from 0, so row 4 is record 5, and column -1 is the heading at the row's left.
        const IntRect header = data->GetCellRect(4, -1);
        const QPoint at(header.left + 4, (header.top + header.bottom) / 2);
        Activate(data);
        QTest::mouseClick(data, Qt::LeftButton, {}, at);
        // Each press takes in one more row: 25 presses from row 4 reach row 29, which is record
        // 30, making 26 records.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(data, Qt::Key_Down, Qt::ShiftModifier);
        ASSERT_TRUE(Command(kCheckSelectedRecords)); // 選択部分をﾁｪｯｸ
        std::vector<int> checked;
        for (size_t i = 0; i < Doc()->Records.size(); ++i)
            if (Doc()->Records[i]->check)
                checked.push_back(int(i) + 1);
        // The numbers were gathered in rising order without repeats, so 26 of them running from 5
        // to 30 leave no room for a gap.
        ASSERT_EQ(checked.size(), 26u);
        EXPECT_EQ(checked.front(), 5);
        EXPECT_EQ(checked.back(), 30);
    }
    // Records 5 to 30 from label 3: ten on the first sheet, twelve on the
    // second, four on the third.
    LabelTexts expected;
    // Slot 2 is label 3. Record 14 fills slot 11; record 15 would get slot 12, so it wraps to slot
    // 0 of page 2, and record 27 likewise opens page 3, where record 30 ends in slot 3.
    for (int n = 5, slot = 2, page = 1; n <= 30; ++n, ++slot) {
        if (slot == 12)
            slot = 0, ++page;
        const Address a = Record(n);
        expected[{page, slot}] = (a.postcode + a.address + a.name).toStdString();
    }
    const QString firstPdf = tmp.filePath("docs/first.pdf");
    std::vector<std::vector<Word>> firstWords;
    {
        STEP("print to a PDF file from label 3");
        Activate(View());
        ChoosePdfFilePrinter();
        PrintToPdf(firstPdf, 3);
        EXPECT_EQ(pdftools::Pages(firstPdf), 3);
        // Kept beyond this step, to be compared with the print of the opened layout.
        firstWords = PdfWords(firstPdf);
        QStringList outside;
        EXPECT_EQ(TextPerLabel(firstWords, &outside), expected);
        EXPECT_TRUE(outside.isEmpty()) << outside.join(' ').toStdString();
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    const QString saved = tmp.filePath("docs/addresses.VPF");
    {
        STEP("save, close and open the layout again");
        fileAnswers = {saved};
        ASSERT_TRUE(Command(ui::ID_FILE_SAVE_AS));
        // The save must have cleared the modified mark before the close that follows, as nothing
        // is set up here to answer a question about unsaved changes.
        ASSERT_FALSE(Doc()->IsModified()) << messages.lastText().toStdString();
        Command(ui::ID_FILE_CLOSE);
        // Set anew for the open command. With the layout closed first, the records and frames
        // checked below have to come from the file.
        fileAnswers = {saved};
        Command(ui::ID_FILE_OPEN);
        ASSERT_NE(Doc(), nullptr) << messages.lastText().toStdString();
        EXPECT_EQ(Doc()->Records.size(), 50u);
        EXPECT_EQ(Parts().size(), 3u);
    }
    {
        STEP("print the opened layout the same way: the same text at the same places");
        const QString againPdf = tmp.filePath("docs/again.pdf");
        // The printer chosen for the first print is still in use. The start label and the checked
        // records are set again by the same steps.
        PrintToPdf(againPdf, 3);
        const auto againWords = PdfWords(againPdf);
        QStringList outside;
        EXPECT_EQ(TextPerLabel(againWords, &outside), expected);
        // The page and word counts must match before the loops index both prints side by side;
        // words are paired by their order in the pdftotext output.
        ASSERT_EQ(againWords.size(), firstWords.size());
        for (size_t p = 0; p < firstWords.size(); ++p) {
            ASSERT_EQ(againWords[p].size(), firstWords[p].size()) << "page " << p + 1;
            for (size_t i = 0; i < firstWords[p].size(); ++i) {
                EXPECT_EQ(againWords[p][i].text, firstWords[p][i].text);
                // Half a point is about 0.18 mm, enough for rounding but too little to hide a
                // frame that moved visibly.
                EXPECT_NEAR(againWords[p][i].box.left(), firstWords[p][i].box.left(), 0.5);
                EXPECT_NEAR(againWords[p][i].box.top(), firstWords[p][i].box.top(), 0.5);
            }
        }
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
    Shot("address-labels");
}
