// The design view's drawing tools and insert commands: the figure commands
// arm the rectangle or point tool with an empty part of the chosen shape;
// the insert commands build a part (through its sheet, where it has one)
// and hand it to the point tool, which places it where the user clicks;
// pictures from files, the scanner and dropped files are added at once.
#include "view/VeskView.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/PartsArchive.h"
#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "parts/AppServices.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "parts/LbStampParts.h"
#include "parts/LbWmfParts.h"
#include "parts/SelectPartsDialog.h"
#include "parts/StampLayout.h"
#include "platform/imageio/PictureFile.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/photocd/PhotoCd.h"
#include "textengine/ArtTextParam.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/InsertServices.h"
#include "view/ViewServices.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <cstring>

namespace {

InsertServices &services()
{
    return InsertServices::Get();
}

// The parts' attribute record codes of the document's defaults.
constexpr unsigned kFillRecord = 10;
constexpr unsigned kLineRecord = 20;
constexpr unsigned kArrowRecord = 30;
constexpr unsigned kShapeRecord = 40;
constexpr unsigned kOutlineRecord = 64;
constexpr unsigned kShadowFillRecord = 65;

// The edit bar's text buttons: a text written down, one written across, a
// text in a frame that fits it tightly.
constexpr unsigned kTextDownCommand = 33042;
constexpr unsigned kTextAcrossCommand = 33043;
constexpr unsigned kSnugFrameCommand = 33046;

// Gives a new figure, line or curve the document's default records and
// shadow, in the order the parts expect them.
void ApplyFigureDefaults(CLbParts &part, const DocDefaultAttributes &d)
{
    part.SetProperty(kLineRecord, &d.pen, nullptr);
    part.SetProperty(kArrowRecord, &d.arrow, nullptr);
    part.SetProperty(kFillRecord, &d.fill, nullptr);
    part.SetProperty(kShapeRecord, &d.shape, nullptr);
    part.SetProperty(kShadowFillRecord, &d.shadowFill, nullptr);
    part.SetProperty(kOutlineRecord, &d.outline, nullptr);
}

void ApplyShadowDefault(CLbParts &part, const DocDefaultAttributes &d)
{
    part.SetShadow(d.shadow[0], d.shadow[1], d.shadow[2], d.shadow[3], d.shadow[4]);
}

// Only the last four characters are compared, so the suffix must be exactly four characters long
// with its dot: "x.wmf" gives ".wmf" and matches ".WMF", while a five-character suffix could never
// match.
bool EndsWithNoCase(const QString &path, const char *suffix)
{
    return path.right(4).compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// The merge QR code and the QR code start from these settings, not from
// the part's own defaults.
void SeedQrSettings(QRCODEPARAM &p)
{
    // Both callers run this before the sheet opens, so these are the values the sheet starts from
    // and may change, not values forced on the part afterwards.
    p.m_bBinary = 0;
    p.m_nModel = 1;
    p.m_nLevel = 1;
    p.m_nVersion = 6;
    p.m_nSizePreset = 1;
    p.m_dCellSize = 0.38;
    p.m_nQuietZone = 4;
    p.m_bAutoAdjust = 1;
    p.m_bQuietZone = 0;
}

// A barcode's box becomes its symbol as the screen draws it.
void TakeSymbolSize(CLbFixedSymbolParts &part, Dc &dc)
{
    // Runs once the sheet has been accepted, because the symbol's size has to be measured with the
    // settings chosen there and on a prepared device.
    const IntSize s = part.CalcSymbolSize(&dc);
    part.m_nBoxWidth = s.cx;
    part.m_nBoxHeight = s.cy;
}

} // namespace

// --- pure rules, kept apart so that tests can walk them ---

bool CVeskView::IsMetafileName(const QString &path)
{
    return EndsWithNoCase(path, ".WMF") || EndsWithNoCase(path, ".EMF");
}

// Turns the choice made by the user or kept in the profile into codes for the reader. Sizes 0 to 3
// become resolutions 1 to 4 and a size outside that range becomes 2, the same as size 1. Colour 1
// gives 11, colour 2 gives 10 and other values give 13, so size 1 with colour 0 yields 2 and 13.
void CVeskView::PhotoCdCodes(int size, int colour, int &resolution, int &format)
{
    resolution = size >= 0 && size <= 3 ? size + 1 : 2;
    format = colour == 1 ? 11 : colour == 2 ? 10 : 13;
}

// Cuts the path at its last forward slash: "/home/pics/a.png" gives "/home/pics", "/a.png" gives
// "/" and "a.png" gives an empty string. Backslashes are not looked for, so the path must come in
// Qt's form.
QString CVeskView::ImageFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // The root keeps its slash: without it the folder would be no folder.
    return slash == 0 ? path.left(1) : path.left(slash);
}

// A remembered folder counts only while it still exists as a directory. When nothing is stored, or
// the folder has been removed since, the dialog starts in the user's folder instead.
QString CVeskView::ImageStartFolder()
{
    // The profile holds the folder in code page 932, as every writer of it
    // keeps it.
    const QString last = codepage::toUnicode(Profile::app().GetProfileString("Inport", "ImageFileDirectory", ""));
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return ViewServices::Get().UserFolder(true);
}

// When the folder cannot be converted to the profile's code page nothing is written, and the entry
// stored earlier stays.
void CVeskView::RememberImageFolder(const QString &path)
{
    if (const auto folder = codepage::fromUnicode(ImageFolderOf(path)))
        Profile::app().WriteProfileString("Inport", "ImageFileDirectory", *folder);
}

// The space taken by crop marks counts only when all three conditions hold; otherwise the limit is
// the whole sheet in sheet view and the label in label view. Margins are scaled by ten and
// truncated one by one, while the mark length is already in sheet units and is taken off at both
// ends. A 2100 x 2970 sheet with margins of 5.0 and a mark length of 50 leaves 2100 - 50 - 50 -
// 100 = 1900 by 2970 - 200 = 2770.
CSizeD CVeskView::ImageFitLimit(const ImageFitInput &in)
{
    if (in.layoutKind == 0 && in.printCropMarks && in.plotterInstalled) {
        const double w = in.sheet.x - std::trunc(in.cropMargins[0] * 10) - std::trunc(in.cropMargins[2] * 10) -
                         2.0 * in.cropMarkLength;
        const double h = in.sheet.y - std::trunc(in.cropMargins[1] * 10) - std::trunc(in.cropMargins[3] * 10) -
                         2.0 * in.cropMarkLength;
        // Margins and marks that eat up either direction are ignored for both, so a picture is not
        // fitted to a zero or negative size.
        if (w <= 0 || h <= 0)
            return {in.sheet.x, in.sheet.y};
        return {w, h};
    }
    return in.sheetView ? CSizeD{in.sheet.x, in.sheet.y} : CSizeD{in.label.x, in.label.y};
}

