// No value typed into a property sheet may leave a document that cannot be
// opened again. Every numeric field of every page of each kind's sheet,
// reached by the properties command, gets values at and past its limits and
// values that are no numbers; after OK the sheet either stays open with a
// message, or the document saves and opens again with all its parts.
#include "Scenario.h"

#include "../support/MetafileBytes.h"
#include "../support/SampleLayout.h"
#include "../textengine/ArtTextFixtures.h"
#include "../textparts/TextPartTestSupport.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "parts/LbImageParts.h"
#include "image/WMF.h"
#include "parts/LbStampParts.h"
#include "parts/LbWmfParts.h"
#include "parts/StampLayout.h"
#include "platform/barcode/BarcodeEncode.h"
#include "platform/ui/PropertySheet.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbDateParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace {

const char *const kHostile[] = {"-5", "0", "99999", "2147483648", "1e300", "nan", "inf", "x"};

// What a user sees as a number field: an editable line (its own or a
// combo box's) that now shows a number.
std::vector<QLineEdit *> NumberFields(QWidget *page)
{
    std::vector<QLineEdit *> out;
    for (QLineEdit *e : page->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || qobject_cast<QAbstractSpinBox *>(e->parent()))
            continue;
        bool number = false;
        e->text().trimmed().toDouble(&number);
        if (number)
            out.push_back(e);
    }
    return out;
}

// A numbering part, shown as a barcode or as text.
CLbParts *Numbering(bool barcode)
{
    auto *n = new CLbNumberingParts;
    if (barcode)
        n->m_barcode.m_nType = barcode::kCode39;
    n->AddPoint({-200, 0});
    n->AddPoint({-199, 1});
    const IntSize s = n->PrepareInsert(nullptr);
    n->m_nBoxWidth = s.cx;
    n->m_nBoxHeight = s.cy;
    n->FitToContent(nullptr, nullptr);
    return n;
}

struct Kind {
    const char *name;
    std::function<CLbParts *()> make;
};

size_t PartCount(CVeskDoc &doc)
{
    size_t n = 0;
    for (auto *side : {&doc.FrontPages, &doc.BackPages})
        for (auto &page : *side)
            n += page->GetParts().size();
    return n;
}

struct Limits : Scenario {
    std::vector<std::string> failures;
    int cases = 0;

    int PageCount(CLbParts *part, std::vector<int> &fields)
    {
        fields.clear();
        WhenModal([&](QWidget *w) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
            if (!sheet) {
                w->close();
                return;
            }
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                QApplication::processEvents();
                fields.push_back(int(NumberFields(sheet->GetPage(i)).size()));
            }
            sheet->PressCancel();
        });
        SelectOnly(part);
        Command(kProperties);
        return int(fields.size());
    }

    void SelectOnly(CLbParts *part)
    {
        for (CLbParts *p : Selection())
            Page().Deselect(p);
        Page().Select(part, 0);
    }

    void TryValue(const char *kind, CLbParts *part, int pageIndex, int fieldIndex, const char *value)
    {
        QString where;
        bool typed = false, refused = false, told = false, focused = true;
        WhenModal([&](QWidget *w) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
            if (!sheet) {
                w->close();
                return;
            }
            sheet->SetActivePage(pageIndex);
            QApplication::processEvents();
            const std::vector<QLineEdit *> fields = NumberFields(sheet->GetPage(pageIndex));
            if (fieldIndex >= int(fields.size())) {
                sheet->PressCancel();
                return;
            }
            QLineEdit *edit = fields[size_t(fieldIndex)];
            where = sheet->GetPage(pageIndex)->Caption().trimmed() + QLatin1Char('/') + edit->objectName();
            QWidget *target = edit;
            if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()))
                target = combo;
            sheet->activateWindow();
            target->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QWidget *focus = QApplication::focusWidget();
            focused = focus == target || target->isAncestorOf(focus) || (focus && focus->isAncestorOf(target));
            if (!focus)
                focus = target;
            const size_t before = messages.shown.size();
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, QString::fromLatin1(value));
            typed = true;
            if (!sheet->PressOK()) {
                refused = sheet->isVisible();
                told = messages.shown.size() > before;
                sheet->PressCancel();
            }
        });
        SelectOnly(part);
        Command(kProperties);
        if (!typed)
            return;
        ++cases;
        const std::string at = std::string(kind) + " " + where.toStdString() + " = " + value + ": ";
        if (!focused)
            failures.push_back(at + "the field took no focus");
        if (refused) {
            if (!told)
                failures.push_back(at + "refused without a word");
            return;
        }
        const QString path = tmp.filePath(QStringLiteral("limits.VPF"));
        if (!Doc()->DoSave(path)) {
            failures.push_back(at + "the document did not save");
            return;
        }
        CVeskDoc reopened;
        if (!reopened.OnOpenDocument(path)) {
            failures.push_back(at + "the saved document does not open");
            return;
        }
        if (PartCount(reopened) != PartCount(*Doc()))
            failures.push_back(at + "parts lost on the way");
    }
};

} // namespace

