// The text settings sheet as the design view opens it: for one text or date
// part (its properties), for the selected text parts or the defaults (the
// text settings command), and for a new date part.
#include "props_text/TextSheets.h"
#include "foundation/ClampedInt.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "platform/Strings.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/FontSheet.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t IDS_TEXT_SETTINGS = 42055;
constexpr uint32_t IDS_DATE_SETTINGS = 42214;
constexpr unsigned ID_INSERT_DATE = 33028;

TextAttrRecords DefaultRecords(CVeskView &view)
{
    TextAttrRecords r{DefaultTextStyle(), DefaultTextLayout(), DefaultTextGrad(), DefaultTextGrad()};
    CVeskDoc *doc = view.GetDocument();
    if (!doc)
        return r;
    const DocDefaultAttributes &d = doc->DefaultAttributes;
    r.style = d.textStyle;
    r.layout = d.TextLayout();
    std::memcpy(r.fillGrad.data(), d.textGradation.data(), r.fillGrad.size());
    std::memcpy(r.shadowGrad.data(), d.textShadowGradation.data(), r.shadowGrad.size());
    return r;
}

void StoreDefaultRecords(CVeskView &view, const TextAttrRecords &r)
{
    CVeskDoc *doc = view.GetDocument();
    if (!doc)
        return;
    DocDefaultAttributes &d = doc->DefaultAttributes;
    d.textStyle = r.style;
    d.textAlign = r.layout.Align();
    d.textAlignBase = r.layout.AlignBase();
    d.textColumnSpacing = r.layout.ColumnSpacing();
    d.textLineSpacing = r.layout.LineSpacing();
    d.textFontSizeType = r.layout.AutoFit();
    d.textStacking = r.layout.StackOrder();
    std::memcpy(d.textGradation.data(), r.fillGrad.data(), r.fillGrad.size());
    std::memcpy(d.textShadowGradation.data(), r.shadowGrad.data(), r.shadowGrad.size());
}

TextAttrContext ContextOf(CVeskView &view, CFontSheet &sheet)
{
    TextAttrContext c;
    c.page = view.CurPage;
    c.host = &view.Host;
    c.set = &sheet.m_attrSet;
    c.metrics = AppServices::Get().GetTextMetrics();
    return c;
}

CLbTextParts *FirstSelectedText(CVeskView &view)
{
    if (!view.CurPage)
        return nullptr;
    for (CLbParts *p : view.CurPage->GetSelection())
        if (auto *text = dynamic_cast<CLbTextParts *>(p); text && !p->IsLocked(0))
            return text;
    return nullptr;
}

// The box behind the text: its fill and margin, from the first selected
// text part.
void LoadBox(CVeskView &view, CFontSheet &sheet)
{
    if (CLbTextParts *text = FirstSelectedText(view)) {
        sheet.m_boxFill = text->m_frameFig.Look().fill;
        sheet.m_nBoxMargin = ClampedRound(text->m_dMarginX);
    }
}

// "カットする": the selected texts' cut flag, mixed (2) when they differ;
// the check stays off and disabled without a text part.
void LoadCut(CVeskView &view, CFontSheet &sheet)
{
    int cut = -1;
    if (view.CurPage)
        for (CLbParts *p : view.CurPage->GetSelection())
            if (auto *text = dynamic_cast<CLbTextParts *>(p); text && !p->IsLocked(0)) {
                const int own = text->m_wOutlineOnly ? 1 : 0;
                cut = cut < 0 || cut == own ? own : 2;
            }
    sheet.m_stylePage.m_bCutDisabled = cut < 0 ? 1 : 0;
    sheet.m_stylePage.m_nCut = cut;
    sheet.m_cutColor = view.Host.m_crCutLine;
}