// --- commands ---

void CVeskView::RegisterInsertCommands()
{
    using ui::CmdUI;
    // One handler serves the whole range and sorts the ids out itself. A new shape needs a case in
    // OnShapeTool to be armed and one in ShapeToolCheck to show its button as pressed.
    OnCommandRange(kFirstShapeCommand, kLastShapeCommand, [this](unsigned id) { OnShapeTool(id); });
    CmdTarget::OnUpdateRange(kFirstShapeCommand, kLastShapeCommand, [this](CmdUI &ui) { UpdateShapeTool(ui); });
    OnCommand(kContinuousCommand, [this](unsigned) { ToggleContinuousCreate(); });
    CmdTarget::OnUpdate(kContinuousCommand, [this](CmdUI &ui) { ui.Enable(), ui.SetCheck(ContinuousCreate ? 1 : 0); });
    OnCommand(kTextCommand, [this](unsigned) { OnInsertText(); });
    CmdTarget::OnUpdate(kTextCommand, [this](CmdUI &ui) { UpdateTextToolButtons(ui); });

    auto insertable = [this](CmdUI &ui) { ui.Enable(CanInsert()); };
    // The lambda captures by reference because it is used only while this function runs. The
    // command it registers outlives the call, so that inner lambda holds its own copy of the
    // handler. The shared updater only enables or greys the command; each handler still tests
    // CurPage itself.
    auto add = [&](unsigned id, std::function<void()> handler) {
        OnCommand(id, [handler](unsigned) { handler(); });
        CmdTarget::OnUpdate(id, insertable);
    };
    add(kMergeFrameCommand, [this] { InsertMergeFrame(false); });
    add(kMergeFrameNextCommand, [this] { InsertMergeFrame(true); });
    add(kArtTextCommand, [this] { OnInsertArtText(); });
    add(kNumberingCommand, [this] { OnInsertNumbering(); });
    add(kBarcodeCommand, [this] { OnInsertBarcode(); });
    add(kCustomerBarcodeCommand, [this] { OnInsertCustomerBarcode(); });
    add(kImageFileCommand, [this] { OnInsertImageFile(); });
    add(kScannerCommand, [this] { OnInsertScannerImage(); });
    OnCommand(kBrowserCommand, [this](unsigned) { OnInsertFromBrowser(); });
    CmdTarget::OnUpdate(kBrowserCommand, [this](CmdUI &ui) { ui.Enable(CanInsert()), ui.SetCheck(0); });
    // Registered without an update handler, since choosing the scanner touches no label and need
    // not wait for CanInsert.
    OnCommand(kScannerSourceCommand, [this](unsigned) { OnSelectScanner(); });
    add(kSealCommand, [this] { OnInsertSeal(); });
    add(kFigureShapeCommand, [this] { OnInsertFigureShape(); });
    add(kCalendarCommand, [this] { OnInsertCalendar(); });
    add(kTableCommand, [this] { OnInsertTable(); });
    add(kQrCodeCommand, [this] { OnInsertQrCode(); });
    add(kMergeQrCommand, [this] { OnInsertMergeQr(); });
    add(kDateCommand, [this] { OnInsertDate(); });
    OnCommand(kBackgroundCommand, [this](unsigned) { OnInsertBackground(); });
    // The background can also be set in sheet view, where CanInsert would refuse it. There only a
    // pending zoom click stands in the way.
    CmdTarget::OnUpdate(kBackgroundCommand, [this](CmdUI &ui) {
        ui.Enable(SheetView ? ClickMode == 0 : CanInsert());
    });
}

// An armed rectangle or point tool already holds a part waiting to be drawn or placed, and another
// insert would put a new part in its place. The insert commands therefore stay off until that part
// is placed or the tool is given up.
bool CVeskView::CanInsert() const
{
    const int tool = CurrentToolKind();
    return !SheetView && CurPage && tool != CLbToolSet::Rect && tool != CLbToolSet::Point && ClickMode == 0;
}

// The cursor is read in screen coordinates, mapped into this widget and then into layout units. It
// may lie outside the view, for instance over the button that started the command.
CPointD CVeskView::CursorLayoutPoint()
{
    const QPoint at = mapFromGlobal(QCursor::pos());
    return ToLayout(CPointD(at.x(), at.y()));
}

// Gives a device prepared with the view's own settings for measuring parts. It can be null, and
// the callers then drop the part they were building.
std::unique_ptr<Dc> CVeskView::ScreenDc()
{
    std::unique_ptr<Dc> dc = GetClientDC();
    if (dc)
        OnPrepareDC(*dc);
    return dc;
}

// Hands the part over to the point tool, so a caller must have given up ownership and must not
// delete it afterwards. The pending repaint is done first, then the cursor is read, so the part
// starts from where the mouse is at that moment. A null fitLimit sets no limit, and sized says
// that the part already has the size it is to be placed with.
void CVeskView::PlaceNewPart(CLbParts *part, const CSizeD *fitLimit, bool sized)
{
    UpdateWindow();
    const CPointD at = CursorLayoutPoint();
    ClickMode = 0;
    ToolSet.SetTool(CurPage, CLbToolSet::Point, part, &at, fitLimit, sized ? 1 : 0);
}

bool CVeskView::EditNewPart(unsigned command, CLbParts &part)
{
    return services().EditNewPart(*this, command, part);
}

// --- figure tools ---

