#pragma once
// The program with one part of every kind on its label and the states of
// editing a layout the user leaves it in between commands (the commands'
// sweep), and the ways out of the program or the document (the exit sweep).
// The offscreen scenarios and the input-method tests share them: the latter
// add the states a real input method makes.
#include "../app/TestApp.h"
#include "../support/PartBox.h"
#include "../support/SampleLayout.h"
#include "../support/SaneTestConfig.h"
#include "../support/InputMethod.h"

#include "app/MainFrame.h"
#include "app/PartsDlgBar.h"
#include "app/ToolBars.h"
#include "app/ToolButtonBar.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "data/AtenaInputDlg.h"
#include "data/DataView.h"
#include "data/FormInputDlg.h"
#include "data/ImportItemDlg.h"
#include "data/RowColumnDialogs.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "parts/LbGroupParts.h"
#include "parts/LbStampParts.h"
#include "platform/Codepage.h"
#include "platform/print/Printers.h"
#include "platform/ui/CommandIds.h"
#include "textengine/ArtTextParam.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "props_text/ArtTextSheet.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"
#include "view/InsertServices.h"
#include "view/LbSelectTool.h"
#include "view/SelectLblDlg.h"
#include "view/VeskTextView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <iostream>
#include <map>
#include <set>
#include <typeinfo>

