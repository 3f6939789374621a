// Putting parts on a label from the menus: every drawing tool and insert
// command through the view's command routing and the gestures that finish
// it, the check marks of the tools, pictures from files of every kind the
// program reads, the scanner and dropped files, the fit rules of new
// pictures, backgrounds and the merge-column drop.
#include "../support/MetafileBytes.h"
#include "../support/PhotoCdPack.h"
#include "../support/SaneTestConfig.h"
#include "../textengine/ArtTextFixtures.h"
#include "ToolFixture.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "image/DIB.h"
#include "parts/AppServices.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbBezierParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPolyParts.h"
#include "parts/LbStampParts.h"
#include "parts/LbWmfParts.h"
#include "parts/SelectPartsDialog.h"
#include "platform/scanner/Scanner.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/LbArtTextParts.h"
#include "view/ViewServices.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/InsertServices.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

// Answers the sheets and choosers as a user would: OK with what a user
// types into the sheet, or Cancel.
struct ScriptedInsert : InsertServices {
    // One switch for OK and Cancel. When false, the sheets answer false, the shape chooser -1 and
    // the file chooser an empty string.
    bool accept = true;
    // Command ids in the order the sheets were asked for. The shape and file choosers leave no
    // entry here, so an empty list does not prove that those two stayed closed.
    std::vector<unsigned> sheets;
    // imageFile is the answer to give; shownFolder keeps the folder the view proposed and is set
    // even when the chooser is cancelled.
    QString imageFile, shownFolder;
    // Handed out in the order vertex count, star, star ratio; the polygon test finds them again as
    // nVertexCount 7, nStar 1 and dStarRatio 50.
    int polygon[3] = {7, 1, 50};
    bool removeBackground = false;
    // Records the command first, so a cancelled sheet is listed too, and changes the part only on
    // OK.
    bool EditNewPart(CVeskView &, unsigned command, CLbParts &part) override
    {
        sheets.push_back(command);
        if (accept)
            Fill(part);
        return accept;
    }
    // Gives a part the data a user would type, chosen by its class. A part that matches no branch,
    // such as a calendar, table or date, goes back with the defaults the view gave it.
    static void Fill(CLbParts &part)
    {
        if (auto *art = dynamic_cast<CLbArtTextParts *>(&part))
            art->m_param = MeasuredArtParam("ラベル", 0, 0);
        else if (auto *bar = dynamic_cast<CLbBarcodeParts *>(&part)) {
            bar->m_nType = 1;
            bar->m_strData = "4901234567894";
        } else if (auto *cb = dynamic_cast<CLbCustomerBarParts *>(&part))
            cb->m_strData = "1000001";
        else if (auto *n = dynamic_cast<CLbNumberingParts *>(&part)) {
            n->m_strStart = "1";
            n->m_strStep = "1";
        } else if (auto *seal = dynamic_cast<CLbStampParts *>(&part))
            seal->Record().SetText("\x8E\x52\x93\x63"); // 山田
        else if (auto *qr = dynamic_cast<CLbQRcodeParts *>(&part)) {
            qr->m_data.m_nKind = CQRCodeData::kText;
            qr->m_data.m_str[CQRCodeData::kTextBody] = "vesk";
        } else if (auto *mq = dynamic_cast<CLbFrameQRcodeParts *>(&part))
            mq->m_nColumns[0] = 0;
    }
    // Changes the background and sets the remove flag even when it then answers false. A cancel
    // therefore shows that the view drops what was edited instead of relying on an untouched
    // object.
    bool EditBackground(CVeskView &, CLbBackGround &bg, int, bool &remove) override
    {
        sheets.push_back(CVeskView::kBackgroundCommand);
        bg.m_fill.SetKind(1);
        bg.m_fill.SetColor(RGB(255, 240, 200));
        remove = removeBackground;
        return accept;
    }
    // Leaves the three values alone on Cancel, so the caller's settings can change only after OK.
    bool AskPolygonStyle(CVeskView &, int &v, int &s, int &r) override
    {
        sheets.push_back(CVeskView::kPolygonCommand);
        if (accept)
            v = polygon[0], s = polygon[1], r = polygon[2];
        return accept;
    }
    // Answers with entry 3 without opening the chooser; -1 is the cancelled choice.
    int ChooseShape(CVeskView &, CSelectPartsDialog &) override { return accept ? 3 : -1; }
    QString ChooseImageFile(CVeskView &, const QString &folder) override
    {
        shownFolder = folder;
        return accept ? imageFile : QString();
    }
    // Points at the data folder of the source tree. The picture test also uses this path to prove
    // that the file chooser does not start in it.
    QString ProgramFolder() override { return QStringLiteral(VESK_SOURCE_DIR "/data"); }
};

// Text parts measure with the installed fonts, as in the program.
struct MeasuringServices : AppServices {
    // GetTextMetrics hands out a pointer to this member, so the services object has to stay alive
    // for as long as it is installed.
    FontTextMetrics fonts;
    TextMetricsProvider *GetTextMetrics() override { return &fonts; }
};

// Each test runs with the scripted sheets and the measuring services installed in place of the
// ones found there. Install returns the former object, which the fixture keeps to put back at the
// end.
struct InsertFixture : ToolFixture {
    ScriptedInsert script;
    InsertServices *previous = nullptr;
    MeasuringServices measuring;
    AppServices *previousApp = nullptr;
    QTemporaryDir tmp;