void CVeskView::OnShapeTool(unsigned id)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage || id > kLastDrawnShapeCommand)
        return;
    DocDefaultAttributes &d = doc->DefaultAttributes;
    // The dialog works on local copies, and the document's defaults change only when it is
    // accepted, so calling it off also leaves the current tool as it was. The accepted values stay
    // as defaults for the next polygon. The ratio passes through an int: a default of 37.5 is
    // offered as 37 and, left alone, is stored back as 37.0.
    if (id == kPolygonCommand && Profile::app().GetProfileInt("Config", "CheckPolyStyle", 1) != 0) {
        int vertices = d.shape.nVertexCount, star = d.shape.nStar, ratio = int(d.shape.dStarRatio);
        if (!services().AskPolygonStyle(*this, vertices, star, ratio))
            return;
        d.shape.nVertexCount = vertices;
        d.shape.nStar = star;
        d.shape.dStarRatio = double(ratio);
    }
    CLbParts *part = nullptr;
    // Most shapes are drawn by dragging a box, which is the rectangle tool's work. The cases that
    // collect clicked points switch to the point tool.
    int type = CLbToolSet::Rect;
    auto figure = [](int kind) {
        auto *f = new CLbFigParts;
        f->SetKind(kind);
        return f;
    };
    switch (id) {
    case kLineCommand:
        part = new CLbLineParts;
        break;
    case kRectangleCommand:
    case kRoundRectCommand:
        // Both commands make the same kind of figure, and for that reason ShapeToolCheck shows
        // both of them as pressed.
        part = figure(CLbFigParts::ROUND_RECT);
        break;
    case kPolygonCommand:
        part = figure(CLbFigParts::POLYGON);
        break;
    case kEllipseCommand:
        part = figure(CLbFigParts::ELLIPSE);
        break;
    case kSectorCommand:
        // The sector button takes the kind kept in the defaults as long as it lies between PIE and
        // ARC, and falls back to PIE. The pressed state follows the kind of the part and not the
        // button, so a default of ARC lights the arc button.
        part = figure(d.figureShapeKind >= CLbFigParts::PIE && d.figureShapeKind <= CLbFigParts::ARC
                          ? d.figureShapeKind
                          : int(CLbFigParts::PIE));
        break;
    case kChordCommand:
        part = figure(CLbFigParts::CHORD);
        break;
    case kArcCommand:
        part = figure(CLbFigParts::ARC);
        break;
    case kPolylineCommand:
    case kFreeLineCommand: {
        // One part class serves both commands. A freehand line is one held stroke and goes to the
        // rectangle tool; a polyline is set corner by corner with the point tool. ShapeToolCheck
        // relies on this pairing of tool and freehand flag.
        auto *poly = new CLbPolyParts;
        poly->SetFreehand(id == kFreeLineCommand);
        part = poly;
        type = id == kFreeLineCommand ? CLbToolSet::Rect : CLbToolSet::Point;
        break;
    }
    case kBezierCommand:
        part = new CLbBezierParts;
        type = CLbToolSet::Point;
        break;
    default:
        // Leaves before a part is made or the tool is changed, so an id without a shape has no
        // effect.
        return;
    }
    ClickMode = 0;
    // The tool keeps the very part passed here, and the defaults are then written through the same
    // pointer. This works only as long as SetTool neither copies nor deletes the part it is given.
    ToolSet.SetTool(CurPage, type, part);
    ApplyFigureDefaults(*part, d);
    ApplyShadowDefault(*part, d);
}

// The part that the rectangle or point tool is about to draw or place. It is null for the other
// tools, and the caller does not own it.
CLbParts *CVeskView::ToolPrototype() const
{
    if (ToolSet.m_nType == CLbToolSet::Rect || ToolSet.m_nType == CLbToolSet::Point)
        return ToolSet.m_pTool ? ToolSet.m_pTool->m_pPart : nullptr;
    return nullptr;
}

int CVeskView::ShapeToolCheck(unsigned id) const
{
    // The pressed state is worked out from the current tool and its part and not from a remembered
    // command, so it goes out by itself when the tool is cancelled or replaced.
    CLbParts *part = ToolPrototype();
    if (!part)
        return 0;
    const bool rect = ToolSet.m_nType == CLbToolSet::Rect;
    const bool point = ToolSet.m_nType == CLbToolSet::Point;
    // Drawn figures live in the rectangle tool only, so with the point tool fig stays null and
    // every test on it below fails.
    auto *fig = rect ? dynamic_cast<CLbFigParts *>(part) : nullptr;
    auto *poly = dynamic_cast<CLbPolyParts *>(part);
    switch (id) {
    case kLineCommand:
        return rect && dynamic_cast<CLbLineParts *>(part) ? 1 : 0;
    case kRectangleCommand:
    case kRoundRectCommand:
        return fig && (fig->GetKind() == CLbFigParts::RECTANGLE || fig->GetKind() == CLbFigParts::ROUND_RECT);
    case kPolygonCommand:
        return fig && fig->GetKind() == CLbFigParts::POLYGON;
    case kEllipseCommand:
        return fig && fig->GetKind() == CLbFigParts::ELLIPSE;
    case kSectorCommand:
        return fig && fig->GetKind() == CLbFigParts::PIE;
    case kChordCommand:
        return fig && fig->GetKind() == CLbFigParts::CHORD;
    case kArcCommand:
        return fig && fig->GetKind() == CLbFigParts::ARC;
    case kPolylineCommand:
        return point && poly && !poly->IsFreehand();
    case kFreeLineCommand:
        return rect && poly && poly->IsFreehand();
    case kBezierCommand:
        return point && dynamic_cast<CLbBezierParts *>(part) != nullptr;
    default:
        return 0;
    }
}

void CVeskView::UpdateShapeTool(ui::CmdUI &ui)
{
    // Unlike CanInsert this asks only for label view: with one shape armed the user can still pick
    // another, which replaces it.
    ui.Enable(!SheetView);
    ui.SetCheck(ShapeToolCheck(ui.m_nID));
}

void CVeskView::ToggleContinuousCreate()
{
    ContinuousCreate = !ContinuousCreate;
    Profile::app().WriteProfileInt("Config", "ContinueParts", ContinuousCreate);
}

void CVeskView::UpdateTextToolButtons(ui::CmdUI &ui)
{
    // A text is neither drawn nor typed on the whole sheet.
    ui.Enable(!SheetView);
    // A text counts in two situations: as the part the rectangle tool is about to draw, and as the
    // part being edited in place while the selection tool is current. With another tool no text
    // button is pressed.
    CLbParts *part = nullptr;
    if (ToolSet.m_nType == CLbToolSet::Rect)
        part = ToolPrototype();
    else if (ToolSet.m_nType == CLbToolSet::Select && CurPage)
        part = CurPage->m_pInPlaceEditPart;
    bool checked = part && part->IsText();
    // The edit bar's buttons tell which kind of text: across, down, or the
    // tight frame.
    const auto *text = dynamic_cast<const CLbTextParts *>(part);
    const CVeskDoc *doc = GetDocument();
    const bool snug = text && text->m_bSnug;
    // Down and across are told apart by the document's default direction (0 is down, 1 is across)
    // and not by the part itself. A snug text presses only its own button of these three, whatever
    // the direction.
    switch (ui.m_nID) {
    case kTextDownCommand:
        checked = checked && !snug && doc && doc->DefaultAttributes.textDirection == 0;
        break;
    case kTextAcrossCommand:
        checked = checked && !snug && doc && doc->DefaultAttributes.textDirection == 1;
        break;
    case kSnugFrameCommand:
        checked = checked && snug;
        break;
    // Other ids, such as the plain text command, stay pressed for a text of whichever kind, snug
    // frames included.
    default:
        break;
    }
    ui.SetCheck(checked ? 1 : 0);
}

// --- text frame ---