namespace sweep {
// Commands the sweep does not give: they leave the program or reach out
// of it to something a test must not start.
inline const std::map<unsigned, const char *> kNotSwept = {
    {57665, "アプリケーションの終了 ends the program"},
    {33047, "宛名印刷ツール starts another program"},
    {32944, "the dealer's home page opens a web browser"},
    {32945, "the maker's home page opens a web browser"},
    {32828, "TWAIN入力 scans from a scanner"},
    {32863, "TWAIN設定 looks for scanners"},
};

// Commands that rightly take the text typed before them away.
inline const std::set<unsigned> kRemovesTheTyping = {
    33041, // すべて削除
};


inline std::string Cp932(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// What the user fills the new parts' sheets with while the kit is made.
struct KitSheets : InsertServices {
    QString picture;
    bool EditNewPart(CVeskView &, unsigned, CLbParts &part) override
    {
        if (auto *art = dynamic_cast<CLbArtTextParts *>(&part)) {
            art->m_param.SetText(Cp932("アート"));
        } else if (auto *bar = dynamic_cast<CLbBarcodeParts *>(&part)) {
            bar->m_nType = 1;
            bar->m_strData = "490123456789";
        } else if (auto *cb = dynamic_cast<CLbCustomerBarParts *>(&part)) {
            cb->m_strData = "1000001";
        } else if (auto *seal = dynamic_cast<CLbStampParts *>(&part)) {
            seal->Record().SetText(Cp932("山田"));
        } else if (auto *number = dynamic_cast<CLbNumberingParts *>(&part)) {
            // What its sheet gives a new numbering taken as it opens.
            number->m_strFormat = "#";
            number->m_strStart = "1";
            number->m_strStep = "1";
            number->m_font.SetFaceName(Cp932("ＭＳ 明朝"));
            number->m_font.set<uint16_t>(NUMFONTPARAM::Size, 120);
        } else if (auto *qr = dynamic_cast<CLbQRcodeParts *>(&part)) {
            qr->m_data.m_nKind = CQRCodeData::kText;
            qr->m_data.m_str[CQRCodeData::kTextBody] = "vesk";
        }
        return true;
    }
    int ChooseShape(CVeskView &, CSelectPartsDialog &) override { return 12; }
    QString ChooseImageFile(CVeskView &, const QString &) override { return picture; }
    QString ProgramFolder() override { return QStringLiteral(VESK_SOURCE_DIR "/data"); }
};

struct CommandSweep : ProgramFixture {
    static constexpr unsigned kSheetViewCommand = 32939, kBackSideCommand = 32993, kDataWindowCommand = 32946,
                           kTableRulesCommand = 33000, kGroupCommand = 32833;
    static constexpr unsigned kDeleteCommand = 32785;
    static constexpr unsigned kHorizontalTextTool = 33043, kHandTool = 33023, kGuideAddCommand = 32916, kLabelSwitchCommand = 32957,
                           kImportDataCommand = 32805;
    // The data window's own commands.
    static constexpr unsigned kColumnTitleCommand = 32773, kCardInputCommand = 32974;

    CVeskDoc *doc = nullptr;
    QPointer<CVeskView> view;
    // One part of every kind, as the label of every state holds them.
    std::unique_ptr<CLbPage> kit;
    // How dialogs and message boxes are answered now.
    bool answerOk = true;
    int dialogs = 0;
    QStringList dialogTitles;
    QTimer watch;
    QPointer<QWidget> answered;
    int answeredTicks = 0;
    // Dialogs a test works in now, out of the timer's turn: not closed for
    // standing too long.
    int held = 0;
    // Answers a modal dialog in place of the usual answer when it returns
    // true.
    std::function<bool(QWidget *)> onModal;
    // Lets go of the mouse a state holds down; null when none is held.
    std::function<void()> letGo;
    // The data window's column widths of a new layout.
    std::array<uint32_t, merge::kColumns> baseWidths{};
    // The name the open dialog answers.
    QString openAnswer = QStringLiteral("docs/none.vpf");
    // Runs before a modal window is answered, while it stands (the input
    // method tests wait there until it has the display's keys).
    std::function<void(QWidget *)> beforeAnswer;
    bool waitingToAnswer = false;
    // Runs after each command of the sweep, the dialogs closed: types once
    // more where the state typed and returns what the document must hold
    // from then on (given what it had to keep; empty when the command took
    // it back).
    std::function<std::string(unsigned id, const std::string &kept)> typeAgain;
    // The commands each state enabled, those the sweep gave in it, and
    // those the state made again no longer enabled.
    std::map<std::string, std::set<unsigned>> enabledIn, givenIn, disabledAgainIn;

    void SetUp() override
    {
        // The scanner commands see SANE's test backend only, never the
        // machine's scanners.
        testsane::UseTestBackend();
        ProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        app->fileDialogHook = [this](bool open, const QString &, QString &name) {
            if (!answerOk)
                return false;
            // Saved into the test's folder; nothing there to open unless
            // the test made it.
            name = open ? QDir(tmp.path()).absoluteFilePath(openAnswer) : tmp.filePath("docs/swept");
            return true;
        };
        messages.responder = [this](const MessageBoxRequest &request) {
            switch (request.type & MB_TYPEMASK) {
            case MB_OKCANCEL:
                return answerOk ? IDOK : IDCANCEL;
            case MB_YESNOCANCEL:
                return answerOk ? IDYES : IDCANCEL;
            case MB_YESNO:
                return answerOk ? IDYES : IDNO;
            case MB_RETRYCANCEL:
                return IDCANCEL;
            default:
                return IDOK;
            }
        };
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [this] { AnswerModal(); });
        watch.start();
        Frame().resize(1200, 900);
        Frame().show();
        MakeLayout();
        MakeKit();
    }
    void TearDown() override
    {
        watch.stop();
        ProgramFixture::TearDown();
    }

    void AnswerModal()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != answered) {
            if (beforeAnswer) {
                if (waitingToAnswer)
                    return;
                const QPointer<QWidget> standing = modal;
                waitingToAnswer = true;
                beforeAnswer(modal);
                waitingToAnswer = false;
                if (!standing || standing != QApplication::activeModalWidget())
                    return;
            }
            answered = modal;
            answeredTicks = 0;
            ++dialogs;
            dialogTitles << modal->windowTitle();
            if (onModal && onModal(modal))
                return;
            if (answerOk) {
                if (auto *buttons = modal->findChild<QDialogButtonBox *>();
                    buttons && buttons->button(QDialogButtonBox::Ok) && buttons->button(QDialogButtonBox::Ok)->isEnabled()) {
                    buttons->button(QDialogButtonBox::Ok)->click();
                    return;
                }
                if (auto *ok = modal->findChild<QAbstractButton *>(QStringLiteral("id1")); ok && ok->isEnabled()) {
                    ok->click();
                    return;
                }
            }
            Dismiss(modal);
            return;
        }
        // Still there: its OK was refused (a value it does not take), or it
        // is one the answer opened in its place. After a while it is closed.
        if (held)
            return;
        if (++answeredTicks > 30) {
            answeredTicks = 0;
            Dismiss(modal);
        }
    }
    static void Dismiss(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    void Idle()
    {
        QApplication::processEvents();
        app->OnIdle(0);
    }

    // A layout of twelve labels, shown in front.
    void MakeLayout()
    {
        answerOk = false;
        app->CloseAllDocuments(true);
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        doc = view->GetDocument();
        sample::MakeTwelveLabels(*doc, 0);
        view->OnPaperChanged();
        view->SetFitMode(3);
        baseWidths = doc->ColumnWidths;
        Idle();
    }

    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, CPointD at)
    {
        const CPointD d = view->LPtoDPExact(at);
        const QPointF p(std::round(d.x), std::round(d.y));
        QMouseEvent e(type, p, view->mapToGlobal(p), button, held, {});
        QApplication::sendEvent(view, &e);
    }
    void Click(CPointD at)
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    void Drag(CPointD a, CPointD b)
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, a);
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, b);
        Idle();
    }
    bool Run(unsigned id)
    {
        const bool done = Frame().ExecuteCommand(id);
        Idle();
        return done;
    }

    // The kit: every kind put on the label through the Insert and Figure
    // commands, in a grid of cells over the label (its lowest row stays
    // free for the texts the states type).
    void MakeKit()
    {
        KitSheets sheets;
        InsertServices *previous = InsertServices::Install(&sheets);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        sheets.picture = tmp.filePath("picture.png");
        picture.save(sheets.picture);
        answerOk = true;

        const CRectD label = view->CurrentLabelRect();
        int cell = 0;
        auto next = [&] {
            const int cols = 6, rows = 5;
            const double w = label.Width() / cols, h = label.Height() / rows;
            const int c = cell % cols, r = cell / cols;
            ++cell;
            return CRectD(label.left + c * w + w * 0.15, label.top + r * h + h * 0.15,
                          label.left + (c + 1) * w - w * 0.15, label.top + (r + 1) * h - h * 0.15);
        };
        for (unsigned id : {CVeskView::kLineCommand, CVeskView::kRectangleCommand, CVeskView::kEllipseCommand,
                            CVeskView::kSectorCommand, CVeskView::kPolylineCommand, CVeskView::kBezierCommand}) {
            const CRectD r = next();
            Run(id);
            if (id == CVeskView::kPolylineCommand || id == CVeskView::kBezierCommand) {
                Click({r.left, r.bottom});
                Click({r.CenterPoint().x, r.top});
                Click({r.right, r.bottom});
                Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {r.right, r.bottom});
                Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {r.right, r.bottom});
            } else {
                Drag({r.left, r.top}, {r.right, r.bottom});
                if (id == CVeskView::kSectorCommand)
                    Drag({r.right, r.CenterPoint().y}, {r.CenterPoint().x, r.bottom});
            }
            view->OnEscape();
        }
        for (unsigned id : {CVeskView::kMergeFrameCommand, CVeskView::kArtTextCommand, CVeskView::kNumberingCommand,
                            CVeskView::kBarcodeCommand, CVeskView::kCustomerBarcodeCommand, CVeskView::kSealCommand,
                            CVeskView::kFigureShapeCommand, CVeskView::kCalendarCommand, CVeskView::kTableCommand,
                            CVeskView::kQrCodeCommand, CVeskView::kMergeQrCommand, CVeskView::kDateCommand,
                            CVeskView::kImageFileCommand}) {
            const CRectD r = next();
            Run(id);
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, r.CenterPoint());
            Click(r.CenterPoint());
            view->OnEscape();
            Idle();
        }
        {
            const CRectD r = next();
            Run(CVeskView::kTextCommand);
            Drag({r.left, r.top}, {r.right, r.bottom});
            Type(QStringLiteral("Kit"));
            view->EndTextEditing();
        }
        {
            // Two small rectangles made one group.
            const CRectD r = next();
            for (int i = 0; i < 2; ++i) {
                Run(CVeskView::kRectangleCommand);
                const double x = r.left + i * r.Width() / 2;
                Drag({x, r.top}, {x + r.Width() / 3, r.bottom});
                view->OnEscape();
            }
            CLbPage &page = *view->CurPage;
            page.Deselect(nullptr);
            auto it = page.GetParts().begin();
            page.Select(*it++, 1);
            page.Select(*it, 1);
            Run(kGroupCommand);
        }
        InsertServices::Install(previous);
        view->CurPage->Deselect(nullptr);
        kit = std::make_unique<CLbPage>(doc);
        CVeskEvent::CopyLabel(*kit, *view->CurPage, 0);
        Idle();
    }

    void Type(const QString &keys)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, keys);
        Idle();
    }

    // The kinds of the kit's parts, by the object list's names.
    static QString KindOf(CLbParts *part)
    {
        QString name;
        int icon = 0;
        CPartsDlgBar::GetKindNameAndIcon(part, name, icon);
        return name;
    }

    // Back to the kit's label in front, in label view, nothing selected,
    // no typing, the select tool, no history. A layout the command closed
    // or replaced is made again.
    void Reset()
    {
        if (letGo) {
            const std::function<void()> go = std::move(letGo);
            letGo = nullptr;
            go();
        }
        onModal = nullptr;
        answerOk = false;
        // A window closed (a layout window's close box) goes as the
        // program's own loop would take it, before the next turn of the
        // loop finds it half gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The view goes with its layout: a command that closed or replaced
        // it leaves none, and the layout is made again.
        if (!view || app->ActiveLayoutDocument() != view->GetDocument() || doc->Sheet.layoutKind == 0 ||
            doc->FrontPages.size() < 2) {
            MakeLayout();
        } else {
            view->EndTextEditing();
            // A pending click (hand tool, zoom or alignment by a click)
            // ends, and the select tool is current.
            view->OnEscape();
            view->OnEscape();
            if (view->SheetView)
                view->ToggleSheetView();
            if (doc->ActiveSide != 1)
                view->ToggleBackSide();
            // Guide lines a command added would take the presses of the
            // gestures.
            view->HorzGuides.clear();
            view->VertGuides.clear();
            view->SetCurrentLabel(0);
            // The window as a new layout shows it (a command may have tiled
            // the windows), at the zoom a new layout has (sheet view and back
            // change it): else the states' presses land elsewhere.
            if (!view->GetParentFrame()->isMaximized())
                view->GetParentFrame()->showMaximized();
            view->SetFitMode(3);
        }
        // A dialog gone leaves no window active offscreen: the main window
        // is active again, as it is for the user.
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        Frame().MdiClient()->setActiveSubWindow(view->GetParentFrame());
        // The data window's table as the layout was made: no records, no
        // titles, generic data, no box open.
        for (ui::View *v : doc->GetViews())
            if (auto *data = dynamic_cast<CDataView *>(v)) {
                data->EndCellEdit(false);
                data->ClearUndo();
            }
        if (doc->IsExtracting())
            doc->EndExtraction();
        doc->Records.clear();
        doc->AllRecords.clear();
        doc->ColumnTitles.assign(merge::kColumns, {});
        doc->ColumnTypes = {};
        doc->ColumnWidths = baseWidths;
        doc->MergeRecordChoice = 0;
        doc->AddressData = 0;
        kit->m_pDocument = doc;
        CVeskEvent::CopyLabel(*view->CurPage, *kit, 1);
        view->Host.ClearUndoHistory();
        // The object list lists the new parts, as after an undo.
        doc->UpdateAllViews(nullptr);
        doc->UpdateAllViews(nullptr, 3, nullptr);
        view->setFocus();
        QApplication::processEvents();
    }

    // A text typed into, typing still on; null when it did not start.
    CLbTextParts *StartTyping(const QString &typed)
    {
        const CRectD label = view->CurrentLabelRect();
        Run(kHorizontalTextTool);
        Drag({label.left + 100, label.bottom - 75}, {label.right - 100, label.bottom - 15});
        if (!typed.isEmpty())
            Type(typed);
        return dynamic_cast<CLbTextParts *>(view->CurPage->m_pInPlaceEditPart);
    }

    // Whether a text, a cell or a column title of the document reads what
    // was typed.
    static bool Holds(const CVeskDoc &d, const std::string &typed)
    {
        for (const auto *pages : {&d.FrontPages, &d.BackPages})
            for (const auto &page : *pages)
                for (CLbParts *p : page->GetParts())
                    if (auto *t = dynamic_cast<CLbTextParts *>(p); t && t->GetText() == typed)
                        return true;
        for (const auto *records : {&d.Records, &d.AllRecords})
            for (const auto &r : *records)
                for (size_t c = 0; c < size_t(merge::kColumns); ++c)
                    if (r->Cell(c) == typed)
                        return true;
        return std::find(d.ColumnTitles.begin(), d.ColumnTitles.end(), typed) != d.ColumnTitles.end();
    }
    // Ends the typing where the user left it, as a click elsewhere does.
    void EndTyping()
    {
        for (ui::View *v : doc->GetViews()) {
            if (auto *design = dynamic_cast<CVeskView *>(v))
                design->EndTextEditing();
            else if (auto *data = dynamic_cast<CDataView *>(v))
                data->EndCellEdit(true);
        }
    }
    // What was typed is in the document typed into, whether or not its
    // window is still in front; a command that closed that document (a
    // new layout, an open) saved it first, as the question was answered
    // (a cancel keeps it open), and the file holds it. A document open at
    // the same address may be the new one that took the closed one's
    // place: the saved files are looked at then too.
    bool TypingKept(const std::string &typed)
    {
        bool open = false;
        for (const auto &t : app->GetDocTemplates())
            for (const ui::Document *d : t->GetDocuments())
                open = open || d == doc;
        if (open) {
            EndTyping();
            if (Holds(*doc, typed))
                return true;
        }
        QDirIterator saved(tmp.filePath("docs"), {"swept*"}, QDir::Files);
        while (saved.hasNext()) {
            CVeskDoc file;
            file.m_bAutoDelete = false;
            if (file.LoadFile(saved.next(), DOCMODE_DOCUMENT) && Holds(file, typed))
                return true;
        }
        return false;
    }

    // ---- The program's other editors and gestures ----

    // The document's data window, in front as a click on it brings it;
    // null when it did not come.
    CDataView *DataWindow()
    {
        Run(kDataWindowCommand);
        for (ui::View *v : doc->GetViews())
            if (auto *data = dynamic_cast<CDataView *>(v)) {
                Frame().MdiClient()->setActiveSubWindow(v->GetParentFrame());
                data->setFocus();
                Idle();
                return Frame().MdiClient()->activeSubWindow() == v->GetParentFrame() ? data : nullptr;
            }
        return nullptr;
    }
    static QPoint Centre(const IntRect &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static void MouseOn(QWidget *w, QEvent::Type type, Qt::MouseButtons held, QPoint p)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, {});
        QApplication::sendEvent(w, &e);
    }
    // The left button pressed on the widget at a and moved to b, held.
    void HoldOn(QWidget *w, QPoint a, QPoint b)
    {
        MouseOn(w, QEvent::MouseButtonPress, Qt::LeftButton, a);
        for (int i = 1; i <= 3; ++i)
            MouseOn(w, QEvent::MouseMove, Qt::LeftButton, a + (b - a) * i / 3);
        letGo = [w = QPointer<QWidget>(w), b] {
            if (w)
                MouseOn(w, QEvent::MouseButtonRelease, Qt::NoButton, b);
        };
        Idle();
    }
    // The same on the design view, at points of the label.
    void Hold(CPointD a, CPointD b)
    {
        auto at = [this](CPointD p) {
            const CPointD d = view->LPtoDPExact(p);
            return QPoint(int(std::round(d.x)), int(std::round(d.y)));
        };
        HoldOn(view, at(a), at(b));
    }
    // A cell of the data window clicked and typed into.
    bool TypeIntoCell(int row, const QString &typed)
    {
        CDataView *data = DataWindow();
        if (!data)
            return false;
        const QPoint at = Centre(data->GetCellRect(row, 0));
        MouseOn(data, QEvent::MouseButtonPress, Qt::LeftButton, at);
        MouseOn(data, QEvent::MouseButtonRelease, Qt::NoButton, at);
        Type(typed);
        return data->IsEditing() && data->EditBox()->toPlainText() == typed;
    }
    // The first part that a press on the middle of its box takes, a text,
    // a table and a group left aside; null when none.
    CLbParts *SolidPart(CLbParts *besides = nullptr)
    {
        for (CLbParts *p : view->CurPage->GetParts()) {
            if (p == besides || p->IsText() || dynamic_cast<CLbHyouParts *>(p) || dynamic_cast<CLbGroupParts *>(p))
                continue;
            const CPointD c = PartBox(p).CenterPoint();
            if (view->CurPage->PartFromPoint(c.x, c.y, &view->Host) == p)
                return p;
        }
        return nullptr;
    }
    // The point of a handle of the selected part: its turning handle, or
    // the first handle that only sizes.
    std::optional<CPointD> HandleOf(CLbParts *part, bool turning)
    {
        const int turn = view->Host.RotationHandleOf(part), radius = view->Host.RadiusHandleOf(part);
        for (int i = 0; i < part->GetHandleCount(&view->Host); ++i)
            if (turning ? i == turn : (i != turn && i != radius)) {
                CPointD p;
                part->GetHandlePoint(p, &view->Host, i);
                return p;
            }
        return std::nullopt;
    }
    bool SelectByClick(CLbParts *part)
    {
        if (!part)
            return false;
        Click(PartBox(part).CenterPoint());
        Idle();
        return view->CurPage->IsSelected(part);
    }
    CLbParts *Table()
    {
        for (CLbParts *p : view->CurPage->GetParts())
            if (dynamic_cast<CLbHyouParts *>(p))
                return p;
        return nullptr;
    }
    // A modal editor opened by open(): once it shows, its first field is
    // clicked and typed into, and then() runs with the dialog still up.
    // Dialogs before it get the usual answer. False when it never showed
    // or its field did not take the typing.
    template <class Dialog>
    bool TypeIntoModal(const std::function<void()> &open, const QString &typed, const std::function<void()> &then)
    {
        bool asked = false, shown = false;
        onModal = [&](QWidget *w) {
            if (asked || !dynamic_cast<Dialog *>(w))
                return false;
            asked = true;
            // The dialog puts its focus where it starts once it shows.
            QApplication::processEvents();
            for (QLineEdit *field : w->findChildren<QLineEdit *>())
                if (field->isVisible() && field->isEnabled() && !field->isReadOnly()) {
                    QTest::mouseClick(field, Qt::LeftButton);
                    QTest::keyClicks(QApplication::focusWidget(), typed);
                    shown = field->text() == typed;
                    break;
                }
            if (shown)
                then();
            return true;
        };
        open();
        // Whatever is still open closes as the user would close it.
        while (QWidget *modal = QApplication::activeModalWidget()) {
            Dismiss(modal);
            Idle();
        }
        onModal = nullptr;
        return shown;
    }

    // The commands the main window's menus and tool-bar buttons offer now.
    std::set<unsigned> Offered()
    {
        std::set<unsigned> ids;
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (a->data().isValid() && a->data().toUInt() != 0)
                    ids.insert(a->data().toUInt());
            }
        };
        for (QAction *top : Frame().menuBar()->actions())
            if (top->menu())
                walk(top->menu());
        static const QRegularExpression idName(QStringLiteral("^id(\\d+)$"));
        for (CToolButton *b : Frame().findChildren<CToolButton *>())
            if (const auto m = idName.match(b->objectName()); m.hasMatch())
                ids.insert(m.captured(1).toUInt());
        for (const auto &[id, reason] : kNotSwept)
            ids.erase(id);
        return ids;
    }

    struct State {
        std::string name;
        // Makes the state from the reset label; false when it could not.
        // Null for a modal editor.
        std::function<bool()> enter;
        // What was typed and must stay, or empty.
        std::string typed;
        // Commands that rightly take it back.
        std::set<unsigned> takeItBack = {};
        // A modal editor: opens it, types into it and runs then() while it
        // stands; false when it did not show. The main window's menus, bars
        // and keys do not reach past it, only signals and the session do.
        std::function<bool(const std::function<void()> &then)> modal = nullptr;
    };

    // The states of the layout as the user leaves them between commands.
    std::vector<State> EditingStates()
    {
        std::vector<State> states;
        states.push_back({"nothing selected", [] { return true; }, {}});
        for (size_t i = 0; i < kit->GetParts().size(); ++i) {
            CLbParts *model = *std::next(kit->GetParts().begin(), long(i));
            states.push_back({"one " + KindOf(model).toStdString() + " selected",
                              [this, i] {
                                  CLbParts *part = *std::next(view->CurPage->GetParts().begin(), long(i));
                                  view->CurPage->Select(part, 0);
                                  doc->UpdateAllViews(nullptr, 3, nullptr);
                                  return true;
                              },
                              {}});
        }
        states.push_back({"a text being typed, empty", [this] { return StartTyping({}) != nullptr; }, {}});
        states.push_back({"a text being typed, with text",
                          [this] { return StartTyping(QStringLiteral("Typed")) != nullptr; }, "Typed"});
        states.push_back({"a table in rule editing",
                          [this] {
                              if (CLbParts *table = Table()) {
                                  view->CurPage->Select(table, 0);
                                  doc->UpdateAllViews(nullptr, 3, nullptr);
                                  return Run(kTableRulesCommand);
                              }
                              return false;
                          },
                          {}});
        states.push_back({"the whole sheet", [this] { return Run(kSheetViewCommand) && view->SheetView; }, {}});
        states.push_back({"the back side", [this] { return Run(kBackSideCommand) && doc->ActiveSide == 0; }, {}});
        states.push_back({"the data window in front", [this] { return DataWindow() != nullptr; }, {}});
        return states;
    }

    // Every other in-place editor of the program with something typed into
    // it, and every gesture that holds the mouse, half-way. A table cell
    // has no editor (table cells hold no text); the object list is not
    // edited in place; the mouse captures of the zoom dialog, the 3D art
    // text page and the user sheet editor stay inside their modal dialogs.
    std::vector<State> EditorAndGestureStates()
    {
        const QString typed = QStringLiteral("Typed");
        // 元に戻す in a cell's box takes back what the box was given.
        const std::set<unsigned> kUndoInTheBox = {ui::ID_EDIT_UNDO};
        std::vector<State> states;
        // The data window's cell box.
        states.push_back(
            {"a data-window cell being typed, in the new row", [=, this] { return TypeIntoCell(0, typed); }, "Typed",
             kUndoInTheBox});
        states.push_back({"a data-window cell being typed, in a record",
                          [=, this] {
                              auto record = std::make_shared<MERGERECORD>();
                              record->SetCell(0, "Rec");
                              doc->Records.push_back(record);
                              doc->UpdateAllViews(nullptr);
                              return TypeIntoCell(0, typed) && doc->Records.size() == 1;
                          },
                          "Typed", kUndoInTheBox});
        // The data window's modal editors: the column title and the two
        // cards.
        auto fromDataWindow = [this](unsigned id) {
            return [this, id] {
                if (DataWindow())
                    Run(id);
            };
        };
        states.push_back({"a column title being typed", nullptr, "Typed", {},
                          [=, this](const std::function<void()> &then) {
                              return TypeIntoModal<CColumnTitle>(fromDataWindow(kColumnTitleCommand), typed, then);
                          }});
        states.push_back({"an address card with a field being typed", nullptr, "Typed", {},
                          [=, this](const std::function<void()> &then) {
                              // An address document: its first column is the name.
                              doc->AddressData = 1;
                              doc->ColumnTitles[0] = Cp932("名前");
                              return TypeIntoModal<CAtenaInputDlg>(fromDataWindow(kCardInputCommand), typed, then);
                          }});
        states.push_back({"a form card with a field being typed", nullptr, "Typed", {},
                          [=, this](const std::function<void()> &then) {
                              return TypeIntoModal<CFormInputDlg>(fromDataWindow(kCardInputCommand), typed, then);
                          }});
        // The format bar's size box, a text selected.
        states.push_back({"the size box being typed, a text selected",
                          [this] {
                              for (CLbParts *p : view->CurPage->GetParts())
                                  if (p->IsText() && SelectByClick(p))
                                      break;
                              QComboBox *size = Frame().m_wndFontBar.m_size;
                              if (!size || !size->isEnabled() || !size->lineEdit())
                                  return false;
                              QTest::mouseDClick(size->lineEdit(), Qt::LeftButton);
                              Type(QStringLiteral("20"));
                              return size->hasFocus() && size->lineEdit()->text() == QStringLiteral("20");
                          },
                          {}});
        // The design view's gestures, the button still down.
        auto selectTool = [this] { return view->ToolSet.m_select.m_nState; };
        states.push_back({"the mouse held on a handle",
                          [=, this] {
                              CLbParts *part = SolidPart();
                              if (!SelectByClick(part))
                                  return false;
                              const std::optional<CPointD> h = HandleOf(part, false);
                              if (!h)
                                  return false;
                              Hold(*h, {h->x + 40, h->y + 25});
                              return selectTool() == CLbSelectTool::Handle && view->HasCapture();
                          },
                          {}});
        states.push_back({"the mouse held on a turning handle",
                          [=, this] {
                              CLbParts *part = SolidPart();
                              if (!SelectByClick(part))
                                  return false;
                              const std::optional<CPointD> h = HandleOf(part, true);
                              if (!h)
                                  return false;
                              Hold(*h, {h->x + 60, h->y + 40});
                              return view->CurrentToolKind() == CLbToolSet::Rotate && view->HasCapture();
                          },
                          {}});
        states.push_back({"a part being moved",
                          [=, this] {
                              CLbParts *part = SolidPart();
                              if (!part)
                                  return false;
                              const CPointD c = PartBox(part).CenterPoint();
                              Hold(c, {c.x + 50, c.y + 30});
                              return selectTool() == CLbSelectTool::Moving && view->HasCapture();
                          },
                          {}});
        auto selectTwo = [this] {
            CLbParts *first = SolidPart();
            CLbParts *second = SolidPart(first);
            if (!SelectByClick(first) || !second)
                return static_cast<CLbParts *>(nullptr);
            view->CurPage->Select(second, 1);
            doc->UpdateAllViews(nullptr, 3, nullptr);
            Idle();
            return view->CurPage->GetSelection().size() == 2 ? second : nullptr;
        };
        states.push_back({"two parts selected", [=] { return selectTwo() != nullptr; }, {}});
        states.push_back({"two parts being moved",
                          [=, this] {
                              CLbParts *second = selectTwo();
                              if (!second)
                                  return false;
                              const CPointD c = PartBox(second).CenterPoint();
                              Hold(c, {c.x + 50, c.y + 30});
                              return selectTool() == CLbSelectTool::Moving &&
                                     view->CurPage->GetSelection().size() == 2;
                          },
                          {}});
        states.push_back({"a guide line being dragged",
                          [=, this] {
                              const CRectD label = view->CurrentLabelRect();
                              if (!Run(kGuideAddCommand) || view->VertGuides.empty())
                                  return false;
                              const CPointD on(view->VertGuides.front(), label.bottom - 30);
                              Hold(on, {on.x + 80, on.y});
                              return selectTool() == CLbSelectTool::Guide && view->HasCapture();
                          },
                          {}});
        states.push_back({"a rubber band",
                          [=, this] {
                              const CRectD label = view->CurrentLabelRect();
                              Hold({label.left + 20, label.bottom - 60}, {label.left + 300, label.bottom - 10});
                              return selectTool() == CLbSelectTool::Band && view->HasCapture();
                          },
                          {}});
        for (const auto &[name, tool] : {std::pair{"a drawing tool's drag", CVeskView::kRectangleCommand},
                                         std::pair{"a text frame's drag", kHorizontalTextTool}})
            states.push_back({name,
                              // A copy: clang 14 does not capture a structured binding.
                              [this, tool = tool] {
                                  const CRectD label = view->CurrentLabelRect();
                                  Run(tool);
                                  Hold({label.left + 20, label.bottom - 60}, {label.left + 300, label.bottom - 10});
                                  return view->CurrentToolKind() == CLbToolSet::Rect && view->HasCapture();
                              },
                              {}});
        states.push_back({"the text tool held on a text",
                          [this] {
                              for (CLbParts *p : view->CurPage->GetParts())
                                  if (auto *text = dynamic_cast<CLbTextParts *>(p)) {
                                      const CPointD c = PartBox(text).CenterPoint();
                                      Run(kHorizontalTextTool);
                                      Hold(c, {c.x + 30, c.y});
                                      // The press opened the text (the mouse is taken
                                      // unless parts are made one after another).
                                      return view->CurPage->m_pInPlaceEditPart == text;
                                  }
                              return false;
                          },
                          {}});
        states.push_back({"a line being drawn point by point",
                          [this] {
                              const CRectD label = view->CurrentLabelRect();
                              Run(CVeskView::kPolylineCommand);
                              Click({label.left + 20, label.bottom - 60});
                              Click({label.left + 150, label.bottom - 10});
                              Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {label.left + 250, label.bottom - 50});
                              Idle();
                              // The line follows the mouse, the button up.
                              return view->CurrentToolKind() == CLbToolSet::Point;
                          },
                          {}});
        states.push_back({"the hand tool's drag",
                          [this] {
                              const CPointD c = view->CurrentLabelRect().CenterPoint();
                              Run(kHandTool);
                              Hold(c, {c.x + 80, c.y + 60});
                              return view->CurrentToolKind() == CLbToolSet::Scroll && view->HasCapture();
                          },
                          {}});
        states.push_back({"a table in rule editing, the mouse held over its cells",
                          [this] {
                              CLbParts *table = Table();
                              if (!table)
                                  return false;
                              view->CurPage->Select(table, 0);
                              doc->UpdateAllViews(nullptr, 3, nullptr);
                              if (!Run(kTableRulesCommand))
                                  return false;
                              const CRectD box = PartBox(table);
                              Hold({box.left + box.Width() / 5, box.top + box.Height() / 5},
                                   {box.right - box.Width() / 5, box.bottom - box.Height() / 5});
                              return view->HasCapture();
                          },
                          {}});
        states.push_back({"a label being moved on the whole sheet",
                          [this] {
                              if (!Run(kSheetViewCommand) || !view->SheetView)
                                  return false;
                              const CRectD label = view->CurrentLabelRect();
                              const CPointD c = label.CenterPoint();
                              Hold(c, {c.x + label.Width(), c.y});
                              return view->HasCapture();
                          },
                          {}});
        states.push_back({"a text being typed, a selection being dragged",
                          [=, this] {
                              if (!StartTyping(typed))
                                  return false;
                              QWidget *pane = QApplication::focusWidget();
                              if (!pane)
                                  return false;
                              HoldOn(pane, {4, pane->height() / 2}, {pane->width() / 2, pane->height() / 2});
                              return view->CurPage->m_pInPlaceEditPart != nullptr;
                          },
                          // Delete and cut take the selected characters.
                          "Typed", {kDeleteCommand, ui::ID_EDIT_CUT}});
        // The data window's gestures: a column's width, a row's height,
        // a range of cells and a column dragged by its type mark.
        auto dataHold = [this](std::function<std::pair<QPoint, QPoint>(CDataView &)> where) {
            return [this, where] {
                CDataView *data = DataWindow();
                if (!data)
                    return false;
                const auto [a, b] = where(*data);
                HoldOn(data, a, b);
                return true;
            };
        };
        states.push_back({"a data-window column being widened", dataHold([](CDataView &d) {
                              const IntRect t = d.GetCellRect(-1, 0);
                              return std::pair{QPoint(t.right - 3, Centre(t).y()), QPoint(t.right + 60, Centre(t).y())};
                          }),
                          {}});
        states.push_back({"a data-window row being heightened", dataHold([](CDataView &d) {
                              const IntRect r = d.GetCellRect(0, -1);
                              return std::pair{QPoint(Centre(r).x(), r.bottom - 3), QPoint(Centre(r).x(), r.bottom + 40)};
                          }),
                          {}});
        states.push_back({"data-window cells being dragged over", dataHold([](CDataView &d) {
                              return std::pair{Centre(d.GetCellRect(0, 0)), Centre(d.GetCellRect(0, 2))};
                          }),
                          {}});
        states.push_back({"a data-window column held by its type mark", dataHold([](CDataView &d) {
                              const IntRect t = d.GetCellRect(-1, 1);
                              const QPoint mark(t.right - t.Height() / 2, t.bottom - t.Height() / 2);
                              return std::pair{mark, QPoint(mark.x() + 300, mark.y() + 100)};
                          }),
                          {}});
        return states;
    }

    // Every command offered in each state (or those of them that take
    // picks), answered OK and キャンセル; runs counts those given.
    void Sweep(const std::vector<State> &states, int &runs, const std::function<bool(unsigned)> &takes = {})
    {
        for (const State &state : states) {
            SCOPED_TRACE(state.name);
            if (!state.enter)
                continue; // modal: no command of the main window reaches it
            Reset();
            ASSERT_TRUE(state.enter()) << "the state could not be made";
            std::vector<unsigned> enabled;
            for (unsigned id : Offered())
                if ((!takes || takes(id)) && Frame().QueryCommand(id).m_enabled)
                    enabled.push_back(id);
            enabledIn[state.name].insert(enabled.begin(), enabled.end());
            for (unsigned id : enabled) {
                for (bool ok : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << "command " << id << (ok ? ", OK" : ", キャンセル"));
                    Reset();
                    ASSERT_TRUE(state.enter());
                    if (!Frame().QueryCommand(id).m_enabled) {
                        if (!givenIn[state.name].count(id))
                            disabledAgainIn[state.name].insert(id);
                        break;
                    }
                    answerOk = ok;
                    dialogs = 0;
                    const size_t shownBefore = messages.shown.size();
                    // Only a file this command saved tells where the typing went.
                    for (const QString &name : QDir(tmp.filePath("docs")).entryList({"swept*"}, QDir::Files))
                        QFile::remove(QDir(tmp.filePath("docs")).filePath(name));
                    Run(id);
                    ++runs;
                    givenIn[state.name].insert(id);
                    answerOk = false;
                    // Whatever the command left open goes before the next one.
                    while (QWidget *modal = QApplication::activeModalWidget()) {
                        Dismiss(modal);
                        Idle();
                    }
                    const bool keeps = !state.typed.empty() && !kRemovesTheTyping.count(id) && !state.takeItBack.count(id);
                    const std::string kept = typeAgain ? typeAgain(id, keeps ? state.typed : std::string()) : state.typed;
                    if (keeps) {
                        EXPECT_TRUE(TypingKept(kept)) << "what was typed is gone";
                    }
                    // A command that asked nothing needs no second answer.
                    if (dialogs == 0 && messages.shown.size() == shownBefore)
                        break;
                }
            }
        }
    }
};