void ApplyCut(CVeskView &view, const CFontSheet &sheet)
{
    const CFontStylePage &page = sheet.m_stylePage;
    if (!view.CurPage || page.m_bCutDisabled || !page.m_bInitialized || (page.m_nCut != 0 && page.m_nCut != 1))
        return;
    for (CLbParts *p : view.CurPage->GetSelection())
        if (auto *text = dynamic_cast<CLbTextParts *>(p); text && !p->IsLocked(0))
            text->m_wOutlineOnly = uint16_t(page.m_nCut);
}

// The box values the sheet names go to every selected text part.
void ApplyBox(CVeskView &view, const CFontSheet &sheet)
{
    if (!view.CurPage)
        return;
    const TEXTATTRSET &set = sheet.m_boxSet;
    const FILLPARAM &from = sheet.m_boxFill;
    for (CLbParts *p : view.CurPage->GetSelection()) {
        auto *text = dynamic_cast<CLbTextParts *>(p);
        if (!text || p->IsLocked(0))
            continue;
        // The box as it stood goes from the screen: a smaller margin or no
        // fill leaves the old edge uncovered.
        static_cast<CLbParts *>(text)->Invalidate(&view.Host, 1);
        FILLPARAM &fill = text->m_frameFig.Look().fill;
        if (set.Has(401))
            fill.nFillMode = from.nFillMode;
        if (set.Has(402))
            fill.nHatch = from.nHatch;
        if (set.Has(403))
            fill.crFace = from.crFace;
        if (set.Has(404))
            fill.crBack = from.crBack;
        GRADPARAM &g = fill.grad;
        if (set.Has(202))
            g.nShape = from.grad.nShape;
        if (set.Has(203))
            g.dAngle = from.grad.dAngle;
        if (set.Has(204))
            g.ptOffset.x = from.grad.ptOffset.x;
        if (set.Has(205))
            g.ptOffset.y = from.grad.ptOffset.y;
        if (set.Has(206)) {
            g.nColorCount = from.grad.nColorCount;
            std::copy(std::begin(from.grad.nPositions), std::end(from.grad.nPositions), std::begin(g.nPositions));
            std::copy(std::begin(from.grad.crColors), std::end(from.grad.crColors), std::begin(g.crColors));
        }
        if (set.Has(202) || set.Has(206)) {
            g.wFlags = from.grad.wFlags;
            g.wParam1 = from.grad.wParam1;
            g.wParam2 = from.grad.wParam2;
        }
        if (sheet.m_paintPage.m_bInitialized)
            text->m_dMarginX = text->m_dMarginY = sheet.m_nBoxMargin;
        static_cast<CLbParts *>(text)->Invalidate(&view.Host, 1);
    }
}

// The sheet starts from the document's defaults, over which the selected
// text parts are gathered; false when no unlocked text part is selected.
bool LoadSheet(CVeskView &view, CFontSheet &sheet)
{
    sheet.m_records = DefaultRecords(view);
    sheet.m_defaults = sheet.m_records;
    sheet.m_storeDefaults = [&view](const TextAttrRecords &r) { StoreDefaultRecords(view, r); };
    LoadCut(view, sheet);
    TextAttrRecords gathered = sheet.m_records;
    TextAttrContext c = ContextOf(view, sheet);
    if (GatherTextAttributesOfSelection(c, gathered) == 0) {
        InitTextAttributeSetAll(sheet.m_attrSet);
        // The box of new text: shown as the defaults left it.
        if (const CVeskDoc *doc = view.GetDocument()) {
            sheet.m_boxFill = doc->DefaultAttributes.textBackFill;
            sheet.m_nBoxMargin = ClampedRound(doc->DefaultAttributes.textBoxMargin);
        }
        // The defaults' Latin face follows the Japanese one only when it is
        // the same face; a face of its own is shown as itself.
        const TEXTSTYLE &style = sheet.m_records.style;
        if (!style.EngFace().empty() && style.EngFace() != style.JpnFace())
            sheet.m_attrSet.Unmark(19);
        return false;
    }
    sheet.m_records = gathered;
    sheet.m_bSeveralParts = c.severalParts;
    LoadBox(view, sheet);
    return true;
}