void CVeskView::OnInsertText()
{
    if (!CurPage)
        return;
    HandTool = 0;
    auto *text = new CLbTextParts;
    if (CVeskDoc *doc = GetDocument())
        doc->DefaultAttributes.StartNewText(*text);
    // Walks a copy, because Deselect changes the page's selection and would upset a loop running
    // over it.
    const std::vector<CLbParts *> selected(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    for (CLbParts *p : selected) {
        CurPage->Deselect(p);
        p->Invalidate(&Host, 1);
        Host.InvalidateHandles(p);
    }
    ToolSet.SetTool(CurPage, CLbToolSet::Rect, text);
    ClickMode = 0;
}

// --- parts placed with the point tool ---

void CVeskView::InsertMergeFrame(bool next)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage || (next && !ContinuousCreate))
        return;
    // The "next" form, which works only in continuous creation, offers the column used last. The
    // plain form starts from -1, so a dialog accepted without a column is caught by the range test
    // below.
    int column = next ? FrameColumn : -1;
    std::array<int, 4> settings = FrameSettings;
    if (!services().ChooseMergeColumn(*this, column, settings) || column < 0 || column >= merge::kColumns)
        return;
    // The open text is closed and the choice remembered only after the dialog was accepted.
    // Calling it off leaves the editing and the last column as they were.
    Host.EndInPlaceEditing(CurPage, true);
    UpdateWindow();
    FrameColumn = column;
    FrameSettings = settings;
    auto *frame = new CLbFrameParts;
    frame->m_nColumn = column;
    std::unique_ptr<Dc> dc = ScreenDc();
    // Without a device the frame cannot be filled from its record and measured. It belongs to no
    // tool or page yet, so it is deleted here.
    if (!dc) {
        delete frame;
        return;
    }
    frame->UpdateFromRecord(dc.get(), &Host);
    const CPointD size = doc->GetLabelSize(CurPage);
    const CSizeD limit{size.x, size.y};
    // From here the point tool has the frame. The label's size goes along as the limit, and the
    // frame is passed as not yet sized.
    PlaceNewPart(frame, &limit, false);
}

// The common path of the parts that have a settings sheet. It takes ownership at once, so a
// missing page, a cancelled sheet or a missing device each delete the part, and the callers never
// do so themselves. Only release() at the end passes it on to the point tool. The callback may
// keep a raw pointer to the part, since it runs here while the part is still owned.
void CVeskView::InsertThroughSheet(unsigned command, CLbParts *part, const std::function<void(Dc &)> &complete,
                                   bool sized)
{
    std::unique_ptr<CLbParts> owned(part);
    if (!CurPage || !EditNewPart(command, *part))
        return;
    UpdateWindow();
    // The part is measured for the screen; without a device it is dropped.
    std::unique_ptr<Dc> dc = ScreenDc();
    if (!dc)
        return;
    // Runs after the sheet, so it measures what the user has chosen. Parts that need no finishing
    // pass a null function.
    if (complete)
        complete(*dc);
    PlaceNewPart(owned.release(), nullptr, sized);
}

void CVeskView::OnInsertArtText()
{
    if (!CurPage)
        return;
    auto *art = new CLbArtTextParts;
    art->m_param = NewArtTextParam();
    // The text is measured first, and the shape is then built from that same measured copy. Both
    // calls take the same 254.0, so a change to one has to be made to the other.
    InsertThroughSheet(kArtTextCommand, art, [art](Dc &) {
        ARTTEXTPARAM param = art->m_param;
        CArtShared::MeasureText(param, 254.0);
        art->CreateFromParam(param, 254.0, CPointD(0, 0));
    });
}

void CVeskView::OnInsertNumbering()
{
    if (!CurPage)
        return;
    auto *numbering = new CLbNumberingParts;
    InsertThroughSheet(kNumberingCommand, numbering, [numbering](Dc &dc) {
        const IntSize s = numbering->PrepareInsert(&dc);
        numbering->m_nBoxWidth = s.cx;
        numbering->m_nBoxHeight = s.cy;
    });
}

void CVeskView::OnInsertBarcode()
{
    if (!CurPage)
        return;
    auto *bar = new CLbBarcodeParts;
    InsertThroughSheet(kBarcodeCommand, bar, [bar](Dc &dc) { TakeSymbolSize(*bar, dc); });
}

void CVeskView::OnInsertCustomerBarcode()
{
    if (!CurPage)
        return;
    auto *bar = new CLbCustomerBarParts;
    InsertThroughSheet(kCustomerBarcodeCommand, bar, [bar](Dc &dc) {
        // The bar dimensions are brought up to date before the symbol is measured; in the other
        // order the box could take its size from the dimensions of before the sheet.
        bar->UpdateBarDimensions();
        TakeSymbolSize(*bar, dc);
    });
}

void CVeskView::OnInsertSeal()
{
    if (!CurPage)
        return;
    auto *seal = new CLbStampParts;
    seal->Record() = StampRecord::Default();
    // The sheet chooses the size; a seal placed before it gets one that
    // reads well on a label.
    seal->NaturalSize() = CPointD(150, 150);
    // Laid out in its frame, so it is placed with its size.
    InsertThroughSheet(
        kSealCommand, seal,
        [seal](Dc &dc) {
            // The anchor point comes first, then the layout. NaturalSize is read here and not
            // where it was seeded, so a size chosen in the sheet replaces the 150 x 150 given
            // above.
            seal->AddPoint(CPointD(0, 0));
            PrepareStampLayout(&dc, *seal, seal->NaturalSize(), true);
        },
        true);
}

void CVeskView::OnInsertCalendar()
{
    if (CurPage)
        InsertThroughSheet(kCalendarCommand, new CLbCalendarParts, nullptr);
}

void CVeskView::OnInsertTable()
{
    if (!CurPage)
        return;
    auto *table = new CLbHyouParts;
    // The table gets its point, size and header before the sheet opens, because the sheet works on
    // a complete table and no finishing step follows. It is passed as sized, so it is placed with
    // the size it has after the sheet.
    table->AddPoint(CPointD(0, 0));
    table->SetTableSize(254, 254);
    table->ApplyHeader(table->Header());
    InsertThroughSheet(kTableCommand, table, nullptr, true);
}

void CVeskView::OnInsertQrCode()
{
    if (!CurPage)
        return;
    auto *qr = new CLbQRcodeParts;
    SeedQrSettings(qr->m_param);
    InsertThroughSheet(kQrCodeCommand, qr, nullptr);
}

void CVeskView::OnInsertMergeQr()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    // A merge code needs data to show. Empty slots in the record list are skipped, and one
    // non-empty cell is enough: with a null record, a blank record and a third one with a single
    // filled cell, the third sets the flag and ends the search.
    bool any = false;
    for (const auto &record : doc->Records) {
        if (record)
            for (size_t c = 0; c < record->CellCount(); ++c)
                any = any || !record->Cell(c).empty();
        if (any)
            break;
    }
    if (!any) {
        messageBox(QStringLiteral("データがありません。読み込みまたは入力してから流し込みを行ってください。"), MB_OK,
                   this);
        return;
    }
    auto *frame = new CLbFrameQRcodeParts;
    SeedQrSettings(frame->m_qr.m_param);
    InsertThroughSheet(kMergeQrCommand, frame, nullptr);
}

