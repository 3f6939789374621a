/*
 * Moves figure attributes between a property sheet's pages and the selected parts or the document
 * defaults. Both ways in work alike: the values start as the defaults, GatherFigureAttributes
 * works on them for the selection, the pages edit them, and ApplyFigureAttributes carries them to
 * the parts with the mask the pages saved. FigurePartPages does this inside a sheet run elsewhere;
 * RunFigureSettings runs a sheet of its own and turns to the defaults when no unlocked graphic
 * part is selected. One transfer context has to live from gathering to applying, since both use
 * it.
 */
#include "props_figure/FigureCommands.h"

#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "props_figure/FigureSheet.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

namespace {

// Cut and fold lines are placed point by point.
void FollowCutLines(CVeskView &view, const FigureValues &values, const FigAttrMask &mask)
{
    if (mask.lineType && (values.pen.nLineType == 6 || values.pen.nLineType == 7))
        view.PointEditMode = 1;
}

// "ﾃﾞﾌｫﾙﾄ": the values become the defaults of this layout and of every
// layout made later.
void StoreProgramFigureDefaults(CVeskDoc &doc, const FigureValues &v)
{
    StoreFigureDefaults(doc.DefaultAttributes, v, false);
    ViewServices::Get().KeepFigureDefaults(doc.DefaultAttributes);
}

class FigurePartPages : public PartSheetPages
{
public:
    // Gathering comes before LoadPages, because loading reads the values, the mask and the kind
    // union. The default button's callbacks hold the bare document pointer, so the document must
    // outlive these pages; without a document they stay empty and StoreAsDefaults does nothing.
    FigurePartPages(PartSheetContext &context, const FigGradientSeam &seam)
        : m_view(context.view), m_set(context.palette, seam)
    {
        CVeskDoc *doc = m_view.GetDocument();
        if (doc)
            m_set.m_values = FigureValuesOfDefaults(doc->DefaultAttributes);
        m_transfer.page = m_view.CurPage;
        m_transfer.host = &m_view.Host;
        m_set.m_nKindUnion = GatherFigureAttributes(m_set.m_values, m_transfer);
        m_set.m_mask = m_transfer.mask;
        m_set.LoadPages();
        if (doc) {
            m_set.defaultsStart = [doc] { return FigureValuesOfDefaults(doc->DefaultAttributes); };
            m_set.storeDefaults = [doc](const FigureValues &v) { StoreProgramFigureDefaults(*doc, v); };
        }
    }

    void AddPages(ui::PropertySheet &sheet) override
    {
        sheet.setWindowTitle(QString::fromUtf8(FigureCaption(m_set.m_nKindUnion)));
        m_set.AddPages(sheet);
        m_set.AddDefaultButton(sheet);
    }

    void Store(CLbParts &) override
    {
        // A refused check leaves the parts as they were. The part passed in is ignored: the values
        // go out through m_transfer, under the mask the pages have just saved and not the one from
        // gathering.
        if (!m_set.Commit())
            return;
        m_transfer.mask = m_set.m_mask;
        ApplyFigureAttributes(m_set.m_values, m_transfer);
        FollowCutLines(m_view, m_set.m_values, m_set.m_mask);
    }

private:
    CVeskView &m_view;
    FigurePageSet m_set;
    FigTransferContext m_transfer;
};

// Locked parts do not count: with nothing but locked figures selected, RunFigureSettings edits the
// document defaults.
bool HasFigureParts(CLbPage *page)
{
    if (!page)
        return false;
    for (CLbParts *p : page->GetSelection()) {
        int32_t pages = 0, kind = 0;
        if (!p->IsLocked(0) && GetFigureAttrKind(p, pages, kind))
            return true;
    }
    return false;
}

} // namespace

FigureValues FigureValuesOfDefaults(const DocDefaultAttributes &d)
{
    FigureValues v;
    v.pen = d.pen;
    v.arrow = d.arrow;
    v.fill = d.fill;
    v.shape = d.shape;
    v.shadowFill = d.shadowFill;
    v.outline = d.outline;
    v.closed = d.figureClosed;
    // Kinds 4, 5 and 6 become fan kinds 0, 1 and 2, so 5 gives 1. Another kind gives -1, which
    // StoreFigureDefaults takes as a sign to keep the stored kind.
    v.fanKind = d.figureShapeKind >= 4 && d.figureShapeKind <= 6 ? d.figureShapeKind - 4 : -1;
    v.shadowOn = d.shadow[0];
    v.shadowX = d.shadow[1];
    v.shadowY = d.shadow[2];
    v.shadowBlur = d.shadow[3];
    v.shadowLink = d.shadow[4];
    return v;
}

void StoreFigureDefaults(DocDefaultAttributes &d, const FigureValues &v, bool withLink)
{
    d.pen = v.pen;
    d.arrow = v.arrow;
    d.fill = v.fill;
    d.shape = v.shape;
    d.shadowFill = v.shadowFill;
    d.outline = v.outline;
    if (v.closed != -1)
        d.figureClosed = v.closed;
    if (v.fanKind >= 0 && v.fanKind <= 2)
        d.figureShapeKind = 4 + v.fanKind;
    // With the switch at -1 the offsets, blur and link stay as well. StoreProgramFigureDefaults
    // passes withLink as false, so the default button keeps the stored link.
    if (v.shadowOn != -1) {
        d.shadow[0] = v.shadowOn;
        d.shadow[1] = v.shadowX;
        d.shadow[2] = v.shadowY;
        d.shadow[3] = v.shadowBlur;
        if (withLink)
            d.shadow[4] = v.shadowLink;
    }
}

std::unique_ptr<PartSheetPages> MakeFigurePartPages(PartSheetContext &context, const FigGradientSeam &seam)
{
    return std::make_unique<FigurePartPages>(context, seam);
}

bool RunFigureSettings(CVeskView &view, const FigGradientSeam &seam)
{
    CVeskDoc *doc = view.GetDocument();
    if (!doc || view.SheetView || !view.CurPage)
        return false;
    ViewServices &services = ViewServices::Get();
    const bool selection = HasFigureParts(view.CurPage);

    CFigureSheet sheet(QStringLiteral("図形の設定"), services.Palette(), seam, &view);
    FigurePageSet &set = sheet.m_set;
    set.m_values = FigureValuesOfDefaults(doc->DefaultAttributes);
    FigTransferContext transfer;
    transfer.page = view.CurPage;
    transfer.host = &view.Host;
    if (selection) {
        set.m_nKindUnion = GatherFigureAttributes(set.m_values, transfer);
        set.m_mask = transfer.mask;
    }
    set.defaultsStart = [doc] { return FigureValuesOfDefaults(doc->DefaultAttributes); };
    set.storeDefaults = [doc](const FigureValues &v) { StoreProgramFigureDefaults(*doc, v); };
    set.AddPages(sheet);
    // Any answer but 1 ends here with the parts untouched; defaults already stored by the sheet's
    // button stay stored.
    if (services.RunPropertySheet(sheet) != 1)
        return false;

    if (!selection) {
        // Defaults: every value the pages hold, the shadow's included.
        StoreFigureDefaults(doc->DefaultAttributes, set.m_values, true);
        return true;
    }
    // The undo step is taken after OK and before the first change, so a cancelled sheet leaves
    // none behind.
    view.Host.PushUndo();
    transfer.mask = set.m_mask;
    ApplyFigureAttributes(set.m_values, transfer);
    FollowCutLines(view, set.m_values, set.m_mask);
    view.Host.SetModified();
    return true;
}