    void SetUp() override
    {
        ToolFixture::SetUp();
        // Photo CD pictures in the size the settings keep, without asking.
        profile.WriteProfileInt("Config", "PcdSelect", 1);
        previous = InsertServices::Install(&script);
        previousApp = AppServices::Install(&measuring);
    }
    void TearDown() override
    {
        // The base fixture is taken down while the scripted services are still installed, so
        // anything it closes can still reach them. The earlier ones go back afterwards, before
        // script and measuring are destroyed with the fixture.
        ToolFixture::TearDown();
        InsertServices::Install(previous);
        AppServices::Install(previousApp);
    }
    void Command(unsigned id) { view->OnCmdMsg(id, nullptr); }
    // Asks for the state of a command without running it, as a menu does before it opens; the
    // tests read m_enabled and m_check from the copy returned.
    ui::CmdUI State(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state;
    }
    // A picture file of w x h pixels at 96 dpi in the format of its name.
    QString Picture(const QString &name, int w = 64, int h = 48, QColor colour = Qt::darkCyan)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        // 3780 dots per metre is 96 dpi (3780 x 0.0254 = 96.01). The physical size of the picture
        // follows from this, so the expected sizes depend on it.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        const QString path = tmp.filePath(name);
        EXPECT_TRUE(img.save(path)) << qPrintable(name);
        return path;
    }
    // Writes the bytes as they are, for formats Qt cannot save and for broken files. The file is
    // closed when f goes out of scope, before the caller opens the path.
    QString Bytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Takes size() as a number of bytes, so the container must hold one-byte elements.
    template <class V> static QByteArray Q(const V &v)
    {
        return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
    }
    // A new part goes to the front of the page's list, so this is the part made last; the oldest
    // one is at the back. Null on an empty page.
    CLbParts *Front() { return Page().GetParts().empty() ? nullptr : Page().GetParts().front(); }
};

// False for null as well, and true for classes derived from T. The case table below stores
// instances of it as plain function pointers.
template <class T> bool Is(CLbParts *p)
{
    return dynamic_cast<T *>(p) != nullptr;
}

// The figures share one class and differ by GetKind, so a class check alone could not tell an
// ellipse from a polygon.
bool IsFigure(CLbParts *p, int kind)
{
    auto *f = dynamic_cast<CLbFigParts *>(p);
    return f && f->GetKind() == kind;
}

// Runs one table of commands through the same steps: enabled, command, gesture, one new selected
// part of the right kind, then undo and redo. The parts stay on the page, so later commands work
// on a label that is already filled.
TEST_F(InsertFixture, EveryCommandPutsItsKindOnTheLabelSelectedInOneUndoStep)
{
    // Replaces the scanner access with the test backend, so that the scanner command at the end of
    // the table needs no device.
    testsane::UseTestBackend();
    OpenUnitZoom();
    doc->DefaultAttributes.textStyle = DefaultTextStyle();
    // The merge QR command refuses to start without data, so the document needs a record. The
    // scripted sheet picks column 0, the cell filled here.
    doc->Records.push_back(doc->NewDataRecord(true));
    doc->Records.back()->SetCell(0, "ABC");
    script.imageFile = Picture("photo.png", 120, 80);
    // Answers the scanner's settings step: it sets resolution and area on the device and returns
    // true to go on with the scan.
    script.Scanner().settings = [](scanner::ScanDevice &d) {
        d.SetResolution(254);
        d.SetArea(0, 0, 30, 20);
        return true;
    };
    // How a part is finished after its command: a click, a dragged frame, a frame and one more
    // press, a row of clicks ended by a double click, or nothing at all because the command
    // inserts the part itself.
    enum Gesture { Place, Frame, FrameAndPress, Build, AtOnce };
    using C = CLbFigParts;
    // Both rectangle commands expect ROUND_RECT, since they make the same kind of figure; a change
    // to one of them has to keep the other in mind.
    const struct Case {
        unsigned id;
        Gesture gesture;
        std::function<bool(CLbParts *)> kind;
    } cases[] = {
        {CVeskView::kLineCommand, Frame, Is<CLbLineParts>},
        {CVeskView::kRectangleCommand, Frame, [](CLbParts *p) { return IsFigure(p, C::ROUND_RECT); }},
        {CVeskView::kRoundRectCommand, Frame, [](CLbParts *p) { return IsFigure(p, C::ROUND_RECT); }},
        {CVeskView::kPolygonCommand, Frame, [](CLbParts *p) { return IsFigure(p, C::POLYGON); }},
        {CVeskView::kEllipseCommand, Frame, [](CLbParts *p) { return IsFigure(p, C::ELLIPSE); }},
        {CVeskView::kSectorCommand, FrameAndPress, [](CLbParts *p) { return IsFigure(p, C::PIE); }},
        {CVeskView::kChordCommand, FrameAndPress, [](CLbParts *p) { return IsFigure(p, C::CHORD); }},
        {CVeskView::kArcCommand, FrameAndPress, [](CLbParts *p) { return IsFigure(p, C::ARC); }},
        {CVeskView::kPolylineCommand, Build,
         [](CLbParts *p) { return Is<CLbPolyParts>(p) && !p->IsFreehand(); }},
        {CVeskView::kFreeLineCommand, Frame, [](CLbParts *p) { return Is<CLbPolyParts>(p) && p->IsFreehand(); }},
        {CVeskView::kBezierCommand, Build, Is<CLbBezierParts>},
        {CVeskView::kMergeFrameCommand, Place, Is<CLbFrameParts>},
        {CVeskView::kArtTextCommand, Place, Is<CLbArtTextParts>},
        {CVeskView::kNumberingCommand, Place, Is<CLbNumberingParts>},
        {CVeskView::kBarcodeCommand, Place, Is<CLbBarcodeParts>},
        {CVeskView::kCustomerBarcodeCommand, Place, Is<CLbCustomerBarParts>},
        {CVeskView::kSealCommand, Place, Is<CLbStampParts>},
        {CVeskView::kFigureShapeCommand, Place, [](CLbParts *p) { return p->IsPointShape(); }},
        {CVeskView::kCalendarCommand, Place, Is<CLbCalendarParts>},
        {CVeskView::kTableCommand, Place, Is<CLbHyouParts>},
        {CVeskView::kQrCodeCommand, Place, Is<CLbQRcodeParts>},
        {CVeskView::kMergeQrCommand, Place, Is<CLbFrameQRcodeParts>},
        {CVeskView::kDateCommand, Place, Is<CLbDateParts>},
        {CVeskView::kImageFileCommand, AtOnce, Is<CLbImageParts>},
        {CVeskView::kScannerCommand, AtOnce, Is<CLbImageParts>},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(State(c.id).m_enabled);
        // Read anew on each turn, because the redo at the end of the turn leaves the part on the
        // page.
        const size_t parts = Page().GetParts().size();
        Command(c.id);
        switch (c.gesture) {
        case Place:
            Move(120, 60, {}, Qt::NoButton);
            Click(120, 60);
            break;
        case Frame:
            Drag(-300, -150, -100, -50);
            break;
        case FrameAndPress:
            Drag(-300, -150, -100, -50);
            // The sector, chord and arc are not finished by the frame. They need this further
            // press, made here on a corner of the dragged frame.
            Click(-100, -150);
            break;
        case Build:
            Click(-300, 100);
            Click(-200, 150);
            // The double click ends the building and gives the last point; with the two clicks
            // before it the part has three clicked places.
            DoubleClick(-100, 100);
            break;
        case AtOnce:
            break;
        }
        // A building tool stays armed for the next part; leave it.
        Key(Qt::Key_Escape);
        // When no part appears, the last message shown is printed, as it often holds the reason.
        ASSERT_EQ(Page().GetParts().size(), parts + 1) << qPrintable(messages.lastText());
        CLbParts *made = Front();
        EXPECT_TRUE(c.kind(made));
        EXPECT_EQ(Selection(), std::vector<CLbParts *>{made});
        if (c.gesture == Place) {
            // Centred on the click, or as near it as lies on the label (a
            // wide customer barcode, a merge QR frame near the label's foot).
            const CRectD box = Box(made);
            const CPointD label = view->GetDocument()->GetLabelSize(&Page());
            // Works out where the centre may lie with the part still inside the label. On a label
            // 864 wide a part of 200 may go to ±332, so a click at 120 stands, while one of 800
            // may go only to ±32 and lands at 32. A part as large as the label is not moved, which
            // also keeps the lower bound of clamp from exceeding the upper.
            auto near = [](double click, double size, double room) {
                return size >= room ? click : std::clamp(click, (size - room) / 2, (room - size) / 2);
            };
            EXPECT_NEAR(box.CenterPoint().x, near(120, box.Width(), label.x), 3);
            EXPECT_NEAR(box.CenterPoint().y, near(60, box.Height(), label.y), 3);
            EXPECT_GE(box.left, -label.x / 2 - 0.5);
            EXPECT_LE(box.right, label.x / 2 + 0.5);
            EXPECT_GE(box.top, -label.y / 2 - 0.5);
            EXPECT_LE(box.bottom, label.y / 2 + 0.5);
        }
        // Guards against a part that exists but was created with no real size.
        EXPECT_GT(Box(made).Width(), 10);
        EXPECT_GT(Box(made).Height(), 10);
        // Holds for every row after Escape: the tools that stay armed have been left, and the
        // others must not have armed anything.
        EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
        // One step takes back exactly the new part.
        view->Host.Undo();
        EXPECT_EQ(Page().GetParts().size(), parts);
        // Redo must bring back the same count, and its part stays as the starting point for the
        // next row.
        view->Host.Redo();
        EXPECT_EQ(Page().GetParts().size(), parts + 1);
    }

    // The text tool: a dragged frame is edited in place at once.
    Command(CVeskView::kTextCommand);
    EXPECT_EQ(State(CVeskView::kTextCommand).m_check, 1);
    Drag(-300, 50, -50, 150);
    ASSERT_TRUE(Page().m_pInPlaceEditPart && Page().m_pInPlaceEditPart->IsText());
    EXPECT_EQ(State(CVeskView::kTextCommand).m_check, 1);
}

