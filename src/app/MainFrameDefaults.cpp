// The defaults of new parts that the main frame keeps for the whole program:
// read from the settings when the frame is made, and written back whenever
// one of them changes (not only when the program ends, so that a run that
// ends abnormally keeps them). Every new document copies them.
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbPolyParts.h"
#include "parts/VectorLook.h"
#include "textparts/LbTextParts.h"
#include "textparts/TextAttrSet.h"
#include "view/VeskView.h"

#include "platform/Profile.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both sets of defaults as profile values, in a profile in memory.
std::unique_ptr<Profile> DefaultsAsValues(TextDefaults text, FigureDefaults figure)
{
    // The parameters are copies because the load/save routines take the structures they fill or
    // read by reference. Going through a profile gives each default the same section, entry and
    // form as in the settings, so two sets can be compared entry by entry.
    auto values = std::make_unique<Profile>();
    LoadSaveTextDefaults(*values, text, true);
    LoadSaveFigureDefaults(*values, figure, true);
    return values;
}

bool SameValue(const Profile &a, const Profile &b, const std::string &section, const std::string &entry)
{
    // The kind is compared before the content: an entry that is binary in one profile and not in
    // the other counts as changed.
    std::vector<uint8_t> binaryA, binaryB;
    const bool isBinary = a.GetProfileBinary(section, entry, binaryA);
    if (isBinary != b.GetProfileBinary(section, entry, binaryB))
        return false;
    if (isBinary)
        return binaryA == binaryB;
    // An entry missing from b counts as different, even where a holds an empty text that a missing
    // entry might also read as.
    return b.HasProfileValue(section, entry) &&
           a.GetProfileString(section, entry) == b.GetProfileString(section, entry);
}

} // namespace

void CMainFrame::LoadSaveDefaults(bool store)
{
    Profile &profile = m_app.GetProfile();
    if (!store) {
        LoadSaveTextDefaults(profile, m_app.m_textDefaults, false);
        LoadSaveFigureDefaults(profile, m_app.m_figureDefaults, false);
        // The baseline for later stores is built from the loaded structures, not from the file, so
        // it also covers values that the settings did not hold.
        m_app.m_defaultsAsKept = DefaultsAsValues(m_app.m_textDefaults, m_app.m_figureDefaults);
        return;
    }
    // Only the values that changed here are written: another copy of the
    // program under the same account may have changed the others since this
    // one read them, and the settings file keeps what each copy wrote.
    std::unique_ptr<Profile> now = DefaultsAsValues(m_app.m_textDefaults, m_app.m_figureDefaults);
    // An entry in a section other than these two would never reach the settings.
    for (const char *section : {"Settings", "TextStyle"})
        for (const std::string &entry : now->GetProfileEntries(section)) {
            // Without a baseline every entry is written. With one, a store after only the pen has
            // changed writes just the entries the pen alters.
            if (m_app.m_defaultsAsKept && SameValue(*now, *m_app.m_defaultsAsKept, section, entry))
                continue;
            std::vector<uint8_t> binary;
            // Binary entries are written back as binary, the rest as text, so that the next load
            // finds them in the form it expects.
            if (now->GetProfileBinary(section, entry, binary))
                profile.WriteProfileBinary(section, entry, binary.data(), binary.size());
            else
                profile.WriteProfileString(section, entry, now->GetProfileString(section, entry));
        }
    // The baseline moves on with each store. If a value goes from 1 to 2 and back to 1, the second
    // store compares 1 with 2 and writes it; against the start-up baseline it would be skipped and
    // the settings would keep 2.
    m_app.m_defaultsAsKept = std::move(now);
}

// Like the other setters here, it changes the application's copy and stores it, but does not touch
// open documents; CopyDefaultsToActiveDoc is a separate step.
void CMainFrame::SetDefaultLineParam(const PENPARAM &pen)
{
    m_app.m_figureDefaults.pen = pen;
    LoadSaveDefaults(true);
}

void CMainFrame::SetDefaultFillParam(const FILLPARAM &fill)
{
    m_app.m_figureDefaults.fill = fill;
    LoadSaveDefaults(true);
}

void CMainFrame::SetDefaultShadowParam(const FILLPARAM &fill)
{
    m_app.m_figureDefaults.shadowFill = fill;
    LoadSaveDefaults(true);
}

// Replaces the whole structure, so a caller that means to change a few fields must start from a
// copy of the present defaults, as SetPartAsDefault and KeepFigureDefaults do.
void CMainFrame::SetDefaultFigureAttributes(const FigureDefaults &figure)
{
    m_app.m_figureDefaults = figure;
    LoadSaveDefaults(true);
}

void CMainFrame::StoreDefaultTextStyle(const TEXTSTYLE &style, const TEXTLAYOUT &layout)
{
    m_app.m_textDefaults.style = style;
    // Style and layout are both set before the single store, so the settings never receive one
    // without the other.
    m_app.m_textDefaults.layout = layout;
    LoadSaveDefaults(true);
}

void CMainFrame::StoreDefaultTextGradient(const TEXTGRAD &gradation)
{
    m_app.m_textDefaults.gradation = gradation;
    LoadSaveDefaults(true);
}

void CMainFrame::StoreDefaultTextShadowGradient(const TEXTGRAD &gradation)
{
    m_app.m_textDefaults.shadowGradation = gradation;
    LoadSaveDefaults(true);
}

