/*
 * Joins a text part's editing to the design view while its text is typed in a pane laid over that
 * view. Keys, input-method commits, menu commands and imported files go to the part or the base
 * pane, which answer with a result code. Code 1 means success; failures become message boxes
 * through ReportTextError. Commands and imports that change the text go through AfterChange, while
 * typing marks the document itself, and both finish by scrolling the view to the caret. The pane
 * and the view point at each other, so the constructor and CreateEditWindow make links that the
 * destructor must undo.
 */
#include "view/VeskTextView.h"
#include "view/ViewCommandIds.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/InputMethod.h"
#include "platform/Messages.h"
#include "platform/MulDiv.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "textparts/LbTextParts.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QFileInfo>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr unsigned ID_IMPORT_TEXT = 32827;

// Result codes ImportTextFile raises itself, numbered to fit the cases of MessageForCode. A new
// code needs a case there, or it gets the default message.
constexpr int kCodeBinaryFile = 200;
constexpr int kCodeNoMemory = 103;
constexpr int kCodeReadFailed = 104;

} // namespace

CVeskTextView::CVeskTextView(CVeskView *view) : CTextEditPane(view), m_pView(view)
{
    if (m_pView)
        m_pView->TextPane = this;
    RegisterCommands();
    RegisterStyleCommands();
    // The input method hears of the pane again once the focus has settled
    // after a window came back.
    inputmethod::retellWhenFocusSettles(this);
}

CVeskTextView::~CVeskTextView()
{
    // Each link is cleared only if it still leads here, so a pane that has since taken this one's
    // place keeps its own. Once TextPane is null, InvalidateViewUnder does nothing for the rest of
    // the teardown.
    if (m_pView && m_pView->focusProxy() == this)
        m_pView->setFocusProxy(nullptr);
    if (m_pView && m_pView->TextPane == this)
        m_pView->TextPane = nullptr;
    if (CLbTextParts *part = Part())
        part->EndEdit();
}

bool CVeskTextView::CreateEditWindow(CLbTextParts *part, CLbEventDefine *host, const IntRect &rect)
{
    // When the base fails, neither the focus proxy nor BeginEdit is touched, so the view keeps its
    // own focus.
    if (!CTextEditPane::CreateEditWindow(part, host, rect))
        return false;
    // While the text is typed the pane stands for the view wherever the
    // focus comes back to it (a dialog closed, the window activated again,
    // the window's own focus restored): Qt gives the focus to the pane in
    // one change, and the input method hears of the pane last. Handed on
    // from inside the view's own focus change, it heard of the view last
    // and took no more keys.
    if (m_pView)
        m_pView->setFocusProxy(this);
    part->BeginEdit(this);
    return true;
}

void CVeskTextView::MoveEditWindow(const IntRect &rect)
{
    // The view shows what lay under the pane as it was drawn before: where
    // a shrinking or moving pane leaves, the view draws again.
    const bool shown = isVisible();
    // Taken before the base call, which changes the geometry. A pane that was hidden or did not
    // move causes no redraw of the view.
    const QRect before = geometry();
    CTextEditPane::MoveEditWindow(rect);
    if (shown && before != geometry())
        InvalidateViewUnder(before);
}

void CVeskTextView::InvalidateEditWindow()
{
    CTextEditPane::InvalidateEditWindow();
    CLbTextParts *part = Part();
    const TEXTBUFF *b = part ? part->Buff() : nullptr;
    if (!b || !m_pView || !isVisible())
        return;
    // Half the largest character around the pane, on every side: vertical
    // lines reach past it sideways.
    double em = part->StyleSizeInUnits(part->m_insertStyle);
    // The search starts from the insert style, so the size set for the next typed character counts
    // even if no stored style has it.
    for (int i = 0; i < b->nStyles; ++i)
        em = std::max(em, part->StyleSizeInUnits(b->styles[size_t(i)]));
    CSizeD reach{em / 2, em / 2};
    m_pView->Host.LPtoDPSize(reach);
    // The size may come back negative where an axis runs the other way, hence abs. A reach of 15.2
    // pixels becomes 16 by rounding up, and 17 with the spare pixel.
    const int m = int(std::ceil(std::abs(reach.cx))) + 1;
    InvalidateViewUnder(geometry().adjusted(-m, -m, m, m));
}

void CVeskTextView::InvalidateViewUnder(const QRect &area)
{
    // A pane the view no longer holds as its own must not make it redraw.
    if (!m_pView || m_pView->TextPane != this)
        return;
    // One pixel more each way: the frame's dotted edge lies on the pane's.
    const IntRect r{area.left() - 1, area.top() - 1, area.right() + 2, area.bottom() + 2};
    // QRect::right() is the last pixel inside, so the 2 added above is one to get past the edge
    // and one for the frame. A pane 100 wide at left 10 has right() 109 and gives 9 to 111.
    m_pView->InvalidateRect(&r, true);
}