void CVeskView::OnInsertDate()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    const DocDefaultAttributes &d = doc->DefaultAttributes;
    auto *date = new CLbDateParts;
    // The metrics and the frame are set before the date is turned into text and the settings are
    // applied, since ApplySettings is handed the same metrics.
    date->m_pMetrics = AppServices::Get().GetTextMetrics();
    date->SetTextFrame(CRectD(0, 0, 100, 100));
    date->m_strText = date->SetDateToNow(date->m_date);
    const TEXTLAYOUT layout = d.TextLayout();
    // The gradations are copied byte for byte with the size of the local arrays, so the document's
    // arrays must have the same layout and be no shorter.
    TEXTGRAD fill, shadow;
    std::memcpy(fill.data(), d.textGradation.data(), sizeof fill);
    std::memcpy(shadow.data(), d.textShadowGradation.data(), sizeof shadow);
    date->ApplySettings(date->m_date, date->m_pMetrics, d.textStyle, layout, fill, shadow);
    InsertThroughSheet(kDateCommand, date, [date](Dc &) {
        // The sheet may have made the text larger than the small frame it
        // was laid out in: laid out anew in room enough for one line, the
        // frame then fits the text.
        constexpr double kRoom = 10000; // a metre, more than any label
        date->SetTextFrame(CRectD(0, 0, kRoom, kRoom));
        date->RebuildText();
        date->StoreBoxSize();
    });
}

// --- figure shapes from the library ---

void CVeskView::OnInsertFigureShape()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    CSelectPartsDialog dlg(this);
    // The loader has said why when it fails.
    if (!dlg.LoadShapeLibrary(QDir(services().ProgramFolder()).filePath(QString::fromLatin1(kShapeLibraryFile))))
        return;
    // A negative index means that nothing was chosen. The upper bound is tested as well, because
    // the index is used directly on the entries below.
    const int index = services().ChooseShape(*this, dlg);
    if (index < 0 || index >= int(dlg.Entries().size()))
        return;
    CLbParts *part = MakeLibraryShape(dlg.Entries()[size_t(index)]);
    if (!part)
        return;
    // A library shape is a figure like a drawn one: its shadow starts from
    // the same defaults, so that ticking the shadow shows one.
    ApplyFigureDefaults(*part, doc->DefaultAttributes);
    ApplyShadowDefault(*part, doc->DefaultAttributes);
    PlaceNewPart(part, nullptr, true);
}

// Builds a part from a library entry: a curve when the entry is marked as bezier, a polygon
// otherwise. The caller owns the result. Null comes back for an entry without points or one whose
// points the curve refuses.
CLbParts *CVeskView::MakeLibraryShape(const ShapeLibraryEntry &entry)
{
    const size_t n = entry.points.size();
    if (n == 0)
        return nullptr;
    std::vector<CPointD> pts;
    // Leaves room for the three points that close an open curve below.
    pts.reserve(n + 3);
    for (const IntPoint &p : entry.points)
        pts.emplace_back(p.x, p.y);
    if (entry.bezier == 1) {
        // The count handed to SetCurvePoints is one less than the number of cubic segments, n
        // segments needing 3n + 1 points. A closed entry of 7 points has two segments: 7 / 3 = 2,
        // less 1 gives 1. An open entry of 4 points has one segment, grows to 7 points and two
        // segments, and 4 / 3 = 1 is already the right value.
        int segments = int(n / 3);
        if (!entry.closed) {
            // An open shape is closed back to its start with one more segment.
            pts.push_back(pts[n - 1]);
            // The control points of the added segment sit on its two ends, which makes the closing
            // stretch a straight line.
            pts.push_back(pts[0]);
            pts.push_back(pts[0]);
        } else {
            segments -= 1;
        }
        auto *curve = new CLbBezierParts;
        // A closed entry of fewer than three points gives 0 - 1 = -1 and is refused before its
        // points reach the curve.
        if (segments < 0 || !curve->SetCurvePoints(pts.data(), uint32_t(pts.size()), segments)) {
            delete curve;
            return nullptr;
        }
        curve->SetClosed(entry.closed != 0);
        curve->SetLibraryShape(1);
        curve->RecalcGeometry();
        return curve;
    }
    std::vector<IntPoint> corners(entry.points);
    // A closed polygon may repeat its first point at the end; the part
    // closes itself.
    if (entry.closed && corners.size() > 1 && corners.back().x == corners.front().x &&
        corners.back().y == corners.front().y)
        corners.pop_back();
    // An open polygon is left open here: no closing point is added as in the curve branch, and
    // only the flag tells the two apart.
    auto *poly = new CLbPolyParts;
    poly->SetPoints(corners.data(), unsigned(corners.size()), nullptr);
    poly->SetClosed(entry.closed != 0);
    poly->SetLibraryShape(1);
    poly->RecalcGeometry();
    return poly;
}

// --- background ---

void CVeskView::OnInsertBackground()
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return;
    EndTextEditing();
    DeselectAll();
    // A label without a known shape is passed to the sheet as shape 0.
    const FORMDATA_LABEL *label = doc->GetLabelShape(CurPage);
    const int shape = label ? label->shape : 0;
    auto *old = dynamic_cast<CLbBackGround *>(CurPage->GetBackground());
    // The sheet edits a clone, so calling it off leaves the page's own background alone. The clone
    // is cast as well, and should that yield null the test below skips the sheet.
    std::unique_ptr<CLbBackGround> working(old ? dynamic_cast<CLbBackGround *>(old->Clone(0)) : new CLbBackGround);
    // A sheet left by OK with nothing changed leaves the label as it was,
    // without a new background nobody set up, and with the old one where
    // and as it lies. The sheet works on the copy, so the old one (or an
    // empty one) is what the copy is compared with, as stored.
    auto changed = [old](CLbBackGround &bg) {
        CLbBackGround empty;
        return PartsArchive::WriteClipboardBlock({&bg}) != PartsArchive::WriteClipboardBlock({old ? old : &empty});
    };
    bool remove = false;
    // Removing is accepted without a comparison; otherwise the sheet must have changed something.
    // Only then is an undo step taken, and it is taken before the page is touched so that it holds
    // the old background.
    if (working && services().EditBackground(*this, *working, shape, remove) && (remove || changed(*working))) {
        Host.PushUndo();
        if (remove) {
            CurPage->SetBackground(nullptr);
        } else {
            // The label's origin is its centre, so the background runs half the size each way: a
            // label of 1000 x 600 gets -500, -300 to 500, 300.
            const CPointD size = doc->GetLabelSize(CurPage);
            working->SetRect(CRectD(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2));
            CurPage->SetBackground(working.release());
        }
        ui::View::InvalidateRect(nullptr, true);
        doc->SetModifiedFlag(true);
    }
    ToolSet.SetTool(nullptr, CLbToolSet::Select);
}