TEST_F(InsertFixture, ALibraryShapeStartsWithTheShadowADrawnFigureGets)
{
    // Ticking the shadow of a library shape shows one where a drawn
    // figure's would be: both start from the document's shadow settings.
    OpenUnitZoom();
    // The first value is the shadow kind, 0 for off. The other four are not the usual zeros, so a
    // shape that ignored the document's settings would fail the comparison.
    doc->DefaultAttributes.shadow = {0, 12, -8, 16, 1};
    Command(CVeskView::kRectangleCommand);
    Drag(-300, -150, -100, -50);
    // Leaves the rectangle tool before the next command, so that the click further down belongs to
    // the library shape alone.
    Key(Qt::Key_Escape);
    Command(CVeskView::kFigureShapeCommand);
    Move(120, 60, {}, Qt::NoButton);
    Click(120, 60);
    Key(Qt::Key_Escape);
    ASSERT_EQ(Page().GetParts().size(), 2u);
    // Reads the five shadow fields through VectorPart, the base that the drawn figure and the
    // library shape have in common, so that both can be compared as plain lists.
    auto shadow = [](CLbParts *p) {
        auto *v = dynamic_cast<VectorPart *>(p);
        EXPECT_NE(v, nullptr);
        const VectorLook &l = v->Look();
        return std::vector<int>{l.shadowKind, l.shadowX, l.shadowY, l.shadowVignette, l.shadowLink};
    };
    ASSERT_TRUE(Front()->IsPointShape());
    EXPECT_EQ(shadow(Front()), (std::vector<int>{0, 12, -8, 16, 1}));
    // The front is the library shape just placed, the back the rectangle drawn first.
    EXPECT_EQ(shadow(Front()), shadow(Page().GetParts().back()));
}