TEST_F(Limits, EveryNumberFieldOfEverySheetKeepsTheDocumentOpenable)
{
    ASSERT_TRUE(Start());
    messages.answers.clear();
    const QString picture = tmp.filePath(QStringLiteral("picture.png"));
    {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(90, 160, 220));
        ASSERT_TRUE(image.save(picture));
    }
    const Kind kinds[] = {
        {"figure", [] { return sample::Figure(CLbFigParts::RECTANGLE, -200, -100, 0, 0, RGB(200, 220, 255)); }},
        {"line", [] { return sample::Line(-200, 50, 0, 120); }},
        {"text",
         [] {
             auto t = TextPart(Sjis("あいう"));
             t->SetTextFrame(CRectD(-100, -100, 200, 0));
             return static_cast<CLbParts *>(t.release());
         }},
        {"date",
         [] {
             auto *d = new CLbDateParts;
             d->m_layout.SetDirection(1);
             d->SetTextFrame(CRectD(-100, 50, 200, 150));
             d->m_strText = d->SetDateToNow(d->m_date);
             d->RebuildText();
             return static_cast<CLbParts *>(d);
         }},
        {"art text",
         [] {
             auto *art = new CLbArtTextParts;
             art->CreateFromParam(MeasuredArtParam("ABC", 0, 0), 254.0, {-150, -100});
             return static_cast<CLbParts *>(art);
         }},
        {"table",
         [] {
             auto *t = new CLbHyouParts;
             t->AddPoint({-200, -100});
             t->SetTableSize(300, 150);
             HYOUHEADER h = t->Header();
             h.SetCounts(2, 3);
             t->ApplyHeader(h);
             return static_cast<CLbParts *>(t);
         }},
        {"calendar",
         [] {
             auto *c = new CLbCalendarParts;
             c->AddPoint({-200, -100});
             c->MoveHandle(nullptr, 4, 300, 200);
             c->m_param.nYear = 2024;
             c->m_param.nMonth = 3;
             return static_cast<CLbParts *>(c);
         }},
        {"barcode",
         [] {
             auto *b = new CLbBarcodeParts;
             b->m_strData = "490123456789";
             b->AddPoint({-200, 0});
             b->SetSize(nullptr, 300, 120, {-200, 0});
             return static_cast<CLbParts *>(b);
         }},
        {"QR code",
         [] {
             auto *q = new CLbQRcodeParts;
             q->m_data.m_nMode = 2;
             q->m_data.m_nKind = 3;
             q->m_data.m_str[CQRCodeData::kTextBody] = "ABC";
             q->m_param.m_nModel = 1;
             q->m_param.m_nLevel = 1;
             q->m_param.m_nVersion = 1;
             q->m_param.m_bAutoAdjust = 1;
             q->m_param.m_dCellSize = 0.6;
             q->AddPoint({0, 0});
             q->SetSize(nullptr, 200, 200, {0, 0});
             return static_cast<CLbParts *>(q);
         }},
        {"numbering", [] { return Numbering(false); }},
        {"numbering barcode", [] { return Numbering(true); }},
        {"seal",
         [] {
             auto *seal = new CLbStampParts;
             seal->Record() = StampRecord::Default();
             seal->AddPoint({0, 0});
             PrepareStampLayout(nullptr, *seal, CPointD(150, 150), true);
             return static_cast<CLbParts *>(seal);
         }},
        {"customer barcode",
         [] {
             auto *c = new CLbCustomerBarParts;
             c->m_strData = "2630023-3-3-5";
             c->AddPoint({-200, 0});
             c->FitCustomerToBox(nullptr, {900, 90});
             const IntSize s = c->CalcSymbolSize(nullptr);
             c->m_nBoxWidth = s.cx;
             c->m_nBoxHeight = s.cy;
             c->FitToContent(nullptr, nullptr);
             return static_cast<CLbParts *>(c);
         }},
        {"image",
         [&picture] {
             auto *image = new CLbImageParts(CRectD(-200, -100, 100, 100));
             EXPECT_TRUE(image->LoadImageFile(picture));
             return static_cast<CLbParts *>(image);
         }},
        {"metafile",
         [] {
             auto *m = new CLbWmfParts(CRectD(-200, -100, 0, 100));
             mfbytes::Wmf w;
             w.objects = 1;
             w.Window(0, 0, 1440, 1440).Pen(0, 20, RGB(20, 20, 120)).Select(0).MoveTo(0, 0).LineTo(1440, 720);
             EXPECT_EQ(m->EnsureMetafile().LoadWindowsBytes(w.Bytes(1440, 0, 0, 1440, 1440)), CWMF::kOk);
             return static_cast<CLbParts *>(m);
         }},
        {"merge frame",
         [] {
             auto *f = new CLbFrameParts;
             f->AddPoint({-200, -100});
             f->MoveHandle(nullptr, 4, 300, 150);
             return static_cast<CLbParts *>(f);
         }},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        CLbParts *part = kind.make();
        Page().AddPart(part);
        {
            const QString path = tmp.filePath(QStringLiteral("limits.VPF"));
            CVeskDoc reopened;
            if (!Doc()->DoSave(path) || !reopened.OnOpenDocument(path)) {
                ADD_FAILURE() << "the untouched " << kind.name << " does not save and open";
                Page().RemovePart(part, true);
                continue;
            }
        }
        std::vector<int> fields;
        const int pages = PageCount(part, fields);
        EXPECT_GT(pages, 0) << kind.name << " has no sheet";
        for (int p = 0; p < pages; ++p)
            for (int f = 0; f < fields[size_t(p)]; ++f)
                for (const char *value : kHostile)
                    TryValue(kind.name, part, p, f, value);
    }
    std::string all;
    for (const std::string &f : failures)
        all += f + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases << " cases:\n" << all;
    EXPECT_GT(cases, 100);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
