// Parts files: the selection kept in a file with its box and a small
// picture, and read back into any label as one group in the middle of the
// visible area; the two marks that ship with the program come in the same way.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "document/PartsArchive.h"
#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "parts/AppServices.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/FileErrors.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "platform/ui/Document.h"
#include "view/ViewServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr unsigned ID_SAVE_PARTS = 33027;
constexpr unsigned ID_LOAD_PARTS = 33029;
constexpr unsigned ID_INSERT_CIRCLE = 33051;
constexpr unsigned ID_INSERT_CHECK = 33052;

const QString kSaveFilter = QStringLiteral("部品ファイル (*.pfb)");
} // namespace

void CVeskView::RegisterPartsFileCommands()
{
    using ui::CmdUI;
    OnCommand(ID_SAVE_PARTS, [this](unsigned) { OnSaveParts(); });
    CmdTarget::OnUpdate(ID_SAVE_PARTS, [this](CmdUI &ui) {
        ui.Enable(!SheetView && CurPage && !CurPage->GetSelection().empty() && !SelectionLocked());
    });
    auto canInsert = [this] { return !SheetView && CurrentToolKind() != 1 && CurrentToolKind() != 2 && !ClickMode; };
    OnCommand(ID_LOAD_PARTS, [this](unsigned) { OnLoadParts(); });
    OnCommand(ID_INSERT_CIRCLE, [this](unsigned) { OnInsertMark("Circle.ptp"); });
    OnCommand(ID_INSERT_CHECK, [this](unsigned) { OnInsertMark("Check.ptp"); });
    for (unsigned id : {ID_LOAD_PARTS, ID_INSERT_CIRCLE, ID_INSERT_CHECK})
        CmdTarget::OnUpdate(id, [canInsert](CmdUI &ui) { ui.Enable(canInsert()); });
}