void CMainFrame::StoreDefaultTextBackFill(const FILLPARAM &fill)
{
    m_app.m_textDefaults.backFill = fill;
    LoadSaveDefaults(true);
}

void CMainFrame::CopyDefaultsToActiveDoc()
{
    CVeskView *view = ActiveDesignView();
    if (CVeskDoc *doc = view ? view->GetDocument() : nullptr)
        doc->LoadDefaultAttributes();
}

// Hands out copies, so a document can change its own defaults without changing the program's. The
// figure half is mirrored by KeepFigureDefaults: a field added here has to be added there too.
void CVeskPrintApp::GetDefaultAttributes(DocDefaultAttributes &out)
{
    const TextDefaults &t = m_textDefaults;
    out.textDirection = t.layout.Direction();
    out.textAlign = t.layout.Align();
    out.textAlignBase = t.layout.AlignBase();
    out.textColumnSpacing = t.layout.ColumnSpacing();
    out.textLineSpacing = t.layout.LineSpacing();
    out.textFontSizeType = t.layout.AutoFit();
    out.textStacking = t.layout.StackOrder();
    // The copy below takes its length from the source, so a destination of another size must stop
    // the build.
    static_assert(sizeof out.textGradation.bytes == sizeof t.gradation.bytes);
    std::memcpy(out.textGradation.data(), t.gradation.data(), t.gradation.size());
    std::memcpy(out.textShadowGradation.data(), t.shadowGradation.data(), t.shadowGradation.size());
    out.textStyle = t.style;
    out.textBackFill = t.backFill;

    const FigureDefaults &f = m_figureDefaults;
    out.pen = f.pen;
    out.arrow = f.arrow;
    out.fill = f.fill;
    out.shape = f.shape;
    out.shadowFill = f.shadowFill;
    out.outline = f.outline;
    out.figureClosed = f.closed;
    out.figureShapeKind = f.shapeKind;
    out.shadow = f.shadow;
}

// The part's kind picks the branch. Both branches update and store the application's defaults
// first, because the active document is refreshed from them at the end.
void CMainFrame::SetPartAsDefault(CLbParts &part)
{
    if (auto *text = dynamic_cast<CLbTextParts *>(&part)) {
        TextDefaults &t = m_app.m_textDefaults;
        // Starts from the present defaults, so a field that the gathering leaves alone keeps its
        // value. The back fill is not among the records and stays as it was.
        TextAttrRecords records{t.style, t.layout, t.gradation, t.shadowGradation};
        TEXTATTRSET set;
        InitTextAttributeSetAll(set);
        TextAttrContext context;
        context.page = part.GetPage();
        context.set = &set;
        GatherTextAttributesOfPart(context, records, *text);
        t.style = records.style;
        t.layout = records.layout;
        t.gradation = records.fillGrad;
        t.shadowGradation = records.shadowGrad;
        LoadSaveDefaults(true);
    } else if (auto *vector = dynamic_cast<VectorPart *>(&part)) {
        // Working on a copy keeps what the part does not supply: the outline and shape kind in
        // each case, and the shape when the part is not a CLbFigParts.
        FigureDefaults d = m_app.m_figureDefaults;
        const VectorLook &look = vector->Look();
        d.pen = look.pen;
        d.arrow = look.arrow;
        d.fill = look.fill;
        d.shadowFill = look.shadowFill;
        // These values are matched by position, so their order must follow the members of the
        // shadow structure.
        d.shadow = {look.shadowKind, look.shadowX, look.shadowY, look.shadowVignette, look.shadowLink};
        if (auto *figure = dynamic_cast<CLbFigParts *>(&part))
            d.shape = figure->GetShape();
        // Other vector parts leave the closing default alone; a plain line must not decide whether
        // the next polygon is closed.
        if (dynamic_cast<CLbPolyParts *>(&part) || dynamic_cast<CLbBezierParts *>(&part))
            d.closed = vector->ClosedFlag() ? 1 : 0;
        SetDefaultFigureAttributes(d);
    } else {
        // Leaves before the copy below, so a part of another kind does not refresh the document's
        // defaults either.
        return;
    }
    CopyDefaultsToActiveDoc();
}

void CVeskPrintApp::DesignViewServices::SetPartAsDefault(CLbParts &part)
{
    if (CMainFrame *frame = m_app.MainFrame())
        frame->SetPartAsDefault(part);
}

// The way back from GetDefaultAttributes: a document's figure attributes become the program's
// defaults and are stored at once. The text attributes in d are ignored, and without a main frame
// nothing changes.
void CVeskPrintApp::DesignViewServices::KeepFigureDefaults(const DocDefaultAttributes &d)
{
    CMainFrame *frame = m_app.MainFrame();
    if (!frame)
        return;
    FigureDefaults f = m_app.m_figureDefaults;
    f.pen = d.pen;
    f.arrow = d.arrow;
    f.fill = d.fill;
    f.shape = d.shape;
    f.shadowFill = d.shadowFill;
    f.outline = d.outline;
    f.closed = d.figureClosed;
    f.shapeKind = d.figureShapeKind;
    f.shadow = d.shadow;
    frame->SetDefaultFigureAttributes(f);
}