TEST_F(InsertFixture, ToolChecksFollowTheArmedToolAndACancelledPolygonKeepsIt)
{
    OpenUnitZoom();
    // Walks the command ids from the line to the Bézier tool, which must therefore stay
    // consecutive. Position in the list is id minus kLineCommand: 1 and 2 are the rectangles, 9
    // the free line and 10 the Bézier curve.
    auto checks = [&] {
        std::vector<int> out;
        for (unsigned id = CVeskView::kLineCommand; id <= CVeskView::kBezierCommand; ++id)
            out.push_back(State(id).m_check);
        return out;
    };
    // Both rectangle commands make the same figure and show as one.
    Command(CVeskView::kRoundRectCommand);
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    Command(CVeskView::kBezierCommand);
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    Command(CVeskView::kFreeLineCommand);
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));

    script.accept = false;
    Command(CVeskView::kPolygonCommand);
    // A cancelled polygon sheet leaves the free line armed, as if the command had not been given.
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    // Compared with a fresh document rather than a fixed number, so the check still holds if the
    // default vertex count changes.
    EXPECT_EQ(doc->DefaultAttributes.shape.nVertexCount, CVeskDoc().DefaultAttributes.shape.nVertexCount);
    // OK keeps the answers as the document's polygon settings, and the
    // polygon drawn takes them.
    script.accept = true;
    Command(CVeskView::kPolygonCommand);
    EXPECT_EQ(doc->DefaultAttributes.shape.nVertexCount, 7);
    EXPECT_EQ(doc->DefaultAttributes.shape.dStarRatio, 50.0);
    Drag(-300, -150, -100, -50);
    ASSERT_TRUE(IsFigure(Front(), CLbFigParts::POLYGON));
    const SHAPEPARAM &shape = static_cast<CLbFigParts *>(Front())->GetShape();
    EXPECT_EQ(shape.nVertexCount, 7);
    EXPECT_EQ(shape.nStar, 1);
    // Without the question the polygon comes at once.
    profile.WriteProfileInt("Config", "CheckPolyStyle", 0);
    // Cleared so that the empty list below speaks for this command alone and not for the sheets
    // opened earlier in the test.
    script.sheets.clear();
    Command(CVeskView::kPolygonCommand);
    EXPECT_TRUE(script.sheets.empty());
    // No tool in the sheet view.
    Key(Qt::Key_Escape);
    // Set directly on the view; the commands must follow this flag when they are next asked for
    // their state.
    view->SheetView = 1;
    EXPECT_FALSE(State(CVeskView::kLineCommand).m_enabled);
    EXPECT_FALSE(State(CVeskView::kBarcodeCommand).m_enabled);
}

TEST(LibraryShape, CurvesAreClosedBackToTheirStartAndPolygonsDropARepeatedEnd)
{
    // Builds a zigzag of n points: x grows by 10 and y alternates between 40 and 0. No two points
    // are equal, so a repeated end has to be added by hand.
    auto entry = [](int bezier, int closed, int n) {
        ShapeLibraryEntry e;
        e.bezier = bezier;
        e.closed = closed;
        for (int i = 0; i < n; ++i)
            e.points.push_back({10 * i, i % 2 ? 0 : 40});
        return e;
    };
    // A curve entry with closed 0 gets three more points that lead back to its start, 7 + 3 = 10,
    // while one with closed 1 keeps its 7. GetSegmentCount answers one less than the three-point
    // steps: (10 - 1) / 3 = 3 gives 2, and (7 - 1) / 3 = 2 gives 1. Polygons keep their points
    // either way, and their -1 is not looked at.
    const struct {
        ShapeLibraryEntry entry;
        uint32_t points;
        int segments; // curves only
    } cases[] = {
        {entry(1, 0, 7), 10, 2},
        {entry(1, 1, 7), 7, 1},
        {entry(0, 0, 5), 5, -1},
        {entry(0, 1, 5), 5, -1},
    };
    for (const auto &c : cases) {
        // The caller owns the part that MakeLibraryShape returns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<CLbParts> part(CVeskView::MakeLibraryShape(c.entry));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->GetPointCount(), c.points);
        if (auto *curve = dynamic_cast<CLbBezierParts *>(part.get())) {
            EXPECT_EQ(curve->GetSegmentCount(), c.segments);
        }
        // Neither curves nor polygons from the library let the user select their single points.
        EXPECT_FALSE(part->CanFineSelect());
    }
    ShapeLibraryEntry repeated = entry(0, 1, 4);
    // The first point again at the end makes five; as the polygon closes by itself, the copy is
    // dropped and four remain.
    repeated.points.push_back(repeated.points.front());
    EXPECT_EQ(std::unique_ptr<CLbParts>(CVeskView::MakeLibraryShape(repeated))->GetPointCount(), 4u);
    // An entry without points yields no part at all, so a caller has to expect null.
    EXPECT_EQ(CVeskView::MakeLibraryShape(ShapeLibraryEntry{}), nullptr);
}

