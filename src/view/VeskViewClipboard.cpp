// The design view's commands on the current label's parts as wholes: delete,
// cut, copy, paste, select all and select none. Parts travel through the
// system clipboard as a block of their own format, with a picture of them and
// their text beside it for other programs.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "parts/AppServices.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbWmfParts.h"
#include "image/WMF.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "textparts/LbTextParts.h"
#include "document/PartsArchive.h"
#include "view/VeskTextView.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDataStream>
#include <QRandomGenerator>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <optional>

namespace {
constexpr unsigned ID_PASTE_SPECIAL = 57639;
constexpr unsigned ID_ESCAPE = 32768;

constexpr uint32_t IDS_CLIPBOARD_OPEN_FAILED = 42042;
constexpr uint32_t IDS_CLIPBOARD_SET_FAILED = 42043;

// Beside the parts: the columns their merge frames were moved off by column
// commands (MergeColumnMove), so that a frame cut and pasted still goes
// back to its column when the data window takes the command back. The
// column names mean something only in this run: the record names the run
// and the parts block it belongs to.
const QString kFrameMovesType = QStringLiteral("application/x-vesk-frame-moves");
constexpr quint32 kMaxFrameMoves = 1u << 16;

quint64 RunToken()
{
    static const quint64 token = QRandomGenerator::global()->generate64();
    return token;
}

template <typename Parts, typename F> void ForEachFrameMoves(const Parts &parts, F &&f)
{
    for (CLbParts *p : parts) {
        if (auto *group = dynamic_cast<CLbGroupParts *>(p))
            ForEachFrameMoves(group->GetChildren(), f);
        else if (auto *frame = dynamic_cast<CLbFrameParts *>(p))
            f(frame->m_columnMoves);
        else if (auto *qr = dynamic_cast<CLbFrameQRcodeParts *>(p))
            f(qr->m_columnMoves);
    }
}

QByteArray FrameMovesOf(const std::vector<CLbParts *> &parts, const QByteArray &block)
{
    std::vector<const MergeColumnMoves *> all;
    bool any = false;
    ForEachFrameMoves(parts, [&](const MergeColumnMoves &moves) {
        all.push_back(&moves);
        any = any || !moves.empty();
    });
    if (!any)
        return {};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << RunToken() << QCryptographicHash::hash(block, QCryptographicHash::Sha1) << quint32(all.size());
    for (const MergeColumnMoves *moves : all) {
        out << quint32(moves->size());
        for (const MergeColumnMove &m : *moves)
            out << qint32(m.slot) << quint32(m.lost) << quint32(m.landed);
    }
    return bytes;
}

// Gives the frames read from block the moves the copy recorded, when the
// record belongs to this run and this block.
void PutFrameMoves(const std::list<CLbParts *> &parts, const QByteArray &block, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    QDataStream in(bytes);
    quint64 token = 0;
    QByteArray hash;
    quint32 frames = 0;
    in >> token >> hash >> frames;
    if (in.status() != QDataStream::Ok || token != RunToken() ||
        hash != QCryptographicHash::hash(block, QCryptographicHash::Sha1) || frames > kMaxFrameMoves)
        return;
    std::vector<MergeColumnMoves> read(frames);
    for (MergeColumnMoves &moves : read) {
        quint32 n = 0;
        in >> n;
        if (in.status() != QDataStream::Ok || n > kMaxFrameMoves)
            return;
        for (quint32 i = 0; i < n; ++i) {
            qint32 slot = 0;
            quint32 lost = 0, landed = 0;
            in >> slot >> lost >> landed;
            moves.push_back({slot, lost, landed});
        }
        if (in.status() != QDataStream::Ok)
            return;
    }
    std::vector<MergeColumnMoves *> targets;
    ForEachFrameMoves(parts, [&targets](MergeColumnMoves &moves) { targets.push_back(&moves); });
    if (targets.size() != read.size())
        return;
    for (size_t i = 0; i < targets.size(); ++i)
        *targets[i] = std::move(read[i]);
}

QClipboard *Clipboard()
{
    return QGuiApplication::clipboard();
}

// The picture with the mask of its picture as alpha: other programs, and a
// paste as a bitmap, get the clear pixels clear.
QImage WithMaskAsAlpha(QImage picture, const CDIB &dib)
{
    const DIBMASK &mask = dib.GetMask();
    if (picture.isNull() || mask.IsEmpty())
        return picture;
    const QImage alpha = CVeskView::PackedDibToImage(mask.hBits);
    if (alpha.size() != picture.size())
        return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    picture.setAlphaChannel(alpha.convertToFormat(QImage::Format_Grayscale8));
    return picture;
}

} // namespace