bool CVeskView::SetBackgroundFromFile(const QString &path)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || !CurPage)
        return false;
    // The file is read before the undo step is taken, so an unreadable picture leaves neither a
    // change nor an empty step. The page takes the background over, and repainting is left to the
    // caller.
    auto background = std::make_unique<CLbBackGround>();
    if (!background->LoadImageFile(path)) {
        messageBox(QStringLiteral("背景用イメージの読込ができません。"), MB_OK, this);
        return false;
    }
    Host.PushUndo();
    const CPointD size = doc->GetLabelSize(CurPage);
    background->SetRect(CRectD(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2));
    CurPage->SetBackground(background.release());
    doc->SetModifiedFlag(true);
    return true;
}

// --- pictures added at once ---

void CVeskView::DeselectAll()
{
    if (!CurPage)
        return;
    // Deselect changes the selection, so the loop runs over a copy.
    const std::vector<CLbParts *> selected(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    for (CLbParts *p : selected) {
        CurPage->Deselect(p);
        AppServices::Get().AddPartToObjectList(p);
        p->Invalidate(&Host, 1);
        Host.InvalidateHandles(p);
    }
}

// Returns a new part owned by the caller, or null. After null, m_bPictureChoiceCancelled tells
// whether the user called the choice off or has already been told the reason; if it is false the
// caller has to report the failure. The flag is cleared on each load, so it must be read before
// the next one. The 10 x 10 frame is provisional, and callers fit the part to its content.
CLbParts *CVeskView::LoadPicturePart(const QString &path)
{
    m_bPictureChoiceCancelled = false;
    if (IsMetafileName(path)) {
        auto *wmf = new CLbWmfParts(CRectD(0, 0, 10, 10));
        if (!wmf->LoadMetafileFile(path)) {
            delete wmf;
            return nullptr;
        }
        return wmf;
    }
    auto *image = new CLbImageParts(CRectD(0, 0, 10, 10));
    // A Photo CD picture comes in the size and colours the user picks (or
    // those the settings keep, when they say not to ask).
    int chosenResolution = 0;
    // Called from inside LoadImageFile, so the captured locals are still alive. Returning false
    // stops the load. The user is asked only while PcdSelect is 0; otherwise the stored size and
    // colour are used as they are.
    auto choosePhotoCd = [this, &path, &chosenResolution](int *resolution, int *format) {
        int size = Profile::app().GetProfileInt("Config", "PcdImageSize", 1);
        int colour = Profile::app().GetProfileInt("Config", "PcdColor", 0);
        if (Profile::app().GetProfileInt("Config", "PcdSelect", 0) == 0 &&
            !services().ChoosePhotoCd(*this, size, colour)) {
            m_bPictureChoiceCancelled = true;
            return false;
        }
        PhotoCdCodes(size, colour, *resolution, *format);
        // Many packs hold no 1024 x 1536 picture: that is no damage, and the
        // user is told which size to leave aside.
        photocd::PhotoCdImage pack;
        // Bit n of the mask stands for resolution n, so resolution 4 needs the bit 1 << 4 = 16. If
        // the pack cannot be opened or its sizes cannot be listed, the test is passed over and the
        // load itself decides.
        unsigned sizes = 0;
        if (pack.Open(path) == photocd::PCD_OK && pack.Resolutions(sizes) == photocd::PCD_OK &&
            !(sizes & (1u << *resolution))) {
            const QSize plane = photocd::PlaneSize(*resolution);
            messageBox(QStringLiteral("%1\nには %2 x %3 の大きさの画像が入っていません。ほかの大きさで読み込んでください。")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(plane.height())
                           .arg(plane.width()),
                       MB_OK | MB_ICONEXCLAMATION, this);
            m_bPictureChoiceCancelled = true;
            return false;
        }
        // Set only once the choice has stood all tests. It stays 0 for other pictures and for a
        // choice called off, which keeps the message about damaged data away from them.
        chosenResolution = *resolution;
        return true;
    };
    int photoCdResult = IMG_OK;
    if (!image->LoadImageFile(path, choosePhotoCd, &photoCdResult)) {
        delete image;
        // The pack says it holds the finer layer, but its data are damaged
        // or end too early: the smaller sizes may still read, so the user is
        // told which size failed and why.
        if (chosenResolution == photocd::PCD_4BASE &&
            (photoCdResult == IMG_DAMAGED || photoCdResult == IMG_READ_ERROR)) {
            const QSize plane = photocd::PlaneSize(chosenResolution);
            messageBox(QStringLiteral("%1\nの %2 x %3 の画像は%4ため読み込めません。ほかの大きさで読み込んでください。")
                           .arg(QDir::toNativeSeparators(path), QString::number(plane.height()),
                                QString::number(plane.width()),
                                photoCdResult == IMG_DAMAGED ? QStringLiteral("データが壊れている")
                                                             : QStringLiteral("途中で切れている")),
                       MB_OK | MB_ICONEXCLAMATION, this);
            m_bPictureChoiceCancelled = true;
        }
        return nullptr;
    }
    return image;
}

void CVeskView::ApplyTopLeftTransparency(CLbParts *part)
{
    auto *image = dynamic_cast<CLbImageParts *>(part);
    if (!image)
        return;
    // Metafiles pass through unchanged. For an image the automatic flag follows the setting either
    // way, but the key colour is taken from pixel 0, 0 only when the setting is on and there are
    // pixels to read. With the setting off, transparency the image already has is not cleared.
    const int on = Profile::app().GetProfileInt("Config", "ImageLUTrans", 0);
    IMAGEEFFECT effect = image->GetEffect();
    effect.SetAutoTopLeftKey(on);
    if (on && image->GetImageDib()) {
        effect.SetTransparencyOn(1);
        effect.SetKeyColor(0, image->GetImageDib()->GetPixelColor(0, 0));
    }
    image->SetEffect(effect);
}

CSizeD CVeskView::PictureFitLimit(bool cropMarksRule)
{
    // Gathers what ImageFitLimit needs. The crop mark rule applies to layout kind 0 only, so
    // passing -1 switches it off: picture files use the rule, scanned and browser pictures do not.
    // The margins are asked for with true when the sheet is not portrait.
    CVeskDoc *doc = GetDocument();
    ImageFitInput in;
    if (doc) {
        in.layoutKind = cropMarksRule ? doc->Sheet.layoutKind : -1;
        in.sheet = doc->GetSheetSize();
        in.label = doc->GetLabelSize(CurPage);
    }
    in.sheetView = SheetView != 0;
    in.printCropMarks = PrintTonbo != 0;
    in.plotterInstalled = services().PlotterInstalled();
    in.cropMargins = services().CropMarkMargins(doc && !doc->Portrait);
    in.cropMarkLength = TomboLength;
    return ImageFitLimit(in);
}

// Takes the part over and gives it to the page. The part is fitted before its box is measured,
// since fitting changes the box, and the undo step comes before AddPart so that undoing takes the
// picture away again.
void CVeskView::AddPictureAtWindowCentre(CLbParts *part, const CSizeD &limit)
{
    CVeskDoc *doc = GetDocument();
    DeselectAll();
    double fit[2] = {limit.cx, limit.cy};
    part->FitToContent(fit, nullptr);
    part->SetPage(CurPage);
    Host.PushUndo();
    CurPage->AddPart(part);
    CurPage->Select(part, 0);
    // The picture lands in the middle of what the window shows, which need
    // not be the middle of the label.
    const IntRect client = GetClientRect();
    // The box is taken from the four corners of the bounding polygon, and the part moves by the
    // difference of the centres. With the window's centre at 120, 80 and the box's at 20, 30 it
    // moves by 100, 50.
    CPointD centre(client.Width() / 2, client.Height() / 2);
    Host.DPtoLPPoint(centre);
    CPointD c[4];
    part->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    part->Move(centre.x - box.CenterPoint().x, centre.y - box.CenterPoint().y);
    AppServices::Get().AddPartToObjectList(part);
    ui::View::InvalidateRect(nullptr, true);
    if (doc)
        doc->SetModifiedFlag(true);
}

int CVeskView::InsertImageFile(const QString &path)
{
    if (!CurPage)
        return 0;
    // Editing in place ends before the file is read, so the text stays closed even when the
    // picture fails. The result is 1 for an added picture and 0 otherwise, and the caller gives
    // the message.
    Host.EndInPlaceEditing(CurPage, true);
    CLbParts *part = LoadPicturePart(path);
    if (!part)
        return 0;
    ApplyTopLeftTransparency(part);
    AddPictureAtWindowCentre(part, PictureFitLimit(true));
    return 1;
}

void CVeskView::OnInsertImageFile()
{
    if (!CurPage)
        return;
    const QString path = services().ChooseImageFile(*this, ImageStartFolder());
    if (path.isEmpty())
        return;
    // The folder is kept before the picture is read, so the next dialog opens there even if this
    // file turns out to be unreadable.
    RememberImageFolder(path);
    UpdateWindow();
    // A picture that cannot be read is said so (unless the user called off
    // its Photo CD choice): nothing else would show why no part came.
    if (!InsertImageFile(path) && !m_bPictureChoiceCancelled)
        messageBox(QStringLiteral("%1\nは画像として読み込めませんでした。ファイルが壊れているか、対応していない形式です。")
                       .arg(QDir::toNativeSeparators(path)),
                   MB_OK | MB_ICONEXCLAMATION, this);
}

void CVeskView::OnInsertScannerImage()
{
    if (!CurPage)
        return;
    // An empty block means that no picture came, and nothing is changed then. Text editing ends
    // only once there is a picture to add.
    if (MemBlock bits = AcquireScannerPicture(window())) {
        Host.EndInPlaceEditing(CurPage, true);
        auto *image = new CLbImageParts(CRectD(0, 0, 10, 10));
        if (!image->SetPackedDib(bits)) {
            delete image;
        } else {
            ApplyTopLeftTransparency(image);
            AddPictureAtWindowCentre(image, PictureFitLimit(false));
        }
    }
}

void CVeskView::OnSelectScanner()
{
    TwainLink &link = services().Scanner();
    // The image handle is reset before and after, so the link leaves here without one whichever
    // branch was taken. The source manager is closed only when it was opened, and it is not opened
    // at all if no scanner is available.
    ResetTwainImageHandle(link);
    if (services().ScannerAvailable() && OpenTwainSourceManager(link)) {
        SelectTwainSource(link);
        CloseTwainSourceManager(link);
    } else {
        messageBox(QStringLiteral("ＴＷＡＩＮドライバが見つかりません。"), MB_OK, this);
    }
    ResetTwainImageHandle(link);
}

// --- materials from the browser ---

void CVeskView::OnInsertFromBrowser()
{
    if (!CurPage)
        return;
    int kind = 0;
    // The browser fills in kind and gives a part, or null when nothing was chosen.
    // InsertBrowserPart owns the part from then on.
    if (CLbParts *part = services().RunBrowser(*this, kind))
        InsertBrowserPart(part, kind);
}

void CVeskView::InsertBrowserPart(CLbParts *part, int kind)
{
    // Every early way out deletes the part: a stamp source that is no image, a cancelled question,
    // and also a replacement, which puts clones on the page and no longer needs the source. Only
    // the stamp tool and the adding at the end take it over by release().
    std::unique_ptr<CLbParts> owned(part);
    if (!CurPage || !part)
        return;
    Host.EndInPlaceEditing(CurPage, true);
    if (kind == 1) {
        auto *image = dynamic_cast<CLbImageParts *>(part);
        if (!image)
            return;
        DeselectAll();
        auto *stamp = new CBanraiStampParts;
        stamp->SetSource(static_cast<CLbImageParts *>(owned.release()));
        // The user clicks where the stamps go.
        ToolSet.SetTool(CurPage, CLbToolSet::Point, stamp);
        ClickMode = 0;
        return;
    }
    ApplyTopLeftTransparency(part);
    if (!part->IsLocked(0) && CanReplaceSelected(part)) {
        // Yes replaces the matching selected pictures, cancel drops the new one, and another
        // answer adds it as a separate part.
        int mode = 2;
        const int answer = services().AskImageReplace(*this, mode);
        if (answer == IDYES) {
            ReplaceSelectedPictures(part, mode);
            return;
        }
        if (answer == IDCANCEL)
            return;
    }
    AddPictureAtWindowCentre(owned.release(), PictureFitLimit(false));
}

namespace {
// Image with image, metafile with metafile.
bool SamePictureKind(CLbParts *a, CLbParts *b)
{
    return (dynamic_cast<CLbImageParts *>(a) && dynamic_cast<CLbImageParts *>(b)) ||
           (dynamic_cast<CLbWmfParts *>(a) && dynamic_cast<CLbWmfParts *>(b));
}
} // namespace

bool CVeskView::CanReplaceSelected(CLbParts *source)
{
    if (!CurPage || !source)
        return false;
    // The same test as in ReplaceSelectedPictures, so the question is asked only when at least one
    // part would really be replaced.
    for (CLbParts *p : CurPage->GetSelection())
        if (!p->IsLocked(0) && SamePictureKind(p, source))
            return true;
    return false;
}

void CVeskView::ReplaceSelectedPictures(CLbParts *source, int fitMode)
{
    CVeskDoc *doc = GetDocument();
    if (!CurPage || !source)
        return;
    Host.PushUndo();
    // Parts are inserted, selected and removed in the loop, so it walks a copy of the selection.
    const std::vector<CLbParts *> selected(CurPage->GetSelection().begin(), CurPage->GetSelection().end());
    for (CLbParts *old : selected) {
        if (old->IsLocked(0) || !SamePictureKind(old, source))
            continue;
        CLbParts *copy = nullptr;
        if (auto *image = dynamic_cast<CLbImageParts *>(old)) {
            // An image keeps its own part: the clone of the old one carries its settings over and
            // receives only the new picture, whose proportions are then fitted by the chosen mode.
            // A metafile goes the other way round, as a clone of the source put into the old
            // frame.
            auto *clone = static_cast<CLbImageParts *>(image->Clone(0));
            clone->SetImageItem(static_cast<CLbImageParts *>(source)->GetImageItem());
            clone->FitToImageProportion(fitMode, false);
            copy = clone;
        } else {
            // A metafile keeps the old frame whatever the choice.
            auto *clone = static_cast<CLbRectParts *>(source->Clone(0));
            const CPointD *pts = old->PointArray();
            if (old->GetPointCount() >= 2)
                clone->SetRectPoints(pts[0], pts[1]);
            clone->SetAngle(old->GetAngle());
            copy = clone;
        }
        // The old part must still be on the page here, because it marks the place where the copy
        // goes in. It is invalidated and taken out of the object list before the page removes it,
        // and it is not touched after that.
        CurPage->InsertPart(copy, old);
        CurPage->Select(copy, 0);
        old->Invalidate(&Host, 1);
        AppServices::Get().RemovePart(old, false);
        CurPage->RemovePart(old, true);
        AppServices::Get().AddPartToObjectList(copy);
        copy->Invalidate(&Host, 1);
    }
    if (doc)
        doc->SetModifiedFlag(true);
}

// --- drops ---

bool CVeskView::DropImageFiles(const QStringList &paths, QWidget *receiver, QPoint at, bool shift)
{
    if (paths.isEmpty() || !CurPage)
        return false;
    // One file that is no picture by its name refuses the whole drop before anything is changed. A
    // file that fails later while being read affects only itself, and the drop still counts as
    // accepted.
    for (const QString &p : paths)
        if (!IsPictureFileName(p))
            return false;
    // The receiver must be a parent of this view, as mapFrom requires. Without one the point is
    // taken to be in the view's own coordinates.
    const QPoint client = receiver ? mapFrom(receiver, at) : at;
    if (!rect().contains(client))
        return false;
    EndTextEditing();
    DeselectAll();
    const CPointD point = ToLayout(CPointD(client.x(), client.y()));
    // With Shift each file replaces the background before it, so the last one that loads stays.
    // Without it the pictures are all centred on the same drop point. Each file that loads makes
    // its own undo step.
    for (const QString &p : paths) {
        if (shift)
            SetBackgroundFromFile(p);
        else
            AddDroppedPicture(p, point);
    }
    setFocus();
    ui::View::InvalidateRect(nullptr, true);
    return true;
}

bool CVeskView::AddDroppedPicture(const QString &path, const CPointD &at)
{
    // The repaint is left to DropImageFiles, which does it once after the last file. The undo step
    // comes after the load, so a file that fails leaves none.
    CVeskDoc *doc = GetDocument();
    if (!CurPage)
        return false;
    Host.EndInPlaceEditing(CurPage, true);
    CLbParts *part = LoadPicturePart(path);
    if (!part) {
        // A Photo CD choice called off, or refused with its own word, needs
        // no second message.
        if (!m_bPictureChoiceCancelled)
            messageBox(QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの読み込みに失敗しました"), MB_OK, this);
        return false;
    }
    // A picture's pixels become tenths of a millimetre: 96 dpi pictures come
    // out near their size on screen at 100 %.
    part->FitToContent(nullptr, nullptr);
    CPointD c[4];
    part->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    // The shift is cut to whole units: a drop at 150.6 with the box's centre at 50.2 moves the
    // part by 100, not 100.4.
    part->Move(std::trunc(at.x - box.CenterPoint().x), std::trunc(at.y - box.CenterPoint().y));
    part->FitToImageAspect(0, nullptr);
    part->SetPage(CurPage);
    Host.PushUndo();
    CurPage->AddPart(part);
    CurPage->Select(part, 0);
    AppServices::Get().AddPartToObjectList(part);
    if (doc)
        doc->SetModifiedFlag(true);
    return true;
}

int CVeskView::DropMergeColumn(int column, int screenX, int screenY)
{
    // Takes the drop point in screen pixels and returns 0 on every path, so the result does not
    // tell whether a frame was added.
    CVeskDoc *doc = GetDocument();
    if (SheetView || !CurPage || !doc || column < 0 || column >= merge::kColumns)
        return 0;
    Host.EndInPlaceEditing(CurPage, true);
    Host.ActivateView();
    auto *frame = new CLbFrameParts;
    frame->m_nColumn = column;
    std::unique_ptr<Dc> dc = ScreenDc();
    if (!dc) {
        delete frame;
        return 0;
    }
    frame->UpdateFromRecord(dc.get(), &Host);
    const QPoint client = mapFromGlobal(QPoint(screenX, screenY));
    CPointD at = ToLayout(CPointD(client.x(), client.y()));
    // The point is clamped before the frame is anchored to it, and the anchor must be set before
    // the fit, which sizes the frame within the label's width and height.
    Host.ClampPoint(at);
    frame->AddPoint(at);
    const CPointD size = doc->GetLabelSize(CurPage);
    double limit[2] = {size.x, size.y};
    frame->FitToContent(limit, dc.get());
    CPointD c[4];
    frame->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    // Moves the frame back by half its box so that it lies around the drop point instead of
    // starting there: a box of 200 x 60 moves by -100, -30.
    frame->Move(-box.Width() / 2, -box.Height() / 2);
    DeselectAll();
    // Taken when the frame is finished but not yet on the page, so undoing removes the frame as a
    // whole.
    Host.PushUndo();
    CurPage->AddPart(frame);
    CurPage->Select(frame, 0);
    AppServices::Get().AddPartToObjectList(frame);
    doc->SetModifiedFlag(true);
    ui::View::InvalidateRect(nullptr, true);
    return 0;
}
