// Every command the main window offers on its menus and tool bars, given as
// the user gives it in each state of editing a layout: nothing selected, one
// part of each kind selected, a text being typed (empty, and with text), a
// table whose rules are edited, the whole sheet, the back side and the data
// window in front. Whatever a command opens is answered once with OK and
// once with キャンセル. No command may end the program (the check build's
// sanitizers report any use of a part that went), and what was typed before
// a command is in the document after it.
#include "../app/TestApp.h"
#include "../support/SampleLayout.h"
#include "../support/SaneTestConfig.h"

#include "app/MainFrame.h"
#include "app/PartsDlgBar.h"
#include "app/ToolButtonBar.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "data/DataView.h"
#include "parts/LbStampParts.h"
#include "platform/Codepage.h"
#include "textengine/ArtTextParam.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/InsertServices.h"
#include "view/VeskTextView.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <map>
#include <set>

namespace {

// Commands the sweep does not give: they leave the program or reach out
// of it to something a test must not start.
const std::map<unsigned, const char *> kNotSwept = {
    {57665, "アプリケーションの終了 ends the program"},
    {33047, "宛名印刷ツール starts another program"},
    {32944, "the dealer's home page opens a web browser"},
    {32945, "the maker's home page opens a web browser"},
    {32828, "TWAIN入力 scans from a scanner"},
    {32863, "TWAIN設定 looks for scanners"},
};

// Commands that rightly take the text typed before them away.
const std::set<unsigned> kRemovesTheTyping = {
    33041, // すべて削除
};

constexpr unsigned kSheetViewCommand = 32939, kBackSideCommand = 32993, kDataWindowCommand = 32946,
                   kTableRulesCommand = 33000, kGroupCommand = 32833;
constexpr unsigned kHorizontalTextTool = 33043;

std::string Cp932(const char *utf8)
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
            // Saved into the test's folder; nothing there to open.
            name = tmp.filePath(open ? "docs/none.vpf" : "docs/swept");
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
            answered = modal;
            answeredTicks = 0;
            ++dialogs;
            dialogTitles << modal->windowTitle();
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
        answerOk = false;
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
            view->SetCurrentLabel(0);
            // The zoom a command left (sheet view and back change it) would
            // put the states' drags elsewhere on the label.
            view->SetFitMode(3);
        }
        // A dialog gone leaves no window active offscreen: the main window
        // is active again, as it is for the user.
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        Frame().MdiClient()->setActiveSubWindow(view->GetParentFrame());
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

    // Whether a text of the document reads what was typed.
    bool TypingKept(const std::string &typed)
    {
        if (!view || app->ActiveLayoutDocument() != view->GetDocument())
            return true;
        for (ui::View *v : doc->GetViews())
            if (auto *design = dynamic_cast<CVeskView *>(v))
                design->EndTextEditing();
        for (const auto *pages : {&doc->FrontPages, &doc->BackPages})
            for (const auto &page : *pages)
                for (CLbParts *p : page->GetParts())
                    if (auto *t = dynamic_cast<CLbTextParts *>(p); t && t->GetText() == typed)
                        return true;
        return false;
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
};

TEST_F(CommandSweep, EveryEnabledCommandRunsInEveryEditingState)
{
    ASSERT_NE(kit, nullptr);
    struct State {
        std::string name;
        // Makes the state from the reset label; false when it could not.
        std::function<bool()> enter;
        // What was typed and must stay, or empty.
        std::string typed;
    };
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
    states.push_back(
        {"a text being typed, with text", [this] { return StartTyping(QStringLiteral("Typed")) != nullptr; }, "Typed"});
    states.push_back({"a table in rule editing",
                      [this] {
                          for (CLbParts *p : view->CurPage->GetParts())
                              if (dynamic_cast<CLbHyouParts *>(p)) {
                                  view->CurPage->Select(p, 0);
                                  doc->UpdateAllViews(nullptr, 3, nullptr);
                                  return Run(kTableRulesCommand);
                              }
                          return false;
                      },
                      {}});
    states.push_back({"the whole sheet", [this] { return Run(kSheetViewCommand) && view->SheetView; }, {}});
    states.push_back({"the back side", [this] { return Run(kBackSideCommand) && doc->ActiveSide == 0; }, {}});
    states.push_back({"the data window in front",
                      [this] {
                          Run(kDataWindowCommand);
                          for (ui::View *v : doc->GetViews())
                              if (dynamic_cast<CDataView *>(v)) {
                                  // As a click on its window brings it in front.
                                  Frame().MdiClient()->setActiveSubWindow(v->GetParentFrame());
                                  v->setFocus();
                                  Idle();
                                  return Frame().MdiClient()->activeSubWindow() == v->GetParentFrame();
                              }
                          return false;
                      },
                      {}});

    int runs = 0;
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        Reset();
        ASSERT_TRUE(state.enter()) << "the state could not be made";
        std::vector<unsigned> enabled;
        for (unsigned id : Offered())
            if (Frame().QueryCommand(id).m_enabled)
                enabled.push_back(id);
        for (unsigned id : enabled) {
            for (bool ok : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "command " << id << (ok ? ", OK" : ", キャンセル"));
                Reset();
                ASSERT_TRUE(state.enter());
                if (!Frame().QueryCommand(id).m_enabled)
                    break;
                answerOk = ok;
                dialogs = 0;
                const size_t shownBefore = messages.shown.size();
                Run(id);
                ++runs;
                answerOk = false;
                // Whatever the command left open goes before the next one.
                while (QWidget *modal = QApplication::activeModalWidget()) {
                    Dismiss(modal);
                    Idle();
                }
                if (!state.typed.empty() && !kRemovesTheTyping.count(id)) {
                    EXPECT_TRUE(TypingKept(state.typed)) << "what was typed is gone";
                }
                // A command that asked nothing needs no second answer.
                if (dialogs == 0 && messages.shown.size() == shownBefore)
                    break;
            }
        }
    }
    EXPECT_GT(runs, 100);
}

} // namespace