// The ways out of the program and of the document, each taken as the user
// takes it from each state with something typed or the mouse held down: the
// file on disk is read back afterwards. Every question is answered はい, so
// what was typed is in the file, or, for a way out that writes nothing, in
// the document when the test then ends the typing and saves. The signals
// and the session's checkpoint go through the program's own handlers (the
// session manager's request to save calls the checkpoint's handler).
struct ExitSweep : CommandSweep {
    QString file, other, csv;
    // The ways out taken from each state.
    std::map<std::string, std::set<std::string>> exitsTakenIn;

    void SetUp() override
    {
        // Without a scheduler, printing goes into a PDF file.
        printing::UseServer(tmp.filePath("no-scheduler"));
        CommandSweep::SetUp();
        if (HasFatalFailure())
            return;
        file = tmp.filePath("docs/labels.VPF");
        other = tmp.filePath("docs/other.VPF");
        csv = tmp.filePath("docs/members.csv");
        QDir().mkpath(tmp.filePath("docs"));
        CVeskDoc o;
        o.m_bAutoDelete = false;
        sample::MakeTwelveLabels(o, 1);
        ASSERT_TRUE(o.SaveFile(other, DOCMODE_DOCUMENT));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Sato,Tokyo\r\nIto,Osaka\r\n");
    }
    void TearDown() override
    {
        CommandSweep::TearDown();
        printing::UseServer(QString());
    }

