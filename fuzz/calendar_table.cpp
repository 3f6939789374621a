// Calendar and table parts read from untrusted bytes (one object in the
// archive's object form), then drawn on the screen and on paper, edited the
// way the view and the property dialogs edit them, and stored again.
#include "parts/LbEventDefine.h"
#include "platform/Archive.h"
#include "platform/DcRaster.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <memory>

namespace {

class EditHost : public CLbEventDefine
{
public:
    bool IsFineSelect(CLbParts *) override { return true; }
};

// Each edit works on what the one before left behind, and nothing is put back, so the caller goes
// on to turn, copy and store the edited table.
void Exercise(CLbHyouParts &t, Dc &screen)
{
    EditHost edit;
    const CRectD box = t.GetCellRectByIndex(-1, -1);
    const CPointD mid = box.CenterPoint();
    t.HitTest(mid.x, mid.y, &edit);
    // The offset runs from the middle to one unit inside the bottom right corner: for a box from 0
    // to 100 the middle is 50 and the offset 49, which ends at 99.
    t.ExtendCellSelection({box.right - mid.x - 1, box.bottom - mid.y - 1});
    t.MergeSelectedCells();
    HYOUHEADER rec = t.GetCellSettings();
    t.SetCellSettings(rec);
    t.Draw(&screen, &edit);
    t.DrawHandles(&screen, &edit, 0, 0);
    t.UnmergeSelectedCells();
    // With no rules, size() / 2 would still index element 0 of an empty list; with five it picks
    // index 2.
    if (!t.VRules().empty())
        t.HitTest(t.VRules()[t.VRules().size() / 2].w1.x, mid.y, &edit);
    t.GetSelectedRuleStyle();
    t.SetSelectedRuleStyle(3, 2.0, 0xFF);
    t.Move(7, -3);
    t.ClearSelection();
    // The column count stops at one: 3 rows by 1 column becomes 4 by 1.
    t.SetRowsCols(t.Rows() + 1, std::max(1, t.Cols() - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    std::unique_ptr<CObject> obj;
    try {
        Archive ar(&buf, Archive::Load);
        obj.reset(ar.ReadObject(RUNTIME_CLASS(CLbParts)));
    } catch (const ArchiveException &) {
        return 0;
    }
    // A null object gives null from all three casts, so it leaves by the same return as a part of
    // another kind.
    auto *part = dynamic_cast<CLbParts *>(obj.get());
    auto *table = dynamic_cast<CLbHyouParts *>(part);
    auto *cal = dynamic_cast<CLbCalendarParts *>(part);
    // Other kinds have harnesses of their own.
    if (!table && !cal)
        return 0;

    CLbEventDefine host;
    RasterDc screen(96, 96);
    RasterDc paper(96, 96);
    paper.SetPrinting(true);
    part->Draw(&screen, &host);
    part->Draw(&paper, nullptr);
    if (table)
        Exercise(*table, screen);
    if (cal)
        cal->DrawCalendar(&screen, -40, -40, 40, 40);
    part->Rotate(90, nullptr);
    part->Scale(&host, 0.5, 2.0, {0, 0});
    part->Flip(&host, 1);
    part->Draw(&screen, &host);
    std::unique_ptr<CLbParts> copy(part->Clone());
    copy->Draw(&paper, nullptr);

    QByteArray out;
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::WriteOnly);
    // Storing has no try around it: an ArchiveException is an ordinary refusal while loading, but
    // here it would escape and end the run.
    Archive store(&outBuf, Archive::Store);
    store.WriteObject(part);
    store.Flush();
    return 0;
}