uint32_t CVeskTextView::MessageForCode(int code)
{
    // Code 0 has no case and gets the default message, so a caller for whom 0 means nothing was
    // done must catch it first, as run in RegisterCommands does.
    switch (code) {
    case 1: return 0;
    case 100: return 42096;
    case 101: return 42091;
    case 102: return 42094;
    case 103: return 42095;
    case 104: return 42093;
    case 200: return 42092;
    default: return 42097;
    }
}

bool CVeskTextView::ReportTextError(int code)
{
    const uint32_t id = MessageForCode(code);
    if (id == 0)
        return true;
    // The one message that is a question: Yes returns true, and ImportTextFile then goes on with
    // the filtered bytes.
    if (code == kCodeBinaryFile)
        return messageBox(strings::text(id), MB_YESNO | MB_ICONQUESTION, this) == IDYES;
    messageBox(strings::text(id), MB_OK | MB_ICONEXCLAMATION, this);
    return true;
}

std::string CVeskTextView::FilterTextFileBytes(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Each input byte yields at most one output byte, so the result never outgrows the input. A
    // lead byte at the very end has no partner: it is dropped, and the step of two ends the loop.
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t c = uint8_t(bytes[i]);
        if (codepage::isLeadByte(c)) {
            // Both bytes go when the second is no trail byte: the scan
            // always steps over a pair.
            if (i + 1 < bytes.size() && codepage::isTrailByte(uint8_t(bytes[i + 1]))) {
                out += char(c);
                out += bytes[i + 1];
            }
            i += 2;
            continue;
        }
        if (c == '\t')
            out += ' ';
        else if (c == '\n' || codepage::isPrintableSingle(c))
            out += char(c);
        ++i;
    }
    return out;
}

bool CVeskTextView::LooksLikeText(size_t kept, size_t read)
{
    // The first test keeps the division from a zero count. 800 bytes kept of 1000 give 80 and
    // pass; 790 give 79 and do not.
    return read > 0 && MulDiv(int(kept), 100, int(read)) >= 80;
}

int CVeskTextView::TextBytes() const
{
    CLbTextParts *part = Part();
    // Without a part the count is 0, which also greys the commands that need some text.
    return part && part->Buff() ? part->Buff()->nBytes : 0;
}

bool CVeskTextView::ImportTextFile(const QString &path)
{
    CLbTextParts *part = Part();
    if (!part || !part->Buff())
        return false;
    // Only as much of the file is read as the buffer has free: with 5000 bytes in the text, at
    // most 3192. A longer file is cut there, and a double-byte character split by the cut loses
    // its first half in the filter.
    const int room = kBufferBytes - TextBytes();
    std::string bytes;
    QFile file(path);
    if (room > 0 && OpenForReading(file)) {
        AppServices::Get().BeginWaitCursor();
        try {
            const QByteArray read = file.read(std::min<qint64>(file.size(), room));
            bytes.assign(read.constData(), size_t(read.size()));
        } catch (const std::bad_alloc &) {
            // The wait cursor has to end on this path too, and before the message box opens.
            AppServices::Get().EndWaitCursor();
            ReportTextError(kCodeNoMemory);
            return false;
        }
        AppServices::Get().EndWaitCursor();
    }
    // No room left, a file that will not open, a failed read and an empty file all arrive here and
    // share one message.
    if (bytes.empty()) {
        ReportTextError(kCodeReadFailed);
        return false;
    }
    const std::string kept = FilterTextFileBytes(bytes);
    if (!LooksLikeText(kept.size(), bytes.size()) && !ReportTextError(kCodeBinaryFile))
        return false;
    // The user may accept a file of which the filter left nothing; the text and the document's
    // modified state then stay as they were.
    if (kept.empty())
        return false;
    const int result =
        part->InsertTextAtCaret(this, reinterpret_cast<const uint8_t *>(kept.data()), int(kept.size()));
    if (result != 1) {
        ReportTextError(result);
        return false;
    }
    AfterChange();
    return true;
}

void CVeskTextView::OnImportTextFile()
{
    Profile &profile = Profile::app();
    QString folder = QString::fromStdString(profile.GetProfileString("Inport", "TextFileDirectory", ""));
    if (folder.isEmpty())
        folder = ViewServices::Get().UserFolder(false);
    const QString path = ViewServices::Get().AskFileName(
        false, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙの読み込み"), QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ (*.TXT *.txt);;全てのﾌｧｲﾙ (*)"),
        folder);
    if (path.isEmpty())
        return;
    // Stored as soon as a file is chosen, so the folder is remembered even if the import fails.
    // Section and key must match those read above.
    profile.WriteProfileString("Inport", "TextFileDirectory", QFileInfo(path).absolutePath().toStdString());
    ImportTextFile(path);
}