TEST_F(InsertFixture, ContinuousCreationKeepsTheDrawingToolUntilEsc)
{
    OpenUnitZoom();
    // The command is a switch: it writes ContinueParts to the profile and shows its state as a
    // check mark. Sent a second time further down, it turns the mode off again.
    Command(CVeskView::kContinuousCommand);
    EXPECT_EQ(profile.GetProfileInt("Config", "ContinueParts", 0), 1);
    EXPECT_EQ(State(CVeskView::kContinuousCommand).m_check, 1);
    Command(CVeskView::kEllipseCommand);
    Drag(-300, -150, -200, -50);
    // Drawn without giving the command again, which works only because the mode keeps the ellipse
    // tool armed.
    Drag(0, 0, 100, 100);
    EXPECT_EQ(Page().GetParts().size(), 2u);
    EXPECT_EQ(State(CVeskView::kEllipseCommand).m_check, 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_EQ(State(CVeskView::kEllipseCommand).m_check, 0);

    // The repeated merge frame asks with the last column shown, and only
    // while continuous creation is on.
    struct Columns : ScriptedInsert {
        // Keeps the column each question started from, which shows what the view remembered from
        // the answer before.
        std::vector<int> shown;
        bool ChooseMergeColumn(CVeskView &, int &column, std::array<int, 4> &) override
        {
            shown.push_back(column);
            column = 5;
            return true;
        }
    } columns;
    // Takes the place of the fixture's script for this part of the test. The object is local, so
    // script has to be installed again before the scope ends.
    InsertServices::Install(&columns);
    Command(CVeskView::kMergeFrameCommand);
    Key(Qt::Key_Escape);
    Command(CVeskView::kMergeFrameNextCommand);
    Key(Qt::Key_Escape);
    Command(CVeskView::kContinuousCommand);
    Command(CVeskView::kMergeFrameNextCommand);
    // Two questions for three commands. The first comes with -1, no column yet; the second with 5,
    // the answer just given. The third command is sent with continuous creation off and asks
    // nothing.
    EXPECT_EQ(columns.shown, (std::vector<int>{-1, 5}));
    InsertServices::Install(&script);
}

TEST_F(InsertFixture, ACancelledSheetLeavesTheLabelAsItWas)
{
    OpenUnitZoom();
    script.accept = false;
    // The commands that open a sheet or chooser before any part exists. Cancelling it must leave
    // nothing armed.
    for (unsigned id : {CVeskView::kArtTextCommand, CVeskView::kNumberingCommand, CVeskView::kBarcodeCommand,
                        CVeskView::kCustomerBarcodeCommand, CVeskView::kSealCommand, CVeskView::kCalendarCommand,
                        CVeskView::kTableCommand, CVeskView::kQrCodeCommand, CVeskView::kDateCommand,
                        CVeskView::kFigureShapeCommand, CVeskView::kImageFileCommand}) {
        SCOPED_TRACE(id);
        Command(id);
        EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
        // If a part were still waiting on the point tool, this click would put it on the label.
        Click(0, 0);
        EXPECT_TRUE(Page().GetParts().empty());
    }
    // Not even an empty undo step may remain, and the document must not ask to be saved.
    EXPECT_FALSE(view->Host.CanUndo());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(InsertFixture, SheetsStartFromTheirSeeds)
{
    OpenUnitZoom();
    struct Seeds : ScriptedInsert {
        QRCODEPARAM qr;
        // Copies the QR settings just as the sheet receives them and cancels, so nothing is
        // placed. The test is about the starting values alone.
        bool EditNewPart(CVeskView &, unsigned, CLbParts &part) override
        {
            if (auto *q = dynamic_cast<CLbQRcodeParts *>(&part))
                qr = q->m_param;
            return false;
        }
    } seeds;
    InsertServices::Install(&seeds);
    Command(CVeskView::kQrCodeCommand);
    // The insert command sets its own values before the sheet opens: quiet zone 4, where a newly
    // constructed part has 3. Changing the class default therefore does not change what the user
    // sees here.
    EXPECT_EQ(seeds.qr.m_nQuietZone, 4);
    EXPECT_EQ(seeds.qr.m_nVersion, 6);
    EXPECT_EQ(CLbQRcodeParts().m_param.m_nQuietZone, 3);
    InsertServices::Install(&script);

    // A merge QR code needs data to merge.
    Command(CVeskView::kMergeQrCommand);
    EXPECT_EQ(messages.lastText(), QStringLiteral("データがありません。読み込みまたは入力してから流し込みを行ってください。"));
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
}

TEST_F(InsertFixture, PicturesOfEveryKindTheProgramReadsBecomePictureParts)
{
    OpenUnitZoom();
    mfbytes::Wmf wmf;
    wmf.Window(0, 0, 200, 100).MoveTo(0, 0).LineTo(200, 100);
    mfbytes::Emf emf;
    QPdfWriter pdf(tmp.filePath("page.pdf"));
    pdf.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Millimeter));
    // The temporary painter ends with this statement and thereby completes the PDF, so the file is
    // whole when it is read below.
    QPainter(&pdf).fillRect(QRect(0, 0, 100, 100), Qt::red);
    // The Photo CD pack must stay at index 7, because the size check after the loop takes it from
    // there. The last name is in capitals to show that the extension is matched without regard to
    // case.
    const struct {
        QString path;
        bool metafile;
    } cases[] = {
        {Picture("a.png"), false},
        {Picture("a.jpg"), false},
        {Picture("a.jpeg"), false},
        {Picture("a.bmp"), false},
        {Bytes("a.gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")), false},
        {Picture("a.tif"), false},
        {tmp.filePath("page.pdf"), false},
        {Bytes("a.pcd", testpcd::MakePack([](int, int, int) { return testpcd::Ycc{100, 156, 137}; })), false},
        {Bytes("a.wmf", Q(wmf.Bytes(1440, 0, 0, 200, 100))), true},
        {Bytes("A.EMF", Q(emf.Bytes(0, 0, 2000, 1000))), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        const size_t before = Page().GetParts().size();
        ASSERT_EQ(view->InsertImageFile(c.path), 1);
        ASSERT_EQ(Page().GetParts().size(), before + 1);
        // Metafiles become one class of part and pixel pictures the other; the two checks together
        // make sure that it is not the wrong one.
        EXPECT_EQ(Is<CLbWmfParts>(Front()), c.metafile);
        EXPECT_EQ(Is<CLbImageParts>(Front()), !c.metafile);
    }
    // A Photo CD picture comes in the size the settings choose.
    for (int size : {0, 2}) {
        profile.WriteProfileInt("Config", "PcdImageSize", size);
        ASSERT_EQ(view->InsertImageFile(cases[7].path), 1);
        // Each step of the setting doubles the width: 192 << 0 = 192 and 192 << 2 = 768.
        EXPECT_EQ(static_cast<CLbImageParts *>(Front())->GetImageDib()->GetWidth(), 192 << size);
    }
    int resolution = 0, format = 0;
    CVeskView::PhotoCdCodes(3, 2, resolution, format);
    // Both results are packed into one number for the comparison, so 4 and 10 read as 410, and 2
    // and 13 as 213.
    EXPECT_EQ(resolution * 100 + format, 410);
    CVeskView::PhotoCdCodes(9, 0, resolution, format);
    EXPECT_EQ(resolution * 100 + format, 213);

    // A file that cannot be read leaves the label alone.
    const size_t before = Page().GetParts().size();
    // The return value is 0 for a failed file and 1 for an inserted one, so callers can tell them
    // apart without counting parts.
    EXPECT_EQ(view->InsertImageFile(Bytes("broken.png", "not a picture")), 0);
    EXPECT_EQ(Page().GetParts().size(), before);
}