bool CVeskView::OnCmdMsg(unsigned id, ui::CmdUI *ui)
{
    std::optional<CommandScope> running;
    if (!ui) {
        // Esc ends a gesture itself, in its own way; a command that refuses
        // to run while the gesture holds its parts (undo, redo) leaves it.
        if (id != ID_ESCAPE && ToolGestureOrLabelDrag()) {
            ui::CmdUI state(id);
            if (!OnCmdMsg(id, &state) || !state.m_enableSet || state.m_enabled)
                EndGestureForCommand();
        }
        running.emplace(*this);
    }
    if (TextPane && TextPane->OnCmdMsg(id, ui))
        return true;
    return ui::ScrollView::OnCmdMsg(id, ui);
}

CVeskView::CommandScope::CommandScope(CVeskView &view) : m_view(&view)
{
    view.Host.EnterCommand();
}

CVeskView::CommandScope::~CommandScope()
{
    if (m_view)
        m_view->Host.LeaveCommand();
}

std::vector<CLbParts *> CVeskView::SelectedPartsFrontToBack() const
{
    std::vector<CLbParts *> out;
    if (!CurPage)
        return out;
    for (CLbParts *p : CurPage->GetParts())
        if (CurPage->IsSelected(p))
            out.push_back(p);
    return out;
}

bool CVeskView::SelectionLocked() const
{
    if (!CurPage)
        return false;
    for (CLbParts *p : CurPage->GetSelection())
        if (p->IsLocked(0))
            return true;
    return false;
}

bool CVeskView::CanEditSelection() const
{
    return !SheetView && CurPage && !CurPage->GetSelection().empty() && !CurPage->m_pInPlaceEditPart &&
           !SelectionLocked();
}

void CVeskView::RegisterClipboardCommands()
{
    using ui::CmdUI;
    OnCommand(ID_EDIT_DELETE, [this](unsigned) { OnEditDelete(); });
    CmdTarget::OnUpdate(ID_EDIT_DELETE, [this](CmdUI &ui) {
        bool on = CurPage && !CurPage->m_pInPlaceEditPart && !SelectionLocked();
        if (on)
            on = SheetView ? (!CurPage->GetParts().empty() || CurPage->GetBackground())
                           : !CurPage->GetSelection().empty();
        ui.Enable(on);
    });
    OnCommand(ID_EDIT_COPY, [this](unsigned) { CopySelection(); });
    OnCommand(ID_EDIT_CUT, [this](unsigned) { OnEditCut(); });
    CmdTarget::OnUpdate(ID_EDIT_COPY, [this](CmdUI &ui) { ui.Enable(CanEditSelection()); });
    CmdTarget::OnUpdate(ID_EDIT_CUT, [this](CmdUI &ui) { ui.Enable(CanEditSelection()); });
    OnCommand(ID_EDIT_PASTE, [this](unsigned) { OnEditPaste(); });
    CmdTarget::OnUpdate(ID_EDIT_PASTE, [this](CmdUI &ui) {
        const QMimeData *data = Clipboard() ? Clipboard()->mimeData() : nullptr;
        ui.Enable(CurPage && !CurPage->m_pInPlaceEditPart && !SelectionLocked() && data &&
                  data->hasFormat(PartsArchive::kMimeType));
    });
    OnCommand(ID_PASTE_SPECIAL, [this](unsigned) { OnPasteSpecial(); });
    CmdTarget::OnUpdate(ID_PASTE_SPECIAL, [this](CmdUI &ui) {
        const QMimeData *data = Clipboard() ? Clipboard()->mimeData() : nullptr;
        bool enhanced = false;
        ui.Enable(CurPage && !CurPage->m_pInPlaceEditPart && !SelectionLocked() && data &&
                  (data->hasImage() || !ClipboardMetafile(*data, enhanced).isEmpty()));
    });
    OnCommand(ID_SELECT_ALL, [this](unsigned) { OnSelectAll(); });
    CmdTarget::OnUpdate(ID_SELECT_ALL, [this](CmdUI &ui) {
        ui.Enable(!SheetView && CurPage && !CurPage->GetParts().empty() &&
                  CurPage->GetSelection().size() < CurPage->GetParts().size());
    });
    OnCommand(ID_SELECT_NONE, [this](unsigned) { OnSelectNone(); });
    CmdTarget::OnUpdate(ID_SELECT_NONE, [this](CmdUI &ui) {
        ui.Enable(!SheetView && CurPage && !CurPage->GetSelection().empty());
    });
    RegisterPartsFileCommands();
    constexpr unsigned ID_SAVE_IMAGE = 32814;
    OnCommand(ID_SAVE_IMAGE, [this](unsigned) { OnSaveImage(); });
    CmdTarget::OnUpdate(ID_SAVE_IMAGE, [this](CmdUI &ui) { ui.Enable(CurPage != nullptr); });
}