    void Key(int key, Qt::KeyboardModifiers mods)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing has the keys";
        QTest::keyClick(focus, Qt::Key(key), mods);
        Idle();
    }
    // Whether the window in front offers the command on its menus or its
    // bars, enabled.
    bool Offers(unsigned id)
    {
        if (QAction *item = MenuItem(Frame(), id))
            return item->isEnabled();
        app->OnIdle(0);
        auto *button = Frame().findChild<CToolButton *>(QStringLiteral("id%1").arg(id));
        return button && button->isVisible() && button->isEnabled();
    }
    // A click on the item of the main window's menus, or on its tool-bar
    // button when the menus of the window in front do not have it.
    void Menu(unsigned id)
    {
        if (QAction *item = MenuItem(Frame(), id)) {
            ASSERT_TRUE(item->isEnabled()) << id;
            item->trigger();
        } else {
            app->OnIdle(0);
            auto *button = Frame().findChild<CToolButton *>(QStringLiteral("id%1").arg(id));
            ASSERT_NE(button, nullptr) << id;
            ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
            button->click();
        }
        Idle();
    }
    void EventsUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // How the user reaches a way out: by a key, by the mouse (not while
    // it is held down, nor past a modal dialog), or from outside the
    // program, which reaches past everything.
    enum Reach { ByKey, ByMouse, FromOutside };
    struct Exit {
        const char *name;
        Reach reach;
        std::function<void()> go;
        // It writes the file itself (when there is anything to write).
        bool writes;
        // A signal, taken when the program next runs its loop.
        bool signal = false;
        // The command of the menus or bars it takes, when the window in
        // front must offer it.
        unsigned command = 0;
    };
    std::vector<Exit> Exits()
    {
        auto signal = [this](int number) {
            return [number] { ASSERT_EQ(::raise(number), 0); };
        };
        return {
            {"Ctrl+S", ByKey, [this] { Key(Qt::Key_S, Qt::ControlModifier); }, true},
            {"上書き保存 from the menu", ByMouse, [this] { Menu(ui::ID_FILE_SAVE); }, true, false, ui::ID_FILE_SAVE},
            {"the main window's close button", ByMouse, [this] { Frame().close(); }, true},
            {"the layout window's close button", ByMouse, [this] { view->GetParentFrame()->close(); }, true},
            {"アプリケーションの終了", ByMouse, [this] { Menu(ui::ID_APP_EXIT); }, true, false, ui::ID_APP_EXIT},
            {"SIGTERM", FromOutside, signal(SIGTERM), true, true},
            {"SIGHUP", FromOutside, signal(SIGHUP), true, true},
            {"a checkpoint answered はい", FromOutside, [this] { app->OnEndSession(true); }, true},
            {"data import", ByMouse,
             [this] {
                 openAnswer = csv;
                 onModal = [](QWidget *w) {
                     if (!dynamic_cast<CImportItemDlg *>(w))
                         return false;
                     // Added to the records there are.
                     w->findChild<QAbstractButton *>(QStringLiteral("id1377"))->click();
                     w->findChild<QAbstractButton *>(QStringLiteral("id1"))->click();
                     return true;
                 };
                 Menu(kImportDataCommand);
             },
             false, false, kImportDataCommand},
            {"printing to a PDF", ByKey, [this] { Key(Qt::Key_P, Qt::ControlModifier); }, false},
            {"the label switch", ByMouse,
             [this] {
                 Menu(kLabelSwitchCommand);
                 CLabelChangeDlg *dlg = Frame().LabelChangeDlg();
                 ASSERT_NE(dlg, nullptr);
                 const QRect label = sheetpicture::LabelRect(*doc, dlg->SheetRect(), 3);
                 QTest::mouseClick(dlg->m_picture, Qt::LeftButton, {}, label.center());
                 Idle();
             },
             false, false, kLabelSwitchCommand},
            {"opening another document", ByKey,
             [this] {
                 openAnswer = other;
                 Key(Qt::Key_O, Qt::ControlModifier);
             },
             false},
        };
    }
    // Every way out from each state that is not a modal editor's; rows
    // counts those taken. The file is read back after each.
    void TakeEveryWayOut(const std::vector<State> &states, int &rows)
    {
        const size_t kitParts = kit->GetParts().size();
        for (const State &state : states) {
            SCOPED_TRACE(state.name);
            // A modal editor's typing at a quit is the user's to keep or
            // discard: QuitPastDialogs.
            if (state.modal)
                continue;
            Reset();
            ASSERT_TRUE(state.enter()) << "the state could not be made";
            // Whether the state holds the mouse down.
            const bool held = letGo != nullptr;
            for (const Exit &exit : Exits()) {
                if (held && exit.reach == ByMouse)
                    continue;
                SCOPED_TRACE(exit.name);
                Reset();
                // The layout as a file on disk, unchanged since.
                ASSERT_TRUE(doc->DoSave(file));
                answerOk = false;
                ASSERT_TRUE(state.enter()) << "the state could not be made";
                // Not there to be taken in this state.
                if (exit.command && !Offers(exit.command))
                    continue;
                answerOk = true;
                exit.go();
                ++rows;
                exitsTakenIn[state.name].insert(exit.name);
                if (exit.signal)
                    EventsUntil([this] { return !Frame().isVisible(); });
                Idle();
                // A way out that writes nothing leaves the typing to be ended
                // and the document to be saved.
                if (!exit.writes && view && view->GetDocument() == doc && app->ActiveLayoutDocument() != nullptr) {
                    EndTyping();
                    doc->DoSave(file);
                }
                answerOk = false;
                while (QWidget *modal = QApplication::activeModalWidget()) {
                    Dismiss(modal);
                    Idle();
                }
                CVeskDoc back;
                back.m_bAutoDelete = false;
                ASSERT_TRUE(back.LoadFile(file, DOCMODE_DOCUMENT)) << "the file cannot be read back";
                if (!state.typed.empty()) {
                    EXPECT_TRUE(Holds(back, state.typed)) << "what was typed is not in the file"
                                                          << (messages.shown.empty() ? "" : ", last asked: ")
                                                          << messages.lastText().toStdString();
                } else {
                    ASSERT_FALSE(back.FrontPages.empty());
                    EXPECT_GE(back.FrontPages.front()->GetParts().size(), kitParts) << "a part held is not in the file";
                }
            }
        }
    }
};

} // namespace sweep