void CVeskTextView::AfterChange()
{
    // The order matters: the area around the pane's present place is marked before the pane is
    // repositioned, and the caret is updated before KeepCaretVisible reads it.
    InvalidateEditWindow();
    if (CLbTextParts *part = Part()) {
        part->RepositionEditWindow();
        part->UpdateCaret(this);
    }
    if (m_pView)
        m_pView->Host.SetModified();
    KeepCaretVisible();
}

void CVeskTextView::RegisterCommands()
{
    using ui::CmdUI;
    // The part is looked up at every call, because the constructor registers these handlers before
    // CreateEditWindow has been given a part.
    auto part = [this] { return Part(); };
    // Sorts a result code: 1 refreshes everything, 0 passes silently as nothing done, and others
    // are reported.
    auto run = [this](int result) {
        if (result == 1)
            AfterChange();
        else if (result != 0)
            ReportTextError(result);
    };
    OnCommand(ID_EDIT_DELETE, [this, part, run](unsigned) {
        if (part())
            run(part()->OnEditDelete(this));
    });
    CmdTarget::OnUpdate(ID_EDIT_DELETE, [this](CmdUI &ui) { ui.Enable(TextBytes() > 0); });
    OnCommand(ID_SELECT_ALL, [this, part](unsigned) {
        if (part())
            part()->OnSelectAll(this);
    });
    CmdTarget::OnUpdate(ID_SELECT_ALL, [this](CmdUI &ui) { ui.Enable(TextBytes() > 0); });
    OnCommand(ID_SELECT_NONE, [this, part](unsigned) {
        // Dropping the selection leaves the text alone, so the pane is only redrawn and the
        // document is not marked as modified.
        if (part() && part()->m_bSelection) {
            part()->ClearSelection(this);
            InvalidateEditWindow();
        }
    });
    auto selected = [part] { return part() && part()->m_bSelection; };
    CmdTarget::OnUpdate(ID_SELECT_NONE, [selected](CmdUI &ui) { ui.Enable(selected()); });
    OnCommand(ID_EDIT_COPY, [part](unsigned) {
        if (part())
            part()->CopySelectionToClipboard();
    });
    CmdTarget::OnUpdate(ID_EDIT_COPY, [selected](CmdUI &ui) { ui.Enable(selected()); });
    OnCommand(ID_EDIT_CUT, [this, part, run](unsigned) {
        if (!part() || !part()->m_bSelection)
            return;
        // The copy must come first, as the cut takes away the very characters it reads.
        part()->CopySelectionToClipboard();
        run(part()->CutSelection(this));
    });
    CmdTarget::OnUpdate(ID_EDIT_CUT, [selected](CmdUI &ui) { ui.Enable(selected()); });
    OnCommand(ID_EDIT_PASTE, [this, part, run](unsigned) {
        if (part())
            run(PasteClipboardText());
    });
    CmdTarget::OnUpdate(ID_EDIT_PASTE, [](CmdUI &ui) {
        const QMimeData *data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
        ui.Enable(data && data->hasText());
    });
    OnCommand(ID_IMPORT_TEXT, [this](unsigned) { OnImportTextFile(); });
    // Part() is tested separately because a missing part counts 0 bytes, which would pass the
    // limit. At 4915 bytes the command is still enabled and 3277 bytes are free; at 4916 it is
    // greyed.
    CmdTarget::OnUpdate(ID_IMPORT_TEXT, [this](CmdUI &ui) { ui.Enable(Part() && TextBytes() <= kImportLimit); });

    // Alignment and writing direction of the whole text.
    auto layout = [this, part](int kind, int value) {
        CLbTextParts *p = part();
        if (!p)
            return;
        // Starting at 1 keeps a refusal that sets no code silent: false with result still 1 means
        // nothing changed and nothing to report.
        int result = 1;
        if (p->SetTextAttribute(AppServices::Get().GetTextMetrics(), kind, value, nullptr, result))
            AfterChange();
        else if (result != 1)
            ReportTextError(result);
    };
    const std::pair<unsigned, int> aligns[] = {
        {ID_ALIGN_LEFT, 0}, {ID_ALIGN_CENTRE, 1}, {ID_ALIGN_RIGHT, 2}, {ID_ALIGN_JUSTIFY, 3}};
    for (const auto &[id, value] : aligns) {
        // A lambda cannot capture a structured binding before C++20, so the value is copied to a
        // plain variable, and each handler keeps its own copy.
        const int v = value;
        OnCommand(id, [layout, v](unsigned) { layout(CLbTextParts::KIND_ALIGN, v); });
        CmdTarget::OnUpdate(id, [part, v](CmdUI &ui) {
            ui.Enable();
            ui.SetCheck(part() && part()->m_layout.Align() == v ? 1 : 0);
        });
    }
    OnCommand(ID_VERTICAL, [layout](unsigned) { layout(CLbTextParts::KIND_VERTICAL, 1); });
    OnCommand(ID_HORIZONTAL, [layout](unsigned) { layout(CLbTextParts::KIND_VERTICAL, 0); });
    CmdTarget::OnUpdate(ID_VERTICAL, [part](CmdUI &ui) {
        ui.Enable();
        ui.SetCheck(part() && part()->m_layout.IsVertical() ? 1 : 0);
    });
    CmdTarget::OnUpdate(ID_HORIZONTAL, [part](CmdUI &ui) {
        ui.Enable();
        // Not simply the opposite of the vertical check: without a part neither direction is
        // checked.
        ui.SetCheck(part() && !part()->m_layout.IsVertical() ? 1 : 0);
    });
}