// The pages of a text or date part's sheet: the sheet holds them; OK and
// Apply bring its values to the part.
class TextSheetPages : public PartSheetPages
{
public:
    TextSheetPages(CVeskView &view, CLbTextParts &part) : m_view(view), m_part(part) {}
    void AddPages(ui::PropertySheet &sheet) override { m_sheet = dynamic_cast<CFontSheet *>(&sheet); }
    void Store(CLbParts &) override
    {
        if (!m_sheet)
            return;
        if (auto *date = dynamic_cast<CLbDateParts *>(&m_part))
            ApplyFontSheetToDate(m_view, *m_sheet, *date);
        else
            ApplyFontSheetToText(m_view, *m_sheet);
    }
    // Text lays itself out: the typed width and height are not its size.
    bool AppliesSize() const override { return false; }

private:
    CVeskView &m_view;
    CLbTextParts &m_part;
    CFontSheet *m_sheet = nullptr;
};

PartSheetKind TextKind(uint32_t caption, int type, DatePageMaker makeDatePage)
{
    PartSheetKind kind;
    kind.caption = strings::text(caption);
    kind.applyButton = true;
    kind.makeSheet = [type, makeDatePage](PartSheetContext &context, const QString &, std::function<void()> applied,
                                          QWidget *parent) -> std::unique_ptr<ui::PropertySheet> {
        auto *date = dynamic_cast<CLbDateParts *>(&context.part);
        auto sheet = std::make_unique<CFontSheet>(type == 1 ? IDS_DATE_SETTINGS : IDS_TEXT_SETTINGS, type,
                                                  &context.palette, parent, makeDatePage,
                                                  date ? &date->m_date : nullptr);
        context.position.m_bSizeEditable = false;
        LoadSheet(context.view, *sheet);
        sheet->m_applyNow = std::move(applied);
        return sheet;
    };
    kind.makePages = [](PartSheetContext &context) -> std::unique_ptr<PartSheetPages> {
        auto *text = dynamic_cast<CLbTextParts *>(&context.part);
        if (!text)
            return nullptr;
        return std::make_unique<TextSheetPages>(context.view, *text);
    };
    return kind;
}

// The text settings command: the selected text parts, or the defaults.
void EditTextSettings(CVeskView &view, PaletteColors &palette)
{
    if (!view.CurPage)
        return;
    CFontSheet sheet(IDS_TEXT_SETTINGS, 2, &palette, &view);
    const bool selection = LoadSheet(view, sheet);
    int applied = 0;
    sheet.m_applyNow = [&] {
        if (!selection)
            return;
        // One undo step however often Apply was pressed.
        if (applied++ == 0)
            view.Host.PushUndo();
        ApplyFontSheetToSelection(view, sheet);
    };
    sheet.SetApplyButtonVisible(selection);
    const int result = ViewServices::Get().RunPropertySheet(sheet);
    if (result == 1 && !selection) {
        // A Latin face that follows the Japanese one comes back empty, for
        // each text part to take its own Japanese face; the defaults take
        // the Japanese face they have.
        TextAttrRecords records = sheet.m_records;
        if (sheet.m_attrSet.Has(19))
            records.style.SetEngFace(records.style.JpnFace());
        StoreDefaultRecords(view, records);
        if (CVeskDoc *doc = view.GetDocument(); doc && sheet.m_paintPage.m_bInitialized) {
            doc->DefaultAttributes.textBackFill = sheet.m_boxFill;
            doc->DefaultAttributes.textBoxMargin = sheet.m_nBoxMargin;
        }
    }
    if (result != 1 && applied > 0) {
        // Called off after Apply: the label goes back to before the first.
        view.Host.TakeBackLastStep();
        view.ui::View::InvalidateRect(nullptr, true);
    }
}