// A Photo CD without the size the settings ask for is no broken file: the
// user is told which size it lacks, and nothing is added. A pack whose
// 1024 x 1536 layer is damaged or cut off names that size and the fault.
TEST_F(InsertFixture, APhotoCdSizeThePackLacksOrCannotGiveIsNamed)
{
    OpenUnitZoom();
    profile.WriteProfileInt("Config", "PcdImageSize", 3); // 1024 x 1536
    const auto grey = [](int, int, int) { return testpcd::Ycc{100, 156, 137}; };
    // A pack with the large layer added behind it. The damaged and the cut pack are made from this
    // one, so they differ from the good case in nothing but the fault.
    const QByteArray layered = testpcd::AddFourBaseLayer(testpcd::MakePack(grey, 0, 1), {});
    QByteArray damaged = layered;
    // Writes into a copy; the assignment above shares the data, but the write detaches it and
    // layered stays intact.
    damaged[int(photocd::kFourBaseLayerOffset) + 1] = char(16); // a code of 17 bits
    const struct {
        const char *name;
        QByteArray pack;
        const char *says; // nullptr: inserted without a word
    } cases[] = {
        {"base.pcd", testpcd::MakePack(grey), "入っていません"},
        {"fourbase.pcd", layered, nullptr},
        {"damaged.pcd", damaged, "データが壊れている"},
        {"cut.pcd", layered.left(layered.size() - 100), "途中で切れている"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied on every turn so that the count of one message below belongs to this pack.
        messages.shown.clear();
        const size_t before = Page().GetParts().size();
        script.imageFile = Bytes(c.name, c.pack);
        // Goes through the menu command, not InsertImageFile, because the message the user gets is
        // what is tested.
        Command(CVeskView::kImageFileCommand);
        EXPECT_EQ(Page().GetParts().size(), before + (c.says ? 0 : 1));
        if (!c.says) {
            EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
            // The picture is 1536 wide, the longer side of the size in the message, and fits the
            // doubling rule: 192 << 3 = 1536.
            EXPECT_EQ(static_cast<CLbImageParts *>(Front())->GetImageDib()->GetWidth(), 1536);
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("1024 x 1536"))) << messages.lastText().toStdString();
        EXPECT_TRUE(messages.lastText().contains(QString::fromUtf8(c.says))) << messages.lastText().toStdString();
    }
}

TEST_F(InsertFixture, NewPicturesFitTheirLimitAndLandInTheMiddleOfTheWindow)
{
    using In = CVeskView::ImageFitInput;
    const CPointD a4(2100, 2970), label(864, 423);
    // In millimetres, while the sizes are in tenths. The third case below takes (10 + 10) x 10 =
    // 200 off the width and (25 + 10) x 10 = 350 off the height, then 200 for the marks on both
    // sides: 2100 - 200 - 400 = 1500 and 2970 - 350 - 400 = 2220.
    const std::array<double, 4> margins{10, 25, 10, 10};
    const struct {
        In in;
        CSizeD limit;
    } cases[] = {
        {{1, false, true, true, margins, 200, a4, label}, {864, 423}},
        {{1, true, false, false, margins, 200, a4, label}, {2100, 2970}},
        // One label on the paper with a cutting plotter: inside the crop marks.
        {{0, false, true, true, margins, 200, a4, a4}, {2100 - 200 - 400, 2970 - 350 - 400}},
        {{0, false, false, true, margins, 200, a4, a4}, {2100, 2970}},
        {{0, false, true, false, margins, 200, a4, a4}, {2100, 2970}},
        // Marks that leave no room: the whole paper.
        {{0, false, true, true, margins, 1500, a4, a4}, {2100, 2970}},
    };
    for (const auto &c : cases) {
        const CSizeD s = CVeskView::ImageFitLimit(c.in);
        EXPECT_EQ(s.cx, c.limit.cx);
        EXPECT_EQ(s.cy, c.limit.cy);
    }
    // A file directly under the root must give "/" and not an empty folder.
    EXPECT_EQ(CVeskView::ImageFolderOf("/photo.png"), "/");
    EXPECT_EQ(CVeskView::ImageFolderOf("/home/u/Pictures/photo.png"), "/home/u/Pictures");

    // A picture larger than the label shrinks to it keeping its proportions,
    // centred in the window rather than on the label.
    Open(0, {900, 700});
    // Scrolled so that the middle of the window and the middle of the label are different points;
    // otherwise the centring checks could not tell them apart.
    view->ScrollToPosition({40, 30});
    // At 96 dpi this is about 5292 x 2646 units, too large both ways for the label of 864 x 423.
    // The height decides: 423 high at 2:1 gives 846 wide, which still fits.
    const QString big = Picture("big.png", 2000, 1000);
    ASSERT_EQ(view->InsertImageFile(big), 1);
    const CRectD box = Box(Front());
    EXPECT_NEAR(box.Width(), 846, 1);
    EXPECT_NEAR(box.Height(), 423, 1);
    const IntRect client = view->GetClientRect();
    // The middle in window pixels; DPtoLPPoint turns it into layout units in place.
    CPointD centre(client.Width() / 2, client.Height() / 2);
    view->Host.DPtoLPPoint(centre);
    EXPECT_NEAR(box.CenterPoint().x, centre.x, 2);
    EXPECT_NEAR(box.CenterPoint().y, centre.y, 2);

    // The image command starts in the user's pictures (or documents), never
    // in the program's folder, then in the folder of the last picture chosen.
    script.imageFile = big;
    Command(CVeskView::kImageFileCommand);
    EXPECT_EQ(script.shownFolder, ViewServices::Get().UserFolder(true));
    EXPECT_NE(script.shownFolder, QStringLiteral(VESK_SOURCE_DIR "/data"));
    // The first command accepted the big picture, so its folder, the temporary one, must be
    // proposed now.
    Command(CVeskView::kImageFileCommand);
    EXPECT_EQ(script.shownFolder, tmp.path());
}