void CVeskTextView::KeepCaretVisible()
{
    if (!m_pView || !CaretShown())
        return;
    const IntRect client = m_pView->GetClientRect();
    const QPoint at = pos();
    // The caret is given in the pane's coordinates; adding the pane's position turns it into the
    // view's, where the client area is measured.
    const IntRect caret{Caret().left + at.x(), Caret().top + at.y(), Caret().right + at.x(), Caret().bottom + at.y()};
    const IntRect inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    // The distance to scroll on each axis. With a client 800 wide, inside ends at 799, so a caret
    // whose right edge is at 820 gives dx 21.
    int dx = 0, dy = 0;
    if (caret.left < inside.left)
        dx = caret.left - inside.left;
    else if (caret.right > inside.right)
        dx = caret.right - inside.right;
    if (caret.top < inside.top)
        dy = caret.top - inside.top;
    else if (caret.bottom > inside.bottom)
        dy = caret.bottom - inside.bottom;
    if (dx == 0 && dy == 0) {
        m_pView->SetScrollTimer(false);
        return;
    }
    const IntPoint before = m_pView->GetScrollPosition();
    m_pView->ScrollToPosition({before.x + dx, before.y + dy});
    // Read back because the view may not have moved as asked; the in-place window is repositioned
    // only after a real scroll.
    const IntPoint after = m_pView->GetScrollPosition();
    if (after.x != before.x || after.y != before.y)
        m_pView->RepositionInPlaceWindow();
}

void CVeskTextView::keyPressEvent(QKeyEvent *event)
{
    if (m_pView && CVeskView::AsksForContextMenu(event)) {
        // As in the Windows context menu message, (-1, -1) stands for a menu asked for without a
        // mouse position.
        m_pView->OnContextMenu(QPoint(-1, -1));
        return;
    }
    // Ctrl+End ends editing; the pane goes with it, so not from inside its
    // own key handler.
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
        if (CVeskView *view = m_pView)
            QMetaObject::invokeMethod(view, [view] { view->EndTextEditing(); }, Qt::QueuedConnection);
        return;
    }
    // Esc first drops a selection of the text; without one it is the
    // view's Esc, which ends the editing. A click leaves an empty selection
    // at the caret, which is none to drop.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !(Part() && Part()->HasSelectedText())) {
        if (CVeskView *view = m_pView)
            QMetaObject::invokeMethod(view, [view] { view->OnEscape(); }, Qt::QueuedConnection);
        return;
    }
    const int before = TextBytes();
    CTextEditPane::keyPressEvent(event);
    // The base handler returns nothing, so its outcome is fetched from LastResult(). A failed key
    // is reported and does not mark the document.
    if (LastResult() != 1)
        ReportTextError(LastResult());
    else if (TextBytes() != before && m_pView)
        m_pView->Host.SetModified();
    KeepCaretVisible();
}

void CVeskTextView::inputMethodEvent(QInputMethodEvent *event)
{
    const int before = TextBytes();
    // Committed text can fail like a typed key, so the result is handled the same way as in
    // keyPressEvent.
    CTextEditPane::inputMethodEvent(event);
    if (LastResult() != 1)
        ReportTextError(LastResult());
    else if (TextBytes() != before && m_pView)
        m_pView->Host.SetModified();
    KeepCaretVisible();
}

void CVeskTextView::mouseMoveEvent(QMouseEvent *event)
{
    CTextEditPane::mouseMoveEvent(event);
    // Only a drag that selects may scroll the view; mere movement over the pane must not pull it
    // back to the caret.
    if (Part() && Part()->m_bMouseSelecting)
        KeepCaretVisible();
}
