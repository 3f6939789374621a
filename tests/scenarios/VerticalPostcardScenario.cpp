// A postcard addressed in vertical writing: a new layout on the postcard
// paper, the data window switched to address data, one address typed on the
// address card with the postal code completed from the dictionary, merge
// frames for postcode, address and name, the address and the name turned
// vertical with kanji numerals, printed to a PDF file and read back.
#include "Scenario.h"

#include "../support/PdfTools.h"

#include "codeparts/LbFrameParts.h"
#include "data/AtenaInputDlg.h"
#include "data/AtenaItemDlg.h"
#include "data/DataView.h"
#include "platform/Codepage.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "sheets/dialogs/SelectForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr unsigned kSwitchDataKind = 32951, kCardInput = 32974;

// The first line of a list that starts with text (after blanks); -1 none.
int LineStarting(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed().startsWith(text))
            return i;
    return -1;
}

int LineContaining(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(text))
            return i;
    return -1;
}

CDataView *DataViewOf(CVeskDoc &doc)
{
    for (ui::View *v : doc.GetViews())
        if (auto *d = dynamic_cast<CDataView *>(v))
            return d;
    return nullptr;
}

// The text pdftotext finds on the first page within a box of the label (in
// label units, 0.1 mm from its centre; the label is the whole page), with
// the white space taken out: vertical writing comes out a character a line.
QString TextIn(const QString &pdf, const CRectD &box, const CPointD &label)
{
    const double pt = 72.0 / 254.0, margin = 4;
    const double x = (box.left + label.x / 2) * pt - margin, y = (box.top + label.y / 2) * pt - margin;
    const double w = (box.right - box.left) * pt + 2 * margin, h = (box.bottom - box.top) * pt + 2 * margin;
    QString text = pdftools::Run("pdftotext", {"-f", "1", "-l", "1", "-r", "72", "-x", QString::number(int(x)), "-y",
                                               QString::number(int(y)), "-W", QString::number(int(w)), "-H",
                                               QString::number(int(h)), pdf, "-"});
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The user clicks into the window that shows the widget.
void ActivateWindowOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            sub->mdiArea()->setActiveSubWindow(sub);
            break;
        }
    QApplication::processEvents();
}

} // namespace