// The text settings of the text typed in the design view's pane: the sheet
// starts from the defaults with the text's own attributes gathered over
// them; OK gives the text the marked ones.
bool EditTypedText(CVeskView &view, CLbTextParts &part, PaletteColors &palette)
{
    CFontSheet sheet(IDS_TEXT_SETTINGS, 0, &palette, &view);
    sheet.m_records = DefaultRecords(view);
    sheet.m_defaults = sheet.m_records;
    sheet.m_storeDefaults = [&view](const TextAttrRecords &r) { StoreDefaultRecords(view, r); };
    sheet.m_stylePage.m_bCutDisabled = 1;
    TextAttrContext gather = ContextOf(view, sheet);
    GatherTextAttributesOfPart(gather, sheet.m_records, part);
    sheet.SetApplyButtonVisible(false);
    if (ViewServices::Get().RunPropertySheet(sheet) != 1)
        return false;
    TextAttrContext apply = ContextOf(view, sheet);
    if (!ApplyTextAttributesToPart(part, apply, sheet.m_records))
        return false;
    view.Host.SetModified();
    return true;
}

bool EditNewDatePart(CVeskView &view, CLbParts &part, const DatePageMaker &makeDatePage, PaletteColors &palette)
{
    auto *date = dynamic_cast<CLbDateParts *>(&part);
    if (!date)
        return true;
    CFontSheet sheet(IDS_DATE_SETTINGS, 1, &palette, &view, makeDatePage, &date->m_date);
    sheet.m_records = DefaultRecords(view);
    TextAttrContext c = ContextOf(view, sheet);
    GatherTextAttributesOfPart(c, sheet.m_records, *date);
    // Nothing stands on the label yet for Apply to change.
    sheet.SetApplyButtonVisible(false);
    if (ViewServices::Get().RunPropertySheet(sheet) != 1)
        return false;
    date->m_date = sheet.m_date;
    date->RebuildText();
    TextAttrContext apply = ContextOf(view, sheet);
    apply.host = nullptr; // not on the page yet
    ApplyTextAttributesToPart(*date, apply, sheet.m_records);
    return true;
}

} // namespace

void ApplyFontSheetToSelection(CVeskView &view, CFontSheet &sheet)
{
    TextAttrContext c = ContextOf(view, sheet);
    ApplyTextAttributesToSelection(c, sheet.m_records);
    ApplyBox(view, sheet);
    ApplyCut(view, sheet);
    view.Host.SetModified();
}

void ApplyFontSheetToText(CVeskView &view, CFontSheet &sheet)
{
    ApplyFontSheetToSelection(view, sheet);
}

void ApplyFontSheetToDate(CVeskView &view, CFontSheet &sheet, CLbDateParts &part)
{
    if (sheet.m_datePage && part.m_date != sheet.m_date) {
        part.m_date = sheet.m_date;
        part.RebuildText();
    }
    ApplyFontSheetToSelection(view, sheet);
}

void RegisterTextSheets(PartSheetRegistry &registry, DatePageMaker makeDatePage)
{
    registry.Register(&CLbTextParts::classCLbTextParts, TextKind(IDS_TEXT_SETTINGS, 2, {}));
    registry.Register(&CLbDateParts::classCLbDateParts, TextKind(IDS_DATE_SETTINGS, 1, makeDatePage));
    registry.editTextSettings = [](CVeskView &view) { EditTextSettings(view, ViewServices::Get().Palette()); };
    registry.editTypedText = [](CVeskView &view, CLbTextParts &part) {
        return EditTypedText(view, part, ViewServices::Get().Palette());
    };
    registry.RegisterNewPartEditor(ID_INSERT_DATE, [makeDatePage](CVeskView &view, unsigned, CLbParts &part) {
        return EditNewDatePart(view, part, makeDatePage, ViewServices::Get().Palette());
    });
    RegisterArtTextSheets(registry);
}
