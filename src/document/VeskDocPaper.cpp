// Changing the paper of an open layout: the sheet is replaced, the pages of
// both sides are built anew for it and the designs are carried over label by
// label, scaled to the new label sizes when asked.
#include "document/VeskDoc.h"

#include "parts/LbFigParts.h"
#include "parts/LbPage.h"

namespace {

using PageList = std::vector<std::unique_ptr<CLbPage>>;

// The first page of every block of a fixed sheet, with a last entry holding
// the page total.
std::vector<int> BlockStarts(const std::vector<BlockGrid> &grids)
{
    std::vector<int> starts{0};
    for (const BlockGrid &g : grids)
        starts.push_back(starts.back() + g.columns * g.rows);
    return starts;
}

} // namespace

std::vector<CVeskDoc::UnreadableCode> CVeskDoc::ChangePaper(const FORMDATA &chosen, int portrait, int sameLayout,
                                                            bool scale)
{
    std::vector<UnreadableCode> unreadable;
    // A grid turned between portrait and landscape: label (c, r) of the old
    // sheet is label (r, c) of the new one.
    const bool transpose = Sheet.layoutKind == 1 && chosen.layoutKind == 1 && SameLayout == 0 && sameLayout == 0 &&
                           (portrait != 0) != (Portrait != 0);
    std::vector<BlockGrid> oldGrids;
    Sheet.GetBlockGrids(oldGrids);
    const CPointD oldSize[2] = {GetFirstLabelSize(false), GetFirstLabelSize(true)};
    // The label each old page's design was made on: codes it cut off did not
    // read before the change either.
    std::vector<LabelOutline> oldOutlines[2];
    for (int side = 0; side < 2; ++side)
        for (const auto &p : side ? FrontPages : BackPages)
            oldOutlines[side].push_back(LabelOutline::Of(GetLabelShape(p.get()), GetLabelSize(p.get())));
    const std::unique_ptr<MergeRecordHosts> records = MakeRecordHosts();

    PageList oldPages[2] = {std::move(BackPages), std::move(FrontPages)};

    Sheet.CopyFrom(chosen);
    const bool noBack = Sheet.layoutKind == 1   ? Sheet.back.fixed.empty()
                        : Sheet.layoutKind == 2 ? Sheet.back.free.empty()
                                                : false;
    if (noBack)
        Sheet.BuildBackSide();
    Sheet.ConvertToTenthMm();
    Portrait = portrait;
    SameLayout = sameLayout;
    BuildPages(true);
    const size_t pages = FrontPages.size();
    std::vector<BlockGrid> newGrids;
    Sheet.GetBlockGrids(newGrids);

    auto carry = [&](int side, size_t from, size_t to) {
        PageList &source = oldPages[side];
        PageList &target = side ? FrontPages : BackPages;
        if (from >= source.size() || to >= target.size())
            return;
        CLbPage *page = target[to].get();
        // The old pages go: the designs move over as the same parts.
        CopyLabelPage(page, source[from].get(), true);
        double sx = 1, sy = 1;
        if (scale && oldSize[side].x > 0 && oldSize[side].y > 0) {
            const CPointD size = GetLabelSize(page);
            sx = size.x / oldSize[side].x;
            sy = size.y / oldSize[side].y;
        }
        const LabelOutline *was = from < oldOutlines[side].size() ? &oldOutlines[side][from] : nullptr;
        for (const CodeTrouble &t : ScalePageParts(page, sx, sy, was, records.get()))
            unreadable.push_back({side, to, t.part, t.reason});
    };
    for (int side = 1; side >= 0; --side) {
        if (transpose) {
            // Block by block, page k of the upright sheet is page
            // k / R + (k % R) * C of the turned one, where the turned sheet's
            // block has C columns and R rows.
            const bool toUpright = Portrait != 0;
            const std::vector<BlockGrid> &turned = toUpright ? oldGrids : newGrids;
            const std::vector<BlockGrid> &upright = toUpright ? newGrids : oldGrids;
            const std::vector<int> turnedStart = BlockStarts(turned), uprightStart = BlockStarts(upright);
            for (size_t b = 0; b < turned.size() && b < upright.size(); ++b) {
                const int C = turned[b].columns, R = turned[b].rows;
                const int uprightCount = upright[b].columns * upright[b].rows;
                for (int k = 0; k < uprightCount && R > 0; ++k) {
                    const int t = k / R + (k % R) * C;
                    if (t >= C * R)
                        continue;
                    const size_t u = size_t(uprightStart[b] + k), l = size_t(turnedStart[b] + t);
                    if (toUpright)
                        carry(side, l, u);
                    else
                        carry(side, u, l);
                }
            }
        } else if (side == 1 || BackSideEnabled) {
            for (size_t i = 0; i < pages; ++i)
                carry(side, i, i);
        }
    }
    // The old pages go with whatever found no place on the new sheet.
    oldPages[0].clear();
    oldPages[1].clear();

    FitBackgroundsToLabels(ActiveSide);
    FitBackgroundsToLabels(ActiveSide ? 0 : 1);
    LabelSelection = 0;
    ActiveSide = 1;
    SetModifiedFlag();
    return unreadable;
}

int CVeskDoc::LabelsLostByPaperChange(const FORMDATA &chosen, int portrait, int sameLayout) const
{
    // The same change on a stand-in with one small figure on each label that
    // holds a design: the labels the figures no longer reach are the loss.
    CVeskDoc scratch;
    scratch.m_bAutoDelete = false;
    scratch.Sheet.CopyFrom(Sheet);
    scratch.Portrait = Portrait;
    scratch.SameLayout = SameLayout;
    scratch.BackSideEnabled = BackSideEnabled;
    scratch.ActiveSide = ActiveSide;
    int before = 0;
    auto mark = [&](const PageList &source, PageList &target) {
        for (size_t i = 0; i < source.size(); ++i) {
            const CLbPage &page = *source[i];
            if (!HoldsDesign(page))
                continue;
            auto *marker = new CLbFigParts();
            marker->AddPoint({0, 0});
            marker->MoveHandle(nullptr, 4, 1, 1);
            target[i]->AddPart(marker);
            ++before;
        }
    };
    for (int side = 0; side < 2; ++side) {
        const PageList &mine = side ? FrontPages : BackPages;
        PageList &theirs = side ? scratch.FrontPages : scratch.BackPages;
        theirs.clear();
        for (size_t i = 0; i < mine.size(); ++i)
            theirs.push_back(std::make_unique<CLbPage>(&scratch));
        mark(mine, theirs);
    }
    scratch.ChangePaper(chosen, portrait, sameLayout, false);
    int after = 0;
    for (const PageList *list : {&scratch.FrontPages, &scratch.BackPages})
        for (const auto &page : *list)
            after += page->GetParts().empty() ? 0 : 1;
    return before - after;
}