TEST_F(Scenario, VerticalPostcard)
{
    ASSERT_TRUE(Start());
    {
        STEP("a new layout on the postcard paper, chosen in the paper dialog");
        bool chosen = false;
        WhenModal([&](QWidget *dialog) {
            auto *form = dynamic_cast<CSelectForm *>(dialog);
            if (!form) {
                ADD_FAILURE() << "not the paper dialog: " << dialog->windowTitle().toStdString();
                return static_cast<QDialog *>(dialog)->reject();
            }
            Press(form, 1668); // the standard papers
            Press(form, 1672); // of postcard size
            const int line = LineStarting(form->m_list, QStringLiteral("定形：ハガキ"));
            if (line < 0) {
                for (int i = 0; i < form->m_list->count(); ++i)
                    ADD_FAILURE() << form->m_list->item(i)->text().toStdString();
                return form->reject();
            }
            form->m_list->setCurrentRow(line);
            chosen = true;
            Press(form, IDOK);
        });
        ASSERT_TRUE(Command(ui::ID_FILE_NEW));
        ASSERT_TRUE(chosen);
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(codepage::toUtf8(Doc()->Sheet.productName), "定形：ハガキ");
        EXPECT_EQ(Doc()->LabelCount(), 1);
    }
    CVeskDoc &doc = *Doc();
    {
        STEP("the data window switched to address data, items paired with columns A to D");
        ASSERT_TRUE(Command(kOpenDataWindow));
        ASSERT_NE(DataViewOf(doc), nullptr);
        messages.answers = {IDYES};
        WhenModal([&](QWidget *dialog) {
            auto *items = dynamic_cast<CAtenaItemDlg *>(dialog);
            if (!items)
                return static_cast<QDialog *>(dialog)->reject();
            for (const char *name : {"名前", "郵便番号", "住所1", "住所2"}) {
                items->m_listItems->setCurrentRow(LineStarting(items->m_listItems, QString::fromUtf8(name)));
                items->m_listColumns->setCurrentRow(0);
                Press(items, 1660);
            }
            Press(items, IDOK);
        });
        ASSERT_TRUE(Command(kSwitchDataKind));
        EXPECT_EQ(doc.AddressData, 1);
        EXPECT_EQ(codepage::toUtf8(doc.ColumnTitles[0]), "名前");
        EXPECT_EQ(codepage::toUtf8(doc.ColumnTitles[1]), "郵便番号");
        EXPECT_EQ(codepage::toUtf8(doc.ColumnTitles[2]), "住所1");
        EXPECT_EQ(codepage::toUtf8(doc.ColumnTitles[3]), "住所2");
    }
    {
        STEP("the address card: a postal code completed from the dictionary, the block number typed after it");
        QString completed;
        WhenModal([&](QWidget *dialog) {
            auto *card = dynamic_cast<CAtenaInputDlg *>(dialog);
            if (!card)
                return static_cast<QDialog *>(dialog)->reject();
            card->m_edits[0]->setText(QStringLiteral("山田 太郎"));
            card->m_edits[2]->setText(QStringLiteral("1000005"));
            card->m_btnSearch->click();
            completed = card->m_edits[3]->text();
            card->m_edits[3]->setText(completed + QStringLiteral("1-2-3"));
            card->m_btnClose->click();
        });
        ASSERT_TRUE(Command(kCardInput));
        EXPECT_EQ(completed, QStringLiteral("東京都千代田区丸の内"));
        ASSERT_EQ(doc.Records.size(), 1u);
        EXPECT_EQ(codepage::toUtf8(doc.Records[0]->Cell(1)), "100-0005");
        EXPECT_EQ(codepage::toUtf8(doc.Records[0]->Cell(2)), "東京都千代田区丸の内1-2-3");
    }
    // Back to the layout: its window is the active one again.
    ActivateWindowOf(View());
    auto insertFrame = [&](const char *title, double x, double y) -> CLbFrameParts * {
        bool shown = false;
        WhenModal([&](QWidget *dialog) {
            shown = true;
            auto *list = ui::FindControl<QListWidget>(dialog, 1072);
            if (!list)
                return static_cast<QDialog *>(dialog)->reject();
            list->setCurrentRow(LineContaining(list, QString::fromUtf8(title)));
            Press(dialog, IDOK);
        });
        const size_t before = Parts().size();
        EXPECT_TRUE(Command(CVeskView::kMergeFrameCommand));
        Click(x, y); // the frame follows the pointer until the click puts it down
        if (Parts().size() != before + 1) {
            ADD_FAILURE() << "no frame placed; shown " << shown
                          << "; dialogs left: " << unexpectedDialogs.join(", ").toStdString();
            return nullptr;
        }
        return dynamic_cast<CLbFrameParts *>(Parts().front());
    };
    auto makeVertical = [&](CLbFrameParts *frame) {
        Click((Box(frame).left + Box(frame).right) / 2, (Box(frame).top + Box(frame).bottom) / 2);
        ASSERT_EQ(Selection(), std::vector<CLbParts *>{frame});
        WhenModal([&](QWidget *dialog) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(dialog);
            if (!sheet)
                return static_cast<QDialog *>(dialog)->reject();
            ui::FindControl<QAbstractButton>(sheet, 1577)->click(); // 縦書き
            sheet->SetActivePage(1);
            ui::FindControl<QAbstractButton>(sheet, 1713)->setChecked(true); // 漢数字
            sheet->PressOK();
        });
        ASSERT_TRUE(Command(kProperties));
    };
    // A tall narrow box for vertical writing: each edge's handle dragged
    // where the edge goes (the corners would keep the proportions).
    auto reshape = [&](CLbFrameParts *frame, double left, double top, double right, double bottom) {
        CRectD b = Box(frame);
        Drag(b.right, (b.top + b.bottom) / 2, right, (b.top + b.bottom) / 2);
        Drag(b.left, (b.top + b.bottom) / 2, left, (b.top + b.bottom) / 2);
        b = Box(frame);
        Drag((b.left + b.right) / 2, b.bottom, (b.left + b.right) / 2, bottom);
        Drag((b.left + b.right) / 2, b.top, (b.left + b.right) / 2, top);
        const CRectD r = Box(frame);
        EXPECT_NEAR(r.left, left, 3);
        EXPECT_NEAR(r.top, top, 3);
        EXPECT_NEAR(r.right, right, 3);
        EXPECT_NEAR(r.bottom, bottom, 3);
    };
    CLbFrameParts *postcode = nullptr, *address = nullptr, *name = nullptr;
    // The address first: as wide as the card, it lies on the card from
    // side to side, and its side handle would catch the edge of a postal-code
    // frame placed before it.
    {
        STEP("a merge frame for the address, turned vertical with kanji numerals");
        address = insertFrame("住所1", 250, -300);
        ASSERT_NE(address, nullptr);
        ASSERT_NO_FATAL_FAILURE(makeVertical(address));
        ASSERT_NO_FATAL_FAILURE(reshape(address, 250, -520, 350, 500));
        EXPECT_EQ(address->m_style.Vertical(), 1);
        EXPECT_EQ(address->m_bKanjiNumbers1, 1);
    }
    {
        STEP("a merge frame for the postal code");
        postcode = insertFrame("郵便番号", 250, -620);
        ASSERT_NE(postcode, nullptr);
        EXPECT_EQ(postcode->m_nColumn, 1);
    }
    {
        STEP("a merge frame for the name, turned vertical");
        name = insertFrame("名前", 0, 0);
        ASSERT_NE(name, nullptr);
        ASSERT_NO_FATAL_FAILURE(makeVertical(name));
        ASSERT_NO_FATAL_FAILURE(reshape(name, -50, -500, 50, 500));
        EXPECT_EQ(name->m_style.Vertical(), 1);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    const QString pdf = tmp.filePath("docs/postcard.pdf");
    {
        STEP("the PDF printer chosen in the printer setup");
        WhenModal([&](QWidget *dialog) {
            auto *printers = ui::FindControl<QComboBox>(dialog, 1136);
            if (!printers)
                return static_cast<QDialog *>(dialog)->reject();
            printers->setFocus();
            QTest::keyClick(printers, Qt::Key_End); // the last entry: the PDF file
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        ASSERT_TRUE(Command(ui::ID_FILE_PRINT_SETUP));
        EXPECT_TRUE(CPrinterState::IsPdfFile(wiring->printCommands.printer.PrinterName()))
            << wiring->printCommands.printer.PrinterName().toStdString();
    }
    {
        STEP("print to a PDF file through the print dialog");
        WhenModal([&](QWidget *dialog) { Press(dialog, IDOK); });
        fileAnswers = {pdf};
        ASSERT_TRUE(Command(ui::ID_FILE_PRINT));
        ASSERT_TRUE(QFile::exists(pdf)) << messages.lastText().toStdString();
        EXPECT_EQ(pdftools::Pages(pdf), 1);
        // Each frame's text read where the frame stands on the card, the
        // dashes between the block numbers too: they print in their
        // vertical form and read as the dashes they are.
        const CPointD card = doc.GetLabelSize(&Page());
        EXPECT_EQ(TextIn(pdf, Box(postcode), card), QStringLiteral("1000005"));
        EXPECT_EQ(TextIn(pdf, Box(address), card), QStringLiteral("東京都千代田区丸の内一‐二‐三"));
        EXPECT_EQ(TextIn(pdf, Box(name), card), QStringLiteral("山田太郎"));
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    Shot("vertical-postcard");
}