void CVeskView::RecheckPointEditMode()
{
    // Point editing works on one part that allows it.
    if (PointEditMode && CurPage) {
        const auto &sel = CurPage->GetSelection();
        if (!(sel.size() == 1 && sel.front()->CanFineSelect()))
            PointEditMode = 0;
    }
}

void CVeskView::AfterPartsChanged()
{
    ui::View::InvalidateRect(nullptr, true);
    if (CVeskDoc *doc = GetDocument())
        doc->UpdateAllViews(this, 3, nullptr);
}

void CVeskView::OnEditDelete()
{
    if (!CurPage)
        return;
    if (SheetView) {
        if (messageBox(QStringLiteral("ﾗﾍﾞﾙを削除します。よろしいですか？"), MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return;
        // One undo brings the label back, as after すべて削除.
        if (CurPage->GetParts().empty() && !CurPage->GetBackground())
            return;
        Host.PushLabelsUndo({CurPage});
        CurPage->RemoveAll();
        Host.SetModified();
        ui::View::InvalidateRect(nullptr, true);
    } else {
        if (CurPage->GetSelection().empty())
            return;
        Host.PushUndo();
        const std::vector<CLbParts *> selection(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
        bool any = false;
        for (CLbParts *p : selection) {
            if (p->IsLocked(0))
                continue;
            Host.DrawHandles(nullptr, p, 0, 1);
            p->Invalidate(&Host, 1);
            AppServices::Get().RemovePart(p, false);
            CurPage->RemovePart(p, true);
            any = true;
        }
        if (any) {
            Host.SetModified();
            RecheckPointEditMode();
        }
        if (CVeskDoc *doc = GetDocument())
            doc->UpdateAllViews(this, 3, nullptr);
    }
    AppServices::Get().PurgeEmptyItems();
}

bool CVeskView::CopySelection()
{
    const std::vector<CLbParts *> parts = SelectedPartsFrontToBack();
    if (parts.empty())
        return false;
    // Everything the clipboard gets is made first and handed over in one
    // step: a copy that fails on the way leaves the clipboard as it was.
    auto data = std::make_unique<QMimeData>();
    try {
        const QByteArray block = PartsArchive::WriteClipboardBlock(parts);
        data->setData(PartsArchive::kMimeType, block);
        if (const QByteArray moves = FrameMovesOf(parts, block); !moves.isEmpty())
            data->setData(kFrameMovesType, moves);
        QImage picture;
        if (parts.size() == 1)
            if (auto *image = dynamic_cast<CLbImageParts *>(parts.front()); image && image->GetImageDib())
                picture = WithMaskAsAlpha(PackedDibToImage(image->GetImageDib()->GetBits()), *image->GetImageDib());
        if (picture.isNull()) {
            std::vector<CLbParts *> list = parts;
            const IntRect box = PartsArchive::BoundsOf(parts);
            const int w = std::max(1, box.Width()), h = std::max(1, box.Height());
            // A picture of the parts at 0.1 mm a pixel up to a size other
            // programs take easily.
            const int side = std::clamp(std::max(w, h), 32, 1024);
            const IntSize size = w < h ? IntSize{std::max(1, int(int64_t(w) * side / h)), side}
                                       : IntSize{side, std::max(1, int(int64_t(h) * side / w))};
            picture = PackedDibToImage(RenderToDib(&list, size.cx, size.cy, w, h, box));
        }
        if (!picture.isNull())
            data->setImageData(picture);
        QString text;
        for (CLbParts *p : parts)
            if (auto *t = dynamic_cast<CLbTextParts *>(p)) {
                const QString s = codepage::toUnicode(t->GetText());
                if (!s.isEmpty())
                    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + s;
            }
        if (!text.isEmpty())
            data->setText(text);
    } catch (const std::exception &) {
        messageBox(strings::text(IDS_CLIPBOARD_SET_FAILED), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    QClipboard *clip = Clipboard();
    if (!clip) {
        messageBox(strings::text(IDS_CLIPBOARD_OPEN_FAILED), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    clip->setMimeData(data.release());
    PasteAtPoint = 0;
    PasteOffset = CPointD(30.0, -30.0);
    return true;
}

void CVeskView::OnEditCut()
{
    if (!CurPage || CurPage->GetSelection().empty())
        return;
    if (CopySelection())
        OnEditDelete();
}

bool CVeskView::PasteParts(const QByteArray &block, const QByteArray &moves)
{
    CVeskDoc *doc = GetDocument();
    if (!CurPage || !doc)
        return false;
    // The whole block is read before the label changes: a damaged or
    // foreign block leaves the label and the undo history as they were.
    PartsArchive::PartList list;
    try {
        list = PartsArchive::ReadClipboardBlock(block, doc);
    } catch (const ArchiveException &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (list.parts.empty())
        return false;
    PutFrameMoves(list.parts, block, moves);
    // The block may come from another running copy, whose parts may name
    // faces this computer lacks.
    CVeskDoc::FixMissingFonts({list.parts.begin(), list.parts.end()});
    Host.PushUndo();
    for (CLbParts *p : CurPage->GetSelection())
        Host.DrawHandles(nullptr, p, 0, 1);
    CurPage->Deselect(nullptr);
    AppServices::Get().RefreshBlockEffectDlg();
    // The block lists the parts front-most first: they go in front of the
    // label's parts in that order, all at once.
    std::list<CLbParts *> parts = list.Take();
    CurPage->AddNewParts(parts, true);
    for (CLbParts *p : CurPage->GetSelection())
        AppServices::Get().AddPartToObjectList(p);
    RecheckPointEditMode();
    if (!SheetView && !CurPage->GetSelection().empty()) {
        CPointD offset = PasteOffset;
        if (PasteAtPoint) {
            CRectD bounds;
            CurPage->GetSelectionBounds(bounds);
            const CPointD centre = bounds.CenterPoint();
            offset = CPointD(PasteOffset.x - centre.x, PasteOffset.y - centre.y);
        } else {
            PasteOffset = CPointD(PasteOffset.x + 30.0, PasteOffset.y - 30.0);
        }
        for (CLbParts *p : CurPage->GetSelection())
            p->Move(offset.x, offset.y);
    }
    Host.SetModified();
    AfterPartsChanged();
    return true;
}

void CVeskView::OnEditPaste()
{
    QClipboard *clip = Clipboard();
    const QMimeData *data = clip ? clip->mimeData() : nullptr;
    if (!CurPage || !data || !data->hasFormat(PartsArchive::kMimeType))
        return;
    PasteParts(data->data(PartsArchive::kMimeType), data->data(kFrameMovesType));
}

QByteArray CVeskView::ClipboardMetafile(const QMimeData &data, bool &enhanced)
{
    // Other programs name the forms differently on X11 and Wayland.
    for (const char *type : {"image/emf", "image/x-emf"})
        if (data.hasFormat(QLatin1String(type))) {
            enhanced = true;
            return data.data(QLatin1String(type));
        }
    for (const char *type : {"image/wmf", "image/x-wmf", "windows/x-wmf"})
        if (data.hasFormat(QLatin1String(type))) {
            enhanced = false;
            return data.data(QLatin1String(type));
        }
    enhanced = false;
    return {};
}

void CVeskView::OnPasteSpecial()
{
    QClipboard *clip = Clipboard();
    const QMimeData *data = clip ? clip->mimeData() : nullptr;
    if (!CurPage || !data)
        return;
    bool enhanced = false;
    const bool parts = data->hasFormat(PartsArchive::kMimeType);
    const bool bitmap = data->hasImage();
    const bool picture = !ClipboardMetafile(*data, enhanced).isEmpty();
    CPasteModeDialog dlg(bitmap, picture, this);
    // Embedded objects of other programs do not come in here: without the
    // program's own parts the dialog starts on a form the clipboard has.
    dlg.m_nMode = parts || !(bitmap || picture) ? kPasteParts : bitmap ? kPasteBitmap : kPastePicture;
    const int result = runPasteMode ? (dlg.OnInitDialog(), runPasteMode(dlg)) : dlg.DoModal();
    if (result != 1)
        return;
    if (dlg.m_nMode == kPasteParts)
        OnEditPaste();
    else
        PastePicture(dlg.m_nMode);
}

bool CVeskView::PastePicture(int form)
{
    QClipboard *clip = Clipboard();
    const QMimeData *data = clip ? clip->mimeData() : nullptr;
    if (!CurPage || !data)
        return false;
    // The clipboard's picture is read whole before the label changes: one
    // that cannot be read leaves the selection as it was.
    std::unique_ptr<CLbParts> part;
    if (form == kPasteBitmap) {
        if (!data->hasImage())
            return false;
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        auto image = std::make_unique<CLbImageParts>();
        if (!image->SetPicture(picture))
            return false;
        part = std::move(image);
    } else if (form == kPastePicture) {
        bool enhanced = false;
        const QByteArray bytes = ClipboardMetafile(*data, enhanced);
        if (bytes.isEmpty() || uint64_t(bytes.size()) > CWMF::kMaxBytes)
            return false;
        auto wmf = std::make_unique<CLbWmfParts>(CRectD(0, 0, 10, 10));
        const std::span<const uint8_t> span(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                            size_t(bytes.size()));
        const bool read = enhanced ? wmf->SetEnhMetafile(span)
                                   : wmf->EnsureMetafile().LoadWindowsBytes(span) == CWMF::kOk;
        if (!read)
            return false;
        part = std::move(wmf);
    } else {
        return false;
    }
    for (CLbParts *p : CurPage->GetSelection())
        Host.DrawHandles(nullptr, p, 0, 1);
    CurPage->Deselect(nullptr);
    AppServices::Get().RefreshBlockEffectDlg();
    // The picture follows the mouse until a click places it, no larger
    // than the label (the paper in sheet view).
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const CPointD point = ToLayout(CPointD(cursor.x(), cursor.y()));
    CVeskDoc *doc = GetDocument();
    const CPointD limit = SheetView && doc ? doc->GetSheetSize() : ShownSize();
    const CSizeD fit{limit.x, limit.y};
    ToolSet.SetTool(CurPage, CLbToolSet::Point, part.release(), &point, &fit);
    return true;
}

void CVeskView::OnSelectAll()
{
    if (SheetView || !CurPage)
        return;
    for (CLbParts *p : CurPage->GetSelection())
        Host.DrawHandles(nullptr, p, 0, 1);
    const std::vector<CLbParts *> parts(CurPage->GetParts().begin(), CurPage->GetParts().end());
    for (CLbParts *p : parts)
        if (CurPage->Select(p, 0))
            AppServices::Get().AddPartToObjectList(p);
    RecheckPointEditMode();
    RedrawHandles();
    AppServices::Get().SyncObjectListSelection(CurPage);
}

void CVeskView::OnSelectNone()
{
    if (SheetView || !CurPage)
        return;
    const std::vector<CLbParts *> selected(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    for (CLbParts *p : selected)
        Host.DrawHandles(nullptr, p, 0, 1);
    CurPage->Deselect(nullptr);
    PointEditMode = 0;
    // Repainted without the handles, whichever way they were drawn.
    for (CLbParts *p : selected)
        Host.InvalidateHandles(p);
    AppServices::Get().PurgeEmptyItems();
    AppServices::Get().SyncObjectListSelection(CurPage);
}