bool CVeskView::SaveParts(const QString &path)
{
    CVeskDoc *doc = GetDocument();
    if (!CurPage || !doc)
        return false;
    // Rearmost first, as the file keeps them.
    std::vector<CLbParts *> parts = SelectedPartsFrontToBack();
    if (parts.empty())
        return false;
    std::reverse(parts.begin(), parts.end());
    const IntRect box = PartsArchive::BoundsOf(parts);
    const int w = std::max(1, box.Width()), h = std::max(1, box.Height());
    const IntSize size = PartsArchive::ThumbnailSize(w, h);
    const LabelCounters counters = ScreenCounters;
    ScreenCounters.LabelCount = 0;
    ScreenCounters.NumberBase = CountNumberingLabels() * ScreenCounters.PageIndex;
    MemBlock bits = RenderToDib(&parts, std::max(1, size.cx), std::max(1, size.cy), w, h, box);
    ScreenCounters = counters;
    CDIB thumbnail;
    if (!bits || thumbnail.Attach(bits) != 0) {
        messageBox(QStringLiteral("サムネイルイメージの作成に失敗しました！"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    // The file is made in memory and read back as the insert command reads
    // it: parts whose values the reader refuses would make a file that can
    // never be inserted again, and the old file is kept instead.
    QByteArray bytes;
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PartsArchive::WriteFile(buffer, doc, box, thumbnail, parts);
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        PartsArchive::ReadFile(buffer, doc);
    } catch (const std::exception &) {
        messageBox(QStringLiteral("%1 を保存できませんでした。\n"
                                  "このプログラムで読み込めない値を持つ部品があるため、保存しませんでした。")
                       .arg(QDir::toNativeSeparators(path)),
                   MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    QString error;
    // The new file goes beside the old one and replaces it only when it was
    // written whole.
    const bool ok = ui::Document::WriteBytesSafely(path, bytes, &error);
    if (!ok)
        messageBox(error, MB_OK | MB_ICONEXCLAMATION, this);
    return ok;
}

void CVeskView::OnSaveParts()
{
    if (SheetView || !CurPage || CurPage->GetSelection().empty() || SelectionLocked())
        return;
    QString path = ViewServices::Get().AskFileName(true, QStringLiteral("部品登録"), kSaveFilter,
                                                   ViewServices::Get().PartsFolder());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pfb");
    SaveParts(path);
}

void CVeskView::OnLoadParts()
{
    const QString path = ViewServices::Get().ChoosePartsFile(this, ViewServices::Get().PartsFolder());
    if (!path.isEmpty())
        LoadPartsFile(path);
}

void CVeskView::OnInsertMark(const char *fileName)
{
    LoadPartsFile(QDir(ViewServices::Get().ProgramFolder()).filePath(QString::fromLatin1(fileName)));
}

void CVeskView::LoadPartsFile(const QString &path)
{
    CVeskDoc *doc = GetDocument();
    if (!CurPage || !doc)
        return;
    // The whole file is read before the label changes, so a damaged file
    // leaves the label as it was.
    const QString notParts = QStringLiteral("部品ファイルが壊れているか、このプログラムのものではありません。");
    PartsArchive::FileContents contents;
    QFile file(path);
    if (!OpenForReading(file)) {
        // A pipe or a device named like a parts file is none.
        messageBox(IsSpecialFile(path) ? notParts : fileerrors::describe(file), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    try {
        contents = PartsArchive::ReadFile(file, doc);
    } catch (const ArchiveException &) {
        messageBox(notParts, MB_OK | MB_ICONEXCLAMATION, this);
        return;
    } catch (const std::bad_alloc &) {
        messageBox(QStringLiteral("メモリが足りないため読み込みできません。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // Another program's file (or one that begins with a zero byte) holds no
    // header of ours: the user is told, not left wondering why nothing came.
    if (contents.version == 0) {
        messageBox(notParts, MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    if (contents.parts.parts.empty())
        return;
    // Parts from another computer may name faces this one lacks: they join
    // the label mended as an opened document is.
    CVeskDoc::FixMissingFonts({contents.parts.parts.begin(), contents.parts.parts.end()});

    Host.PushUndo();
    for (CLbParts *p : CurPage->GetSelection()) {
        Host.DrawHandles(nullptr, p, 0, 1);
        p->Invalidate(&Host, 1);
    }
    CurPage->Deselect(nullptr);
    // The file lists the rearmost part first: in front-most-first order
    // they go in front of the label's parts, keeping their stacking.
    std::list<CLbParts *> parts = contents.parts.Take();
    parts.reverse();
    CurPage->AddNewParts(parts, true);
    for (CLbParts *p : CurPage->GetSelection())
        AppServices::Get().AddPartToObjectList(p);

    // The parts read stay on the label, selected, when the group cannot be
    // made: it gives back whatever it took.
    const std::vector<CLbParts *> before(CurPage->GetParts().begin(), CurPage->GetParts().end());
    const std::vector<CLbParts *> selected(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    auto *group = new CLbGroupParts;
    try {
        CLbParts *inFront = group->GroupSelection(CurPage);
        CurPage->InsertPart(group, inFront);
        CurPage->Select(group, 0);
        const IntRect client = GetClientRect();
        IntPoint centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        centre = DPtoLP(centre);
        CPointD poly[4];
        group->GetBoundPolygon(poly, 0);
        CRectD bounds;
        GetBoundingRectD(4, poly, bounds);
        const CPointD middle = bounds.CenterPoint();
        group->Move(centre.x - middle.x, centre.y - middle.y);
        AppServices::Get().AddPartToObjectList(group);
    } catch (const std::exception &) {
        GiveBackGroupedParts(group, before, selected);
        messageBox(strings::text(IDS_GROUP_FAILED), MB_OK | MB_ICONEXCLAMATION, this);
    }
    Host.SetModified();
    AfterPartsChanged();
    AppServices::Get().SyncObjectListSelection(CurPage);
}