TEST_F(InsertFixture, ATopLeftColourSettingMakesThatColourTransparent)
{
    OpenUnitZoom();
    profile.WriteProfileInt("Config", "ImageLUTrans", 1);
    // The whole picture is white, so its top left pixel is white and the key colour to expect is
    // known.
    ASSERT_EQ(view->InsertImageFile(Picture("white.png", 40, 40, Qt::white)), 1);
    const IMAGEEFFECT &e = static_cast<CLbImageParts *>(Front())->GetEffect();
    EXPECT_EQ(e.TransparencyOn(), 1);
    EXPECT_EQ(e.AutoTopLeftKey(), 1);
    // Masked to the 24 colour bits, so whatever the top byte holds does not count.
    EXPECT_EQ(e.KeyColor(0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(InsertFixture, DroppedPicturesKeepTheirPixelSizeAndShiftMakesThemTheBackground)
{
    OpenUnitZoom();
    QWidget *main = view->window();
    const QString png = Picture("drop.png", 640, 480);
    const QString gif = Bytes("drop.gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    // The drop position is given in coordinates of the main window, not of the view, hence the
    // mapping.
    const QPoint at = view->mapTo(main, Device(100, 50).toPoint());
    ASSERT_TRUE(view->DropImageFiles({png}, main, at, false));
    const CRectD box = Box(Front());
    // One unit per pixel. At 480 the picture is higher than the label's 423, yet it is not shrunk,
    // unlike one inserted from a file.
    EXPECT_NEAR(box.Width(), 640, 1);
    EXPECT_NEAR(box.Height(), 480, 1);
    EXPECT_NEAR(box.CenterPoint().x, 100, 1);
    EXPECT_NEAR(box.CenterPoint().y, 50, 1);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{Front()});
    // Adding and selecting the dropped picture make a single step.
    EXPECT_EQ(view->Host.UndoCount(), 1u);

    // JPEG and TIFF files come under every spelling of their extension.
    for (const auto &[name, format] : {std::pair{"photo.jpeg", "JPG"}, {"photo.JPE", "JPG"}, {"scan.tiff", "TIFF"}}) {
        SCOPED_TRACE(name);
        QImage img(32, 16, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        // The format is named outright, so that saving does not depend on Qt knowing the spelling
        // of the extension.
        ASSERT_TRUE(img.save(tmp.filePath(name), format));
        const size_t before = Page().GetParts().size();
        EXPECT_TRUE(view->DropImageFiles({tmp.filePath(name)}, main, at, false));
        ASSERT_EQ(Page().GetParts().size(), before + 1);
        ASSERT_EQ(Selection().size(), 1u);
        EXPECT_NEAR(Box(Selection().front()).Width(), 32, 1);
        // Takes the picture back so that the page holds one part again, as the checks after the
        // loop expect.
        view->Host.Undo();
    }
    ASSERT_EQ(Page().GetParts().size(), 1u);

    // Anything but pictures, or a point outside the view, is not ours.
    EXPECT_FALSE(view->DropImageFiles({png, tmp.filePath("notes.txt")}, main, at, false));
    EXPECT_FALSE(view->DropImageFiles({png}, main, QPoint(-5, -5), false));
    EXPECT_EQ(Page().GetParts().size(), 1u);

    // With Shift each file becomes the background in turn: the last stays.
    ASSERT_TRUE(view->DropImageFiles({png, gif}, main, at, true));
    auto *bg = dynamic_cast<CLbBackGround *>(Page().GetBackground());
    ASSERT_TRUE(bg && bg->GetImage());
    // A width of 1 is the GIF's, so the second file has replaced the 640 pixel PNG. The number of
    // parts stays the same because a background is not one of them.
    EXPECT_EQ(bg->GetImage()->GetWidth(), 1);
    EXPECT_EQ(Page().GetParts().size(), 1u);

    // A dropped file that cannot be read says so.
    EXPECT_TRUE(view->DropImageFiles({Bytes("bad.png", "x")}, main, at, false));
    EXPECT_EQ(messages.lastText(), QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの読み込みに失敗しました"));
    EXPECT_EQ(Page().GetParts().size(), 1u);
}

TEST_F(InsertFixture, TheBackgroundSheetReplacesOrRemovesTheBackgroundAndCancelKeepsIt)
{
    OpenUnitZoom();
    Command(CVeskView::kBackgroundCommand);
    auto *bg = dynamic_cast<CLbBackGround *>(Page().GetBackground());
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->m_fill.Color(), RGB(255, 240, 200));
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    script.accept = false;
    Command(CVeskView::kBackgroundCommand);
    // The same object must still be there. The scripted sheet has changed the background it was
    // given before cancelling, so this checks that the view threw that one away.
    EXPECT_EQ(Page().GetBackground(), bg);
    script.accept = true;
    script.removeBackground = true;
    Command(CVeskView::kBackgroundCommand);
    EXPECT_EQ(Page().GetBackground(), nullptr);
    view->Host.Undo();
    // Removing the background is an undo step as well, so one step back there is a background
    // again.
    EXPECT_NE(Page().GetBackground(), nullptr);
}

TEST_F(InsertFixture, ADroppedColumnBecomesAMergeFrameCentredOnTheSnappedPoint)
{
    OpenUnitZoom();
    // Near the label's right edge the frame still centres on the point.
    const QPoint screen = view->mapToGlobal(Device(400, 0).toPoint());
    EXPECT_EQ(view->DropMergeColumn(2, screen.x(), screen.y()), 0);
    ASSERT_TRUE(Is<CLbFrameParts>(Front()));
    EXPECT_EQ(static_cast<CLbFrameParts *>(Front())->m_nColumn, 2);
    EXPECT_NEAR(Box(Front()).CenterPoint().x, 400, 1);
    // The label ends at 432, so the frame hangs over its edge. A part placed by a click would have
    // been moved back onto the label; a dropped column is not.
    EXPECT_GT(Box(Front()).right, 432);
    EXPECT_EQ(Selection(), std::vector<CLbParts *>{Front()});
    view->SheetView = 1;
    // In the sheet view the drop is ignored, so the one frame from before remains alone.
    view->DropMergeColumn(2, screen.x(), screen.y());
    EXPECT_EQ(Page().GetParts().size(), 1u);
}

} // namespace

namespace {

TEST_F(InsertFixture, ABrowserPictureReplacesTheSelectedPicturesByTheFitChosen)
{
    OpenUnitZoom();
    struct Browser : ScriptedInsert {
        // asked collects the fit the view proposes, while mode is the fit the user picks instead.
        // Keeping them apart shows whether an answer influences the next question.
        std::vector<int> asked;
        int answer = IDYES, mode = 0;
        int AskImageReplace(CVeskView &, int &fitMode) override
        {
            asked.push_back(fitMode);
            fitMode = mode;
            return answer;
        }
    } browser;
    InsertServices::Install(&browser);
    const QString square = Picture("square.png", 50, 50);
    // Makes a fresh part for every call, since InsertBrowserPart is handed the pointer and puts
    // that very object to use.
    auto picture = [&] {
        auto *p = new CLbImageParts(CRectD(0, 0, 50, 50));
        EXPECT_TRUE(p->LoadImageFile(square));
        return p;
    };
    // A selected 40 x 20 mm picture takes the square one: the height, the
    // width or the frame is kept, the centre stays.
    const struct {
        int mode;
        double w, h;
    } cases[] = {{0, 200, 200}, {1, 400, 400}, {2, 400, 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // 400 x 200 units with its centre at (100, 50): (-100 + 300) / 2 and (-50 + 150) / 2. The
        // replacement must keep that centre in all three modes.
        auto *old = new CLbImageParts(CRectD(-100, -50, 300, 150));
        ASSERT_TRUE(old->LoadImageFile(Picture("wide.png", 80, 40)));
        Page().AddPart(old);
        Page().Select(old, 0);
        browser.mode = c.mode;
        view->InsertBrowserPart(picture(), 0);
        ASSERT_EQ(Page().GetParts().size(), 1u);
        CLbParts *made = Front();
        EXPECT_NE(made, old);
        EXPECT_EQ(Selection(), std::vector<CLbParts *>{made});
        EXPECT_EQ(static_cast<CLbImageParts *>(made)->GetImageDib()->GetWidth(), 50);
        EXPECT_NEAR(Box(made).Width(), c.w, 1);
        EXPECT_NEAR(Box(made).Height(), c.h, 1);
        EXPECT_NEAR(Box(made).CenterPoint().x, 100, 1);
        EXPECT_NEAR(Box(made).CenterPoint().y, 50, 1);
        // Undo brings the old picture back. It is then removed, so the next mode starts from an
        // empty page.
        view->Host.Undo();
        ASSERT_EQ(Page().GetParts().size(), 1u);
        Page().RemovePart(Front(), true);
    }
    // The frame fit, 2, is proposed each time, although 0 and 1 were answered before; the choice
    // is not carried over.
    EXPECT_EQ(browser.asked, (std::vector<int>{2, 2, 2}));

    // A locked picture is not asked about: the new one is added.
    auto *locked = new CLbImageParts(CRectD(-100, -50, 300, 150));
    ASSERT_TRUE(locked->LoadImageFile(square));
    locked->SetLocked(1);
    Page().AddPart(locked);
    Page().Select(locked, 0);
    view->InsertBrowserPart(picture(), 0);
    // Still three questions, so the locked picture was passed over without asking.
    EXPECT_EQ(browser.asked.size(), 3u);
    EXPECT_EQ(Page().GetParts().size(), 2u);

    // A stamp material arms the point tool for its clicks.
    view->InsertBrowserPart(picture(), 1);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Point);
    EXPECT_TRUE(dynamic_cast<CBanraiStampParts *>(view->ToolSet.m_point.m_pPart));
    InsertServices::Install(&script);
}

} // namespace

namespace {

TEST_F(InsertFixture, APictureEndsTheTextBeingEditedAndDropsItOnlyWhenEmpty)
{
    OpenUnitZoom();
    const QString png = Picture("p.png");
    Command(CVeskView::kTextCommand);
    // Opens an in-place edit of a new text that has nothing in it yet.
    Drag(-300, -150, -100, -50);
    ASSERT_NE(Page().m_pInPlaceEditPart, nullptr);
    ASSERT_EQ(view->InsertImageFile(png), 1);
    EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
    // The empty text is gone and the picture alone is left. Had the edit only been closed, there
    // would be two parts.
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_TRUE(Is<CLbImageParts>(Front()));

    Command(CVeskView::kTextCommand);
    Drag(0, 50, 200, 150);
    auto *text = dynamic_cast<CLbTextParts *>(Page().m_pInPlaceEditPart);
    ASSERT_NE(text, nullptr);
    // Gives the text some content while it is still being edited, which is the difference from the
    // first round.
    text->ReplaceText("abc");
    ASSERT_EQ(view->InsertImageFile(png), 1);
    // The first picture, the text that was kept, and the new picture.
    EXPECT_EQ(Page().GetParts().size(), 3u);
    // The selection has to pass from the text to the new picture, so that a following command does
    // not act on the text.
    EXPECT_TRUE(Page().IsSelected(Front()) && !Page().IsSelected(text));
}

} // namespace
