// The cutting menu: cut frames around the selection, the crop marks shown
// or not and their settings dialog.
#include "ToolFixture.h"

#include "codeparts/LbBarcodeParts.h"
#include "foundation/widgets/SpinEdit.h"
#include "parts/LbBezierParts.h"
#include "foundation/FDC.h"
#include "parts/AppServices.h"
#include "parts/LbFigParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "parts/PartGeometry.h"
#include "parts/TraceOutline.h"
#include "platform/DcRaster.h"
#include "platform/ui/CmdTarget.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/TomboSettingDlg.h"
#include "view/ViewServices.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kCircle = 32980, kRectangle = 32981, kOutline = 32982, kTomboSettings = 32985, kTomboToggle = 33020;

// An application with a cutting plotter that keeps the margins it is given.
struct PlotterServices : ViewServices {
    bool plotter = true;
    CropMargins margins;
    int marginWrites = 0;
    bool CropMarkFeature() override { return plotter; }
    CropMargins GetCropMargins(bool) override { return margins; }
    void SetCropMargins(const CropMargins &m) override
    {
        margins = m;
        ++marginWrites;
    }
};

struct Cutting : ViewFixture {
    PlotterServices services;
    ViewServices *previous = nullptr;
    void SetUp() override
    {
        ViewFixture::SetUp();
        previous = ViewServices::Install(&services);
    }
    void TearDown() override
    {
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
    bool Enabled(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state.m_enabled;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
    CLbFigParts *Square(double cx, double cy, double side)
    {
        CLbFigParts *part = sample::Figure(CLbFigParts::ROUND_RECT, cx - side / 2, cy - side / 2, cx + side / 2,
                                           cy + side / 2, RGB(255, 0, 0));
        view->CurPage->AddPart(part);
        view->CurPage->Select(part, 0);
        return part;
    }
    static CRectD Box(CLbParts *part) { return ToolFixture::Box(part); }
};

TEST_F(Cutting, CircleAndRectangleFramesSurroundTheSquareWithTheCutLine)
{
    Open();
    view->CurPage->RemoveAll();
    // A 40 mm square at (100, 50): the frames are 44 mm across its box,
    // the circle through the corners of that box.
    struct Case {
        unsigned command;
        int kind;
        double side;
    } cases[] = {{kCircle, CLbFigParts::ELLIPSE, std::sqrt(2.0) * 440}, {kRectangle, CLbFigParts::ROUND_RECT, 440}};
    for (const Case &c : cases) {
        CLbFigParts *square = Square(100, 50, 400);
        ASSERT_TRUE(Enabled(c.command));
        Run(c.command);
        const auto &selection = view->CurPage->GetSelection();
        ASSERT_EQ(selection.size(), 1u);
        auto *frame = dynamic_cast<CLbFigParts *>(selection.front());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame, square);
        EXPECT_EQ(frame->GetKind(), c.kind);
        const CRectD box = Box(frame);
        EXPECT_NEAR(box.Width(), c.side, 0.5) << c.command;
        EXPECT_NEAR(box.Height(), c.side, 0.5) << c.command;
        EXPECT_NEAR((box.left + box.right) / 2, 100, 0.5);
        EXPECT_NEAR((box.top + box.bottom) / 2, 50, 0.5);
        EXPECT_EQ(frame->Look().pen.nLineType, 6);
        EXPECT_EQ(frame->Look().pen.dWidth, 0.0);
        EXPECT_EQ(frame->Look().pen.crColor, 0u);
        EXPECT_EQ(frame->Look().fill.nFillMode, 0);
        // The frame lies in front of the square, which stays.
        EXPECT_EQ(view->CurPage->GetParts().front(), frame);
        EXPECT_EQ(view->CurPage->GetParts().size(), 2u);
        view->CurPage->RemoveAll();
    }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(Cutting, ThreeFramesAreSelectedAndOneUndoTakesThemAway)
{
    Open();
    view->CurPage->RemoveAll();
    Square(-200, 0, 100);
    Square(0, 0, 100);
    Square(200, 0, 100);
    Run(kRectangle);
    EXPECT_EQ(view->CurPage->GetParts().size(), 6u);
    EXPECT_EQ(view->CurPage->GetSelection().size(), 3u);
    for (CLbParts *p : view->CurPage->GetSelection())
        EXPECT_EQ(static_cast<CLbFigParts *>(p)->Look().pen.nLineType, 6);
    view->Host.Undo();
    EXPECT_EQ(view->CurPage->GetParts().size(), 3u);
}

TEST_F(Cutting, FramesNeedAnUnlockedSelectionAndTheOutlineATraceablePart)
{
    Open();
    view->CurPage->RemoveAll();
    EXPECT_FALSE(Enabled(kCircle));
    CLbFigParts *square = Square(0, 0, 200);
    for (unsigned id : {kCircle, kRectangle, kOutline})
        EXPECT_TRUE(Enabled(id)) << id;
    square->SetLocked(1);
    for (unsigned id : {kCircle, kRectangle, kOutline})
        EXPECT_FALSE(Enabled(id)) << id;
    square->SetLocked(0);
    auto *table = new CLbHyouParts;
    table->AddPoint(CPointD(-300, -150));
    table->SetTableSize(254, 254);
    view->CurPage->AddPart(table);
    view->CurPage->Select(table, 0);
    EXPECT_TRUE(Enabled(kRectangle));
    EXPECT_FALSE(Enabled(kOutline));
    view->SheetView = 1;
    EXPECT_FALSE(Enabled(kRectangle));
}

TEST_F(Cutting, TheOutlineFrameIsATracedCurveOnTheCutLine)
{
    Open();
    view->CurPage->RemoveAll();
    CLbFigParts *square = Square(0, 0, 200);
    Run(kOutline);
    const auto &selection = view->CurPage->GetSelection();
    ASSERT_FALSE(selection.empty());
    EXPECT_FALSE(view->CurPage->IsSelected(square));
    for (CLbParts *p : selection) {
        auto *curve = dynamic_cast<CLbBezierParts *>(p);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->Look().pen.nLineType, 6);
        // Around the square, not inside it.
        const CRectD box = Box(curve);
        EXPECT_LT(box.left, -100);
        EXPECT_GT(box.right, 100);
    }
    EXPECT_EQ(view->PointEditMode, 1);
}

TEST_F(Cutting, EveryOutlineLiesOutsideThePartAndCentredOnIt)
{
    // A rectangle, a thin bar (traced at 1000 cells across), an ellipse
    // with a 5-unit pen and an unfilled ring with a 40-unit pen, outlined
    // with and without Shift. Every anchor and the middle of every curve
    // segment lie outside what the part paints, round the ring's hole too,
    // and no farther than the margin allows; on every side the outline
    // keeps the same distance as on the opposite side.
    Open();
    struct Case {
        const char *what;
        int kind;
        double l, t, r, b, pen;
        size_t curves;
    } cases[] = {
        {"rectangle", CLbFigParts::RECTANGLE, -223.3, -177.7, 241.9, 196.1, 5, 1},
        {"bar", CLbFigParts::RECTANGLE, -301.7, -9.3, 303.1, 11.9, 5, 1},
        {"ellipse", CLbFigParts::ELLIPSE, -251.1, -193.9, 233.7, 201.3, 5, 1},
        {"ring", CLbFigParts::ELLIPSE, -271.3, -260.9, 263.7, 258.1, 40, 2},
    };
    for (const Case &c : cases) {
        for (bool shift : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (shift ? " with Shift" : ""));
            view->CurPage->RemoveAll();
            CLbFigParts *part = sample::Figure(c.kind, c.l, c.t, c.r, c.b, RGB(255, 0, 0));
            part->Look().pen.dWidth = c.pen;
            if (c.curves == 2)
                part->Look().fill.nFillMode = 0;
            view->CurPage->AddPart(part);
            view->CurPage->Select(part, 0);
            // One cell of the trace's mask, in layout units.
            CPointD extent[4];
            part->GetOutlinePolygon(extent, 5.0);
            const IntRect box = BoxOf(4, extent).ToCRect();
            int maskWidth, maskHeight;
            TraceMaskSize(box.Width(), box.Height(), maskWidth, maskHeight);
            const double cell = double(box.Width()) / (maskWidth - 2);

            QTest::keyPress(view->windowHandle(), Qt::Key_Shift, shift ? Qt::ShiftModifier : Qt::NoModifier);
            ASSERT_EQ(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier), shift);
            Run(kOutline);
            QTest::keyRelease(view->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
            // How far a point lies outside what the part paints: its
            // distance from the shape's edge less the pen's half width
            // (round joins), negative inside a filled shape; and the side
            // of the shape it lies by (left, right, top, bottom). A
            // rectangle is drawn with its corners at whole units.
            Case drawn = c;
            if (c.kind == CLbFigParts::RECTANGLE) {
                const CRectD bound = PartBox(part);
                drawn.l = std::round(bound.left), drawn.t = std::round(bound.top);
                drawn.r = std::round(bound.right), drawn.b = std::round(bound.bottom);
            }
            const double cx = (drawn.l + drawn.r) / 2, cy = (drawn.t + drawn.b) / 2, a = (drawn.r - drawn.l) / 2,
                         b = (drawn.b - drawn.t) / 2;
            std::vector<CPointD> edge;
            for (int i = 0; i < 4000; ++i) {
                const double t = 2 * M_PI * i / 4000;
                if (c.kind == CLbFigParts::ELLIPSE) {
                    edge.push_back({cx + a * std::cos(t), cy + b * std::sin(t)});
                } else {
                    const double u = 4.0 * i / 4000, f = u - std::floor(u);
                    const int side = int(u);
                    edge.push_back(side == 0   ? CPointD(drawn.l + f * 2 * a, drawn.t)
                                   : side == 1 ? CPointD(drawn.r, drawn.t + f * 2 * b)
                                   : side == 2 ? CPointD(drawn.r - f * 2 * a, drawn.b)
                                               : CPointD(drawn.l, drawn.b - f * 2 * b));
                }
            }
            auto measure = [&](CPointD p, int &side) {
                double d = 1e9;
                CPointD nearest;
                for (const CPointD &e : edge) {
                    const double to = std::hypot(p.x - e.x, p.y - e.y);
                    if (to < d)
                        d = to, nearest = e;
                }
                const double nx = (nearest.x - cx) / a, ny = (nearest.y - cy) / b;
                side = std::abs(nx) > std::abs(ny) ? (nx < 0 ? 0 : 1) : (ny < 0 ? 2 : 3);
                const bool in =
                    c.curves == 1 &&
                    (c.kind == CLbFigParts::ELLIPSE ? std::hypot((p.x - cx) / a, (p.y - cy) / b) < 1
                                                    : p.x > drawn.l && p.x < drawn.r && p.y > drawn.t && p.y < drawn.b);
                return (in ? -d : d) - c.pen / 2;
            };
            const auto &selection = view->CurPage->GetSelection();
            ASSERT_EQ(selection.size(), c.curves);
            for (CLbParts *traced : selection) {
                auto *curve = dynamic_cast<CLbBezierParts *>(traced);
                ASSERT_NE(curve, nullptr);
                const CPointD *pt = curve->PointArray();
                double sum[4] = {}, count[4] = {};
                auto check = [&](CPointD p, const char *what, int i, bool anchor) {
                    int side;
                    const double out = measure(p, side);
                    EXPECT_GT(out, 0) << what << " " << i << " at " << p.x << "," << p.y;
                    // The margin (about 2 or 9 cells), with the square
                    // stamp's corners and the curve between anchors.
                    EXPECT_LT(out, (shift ? 4.5 : 11.5) * cell) << what << " " << i << " at " << p.x << "," << p.y;
                    if (!anchor)
                        return;
                    sum[side] += out;
                    ++count[side];
                };
                // A closed curve's closing segment runs from its last
                // anchor back to its first.
                const int segments = curve->GetSegmentCount() + (curve->IsClosed() ? 1 : 0);
                for (int i = 0; i < segments; ++i) {
                    const CPointD *q = pt + 3 * i;
                    check(q[0], "anchor", i, true);
                    check(CPointD((q[0].x + 3 * q[1].x + 3 * q[2].x + q[3].x) / 8,
                                  (q[0].y + 3 * q[1].y + 3 * q[2].y + q[3].y) / 8),
                          "middle of segment", i, false);
                }
                // Opposite sides alike where the trace puts the outline, at
                // its anchors (the curve between them is the curve's own).
                // Up to a unit and a half comes from the part's own drawing:
                // curves flattened half a unit toward the bottom right, and
                // a wide pen's odd pixel to the right and below.
                double mean[4] = {sum[0] / count[0], sum[1] / count[1], sum[2] / count[2], sum[3] / count[3]};
                if (c.kind == CLbFigParts::RECTANGLE) {
                    // Beside a rectangle (where the tight outline has its
                    // anchors at the corners alone) the outline's sides are
                    // how far its anchors reach out across each edge.
                    std::vector<CPointD> anchors;
                    for (int i = 0; i <= curve->GetSegmentCount(); ++i)
                        anchors.push_back(pt[3 * i]);
                    const CRectD reach = BoxOf(int(anchors.size()), anchors.data());
                    const double half = c.pen / 2;
                    mean[0] = drawn.l - half - reach.left;
                    mean[1] = reach.right - drawn.r - half;
                    mean[2] = drawn.t - half - reach.top;
                    mean[3] = reach.bottom - drawn.b - half;
                }
                const double tolerance = 0.3 * cell + 1.5;
                EXPECT_NEAR(mean[0], mean[1], tolerance) << "left and right, a cell being " << cell;
                EXPECT_NEAR(mean[2], mean[3], tolerance) << "top and bottom, a cell being " << cell;
                if (c.kind != CLbFigParts::RECTANGLE || shift)
                    continue;
                // The even outline rounds every corner of the rectangle
                // alike, the one where its trace starts too: the curve keeps
                // the same distance from each corner.
                std::vector<double> corner;
                for (CPointD k : {CPointD(drawn.l, drawn.t), CPointD(drawn.r, drawn.t), CPointD(drawn.r, drawn.b),
                                  CPointD(drawn.l, drawn.b)}) {
                    double nearest = 1e9;
                    for (int i = 0; i < segments; ++i)
                        for (int j = 0; j < 32; ++j) {
                            const CPointD q = BezierPointAt(j / 32.0, pt + 3 * i);
                            nearest = std::min(nearest, std::hypot(q.x - k.x, q.y - k.y));
                        }
                    corner.push_back(nearest);
                }
                const auto [least, most] = std::minmax_element(corner.begin(), corner.end());
                EXPECT_LT(*most - *least, 1.5 * cell) << "corners " << corner[0] << ", " << corner[1] << ", "
                                                      << corner[2] << ", " << corner[3] << "; a cell being " << cell;
            }
        }
    }
}

TEST_F(Cutting, CropMarksToggleOnlyWithAPlotter)
{
    Open();
    view->PrintTonbo = 1;
    services.plotter = false;
    EXPECT_FALSE(Enabled(kTomboToggle));
    EXPECT_FALSE(Enabled(kTomboSettings));
    services.plotter = true;
    ui::CmdUI state(kTomboToggle);
    view->OnCmdMsg(kTomboToggle, &state);
    EXPECT_TRUE(state.m_enabled);
    EXPECT_EQ(state.m_check, 1);
    Run(kTomboToggle);
    EXPECT_EQ(view->PrintTonbo, 0);
    EXPECT_EQ(profile.GetProfileInt("Config", "PrintTonbo", -1), 0);
}

TEST_F(Cutting, CropMarkSettingsRefuseWhatIsNoMarginTurnAndStoreWhatChanged)
{
    Open();
    view->PrintTonbo = 0;
    // Upright: a margin out of range or no number is refused with the
    // field's message, its text kept and selected; nothing is stored until
    // every field holds a number of its range. The length is truncated to
    // 0.1 mm.
    {
        SheetDialog::ModalResponder respond([&](SheetDialog &d) {
            auto &dlg = static_cast<CTomboSettingDlg &>(d);
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_EQ(dlg.m_top->text(), "25.0");
            const struct {
                CSpinEdit *edit;
                const char *text, *said;
            } refused[] = {{dlg.m_top, "60", "上端からの位置は 25.0～50.0mm の間で指定して下さい"},
                           {dlg.m_top, "30,5", "数値を入力してください。"},
                           {dlg.m_top, "abc", "数値を入力してください。"},
                           {dlg.m_top, "", "上端からの位置は 25.0～50.0mm の間で指定して下さい"},
                           {dlg.m_bottom, "4", "下端からの位置は 5.0～30.0mm の間で指定して下さい"},
                           {dlg.m_length, "50.5", "幅は 5.0～50.0mm の間で指定して下さい"}};
            for (const auto &c : refused) {
                SCOPED_TRACE(c.text);
                for (CSpinEdit *e : {dlg.m_top, dlg.m_bottom, dlg.m_length})
                    e->setText("25");
                c.edit->setText(QString::fromUtf8(c.text));
                const size_t before = messages.shown.size();
                dlg.OnOK();
                ASSERT_EQ(messages.shown.size(), before + 1) << "refused without a word";
                EXPECT_EQ(messages.shown.back().text, QString::fromUtf8(c.said));
                EXPECT_TRUE(messages.shown.back().type & MB_ICONEXCLAMATION);
                EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.text));
                EXPECT_EQ(c.edit->selectedText(), c.edit->text());
                EXPECT_EQ(services.marginWrites, 0);
            }
            dlg.m_top->setText("50");
            dlg.m_bottom->setText("5");
            dlg.m_length->setText("12.34");
            dlg.OnOK();
        });
        Run(kTomboSettings);
    }
    EXPECT_EQ(services.margins.top, 50.0);
    EXPECT_EQ(services.margins.bottom, 5.0);
    EXPECT_EQ(services.marginWrites, 1);
    EXPECT_EQ(view->TomboLength, 123);
    EXPECT_EQ(profile.GetProfileInt("Settings", "TomboLength", -1), 123);
    EXPECT_EQ(view->PrintTonbo, 0);

    // Across: "上端から" edits the upright sheet's left margin.
    doc->Portrait = 0;
    {
        SheetDialog::ModalResponder respond([&](SheetDialog &d) {
            auto &dlg = static_cast<CTomboSettingDlg &>(d);
            EXPECT_EQ(dlg.m_right->text(), "50.0"); // the top margin
            dlg.m_top->setText("20");
            dlg.OnOK();
        });
        Run(kTomboSettings);
    }
    EXPECT_EQ(services.margins.left, 20.0);
    EXPECT_EQ(services.margins.top, 50.0);

    // Only the length changed: the margins are not written again.
    const int writes = services.marginWrites;
    {
        SheetDialog::ModalResponder respond([&](SheetDialog &d) {
            auto &dlg = static_cast<CTomboSettingDlg &>(d);
            dlg.m_length->setText("8");
            dlg.OnOK();
        });
        Run(kTomboSettings);
    }
    EXPECT_EQ(services.marginWrites, writes);
    EXPECT_EQ(view->TomboLength, 80);

    // Cancel keeps everything, the show-and-print check too.
    {
        SheetDialog::ModalResponder respond([&](SheetDialog &d) {
            auto &dlg = static_cast<CTomboSettingDlg &>(d);
            dlg.m_show->setChecked(true);
            dlg.m_length->setText("30");
            dlg.OnCancel();
        });
        Run(kTomboSettings);
    }
    EXPECT_EQ(view->PrintTonbo, 0);
    EXPECT_EQ(view->TomboLength, 80);
}

} // namespace

TEST_F(Cutting, NoOutlineCrossesWhatThePartPaints)
{
    // A star picture with clear pixels round it (300 x 300 pixels shown
    // 63 mm wide: its sharp tips) and a line of text, outlined with and
    // without Shift: drawn 4 pixels to the unit, every point along every
    // traced curve lands on a pixel the part leaves white.
    struct Measuring : AppServices {
        FontTextMetrics fonts;
        TextMetricsProvider *GetTextMetrics() override { return &fonts; }
    } measuring;
    AppServices *previousApp = AppServices::Install(&measuring);
    Open();
    QImage star(300, 300, QImage::Format_ARGB32);
    star.fill(Qt::transparent);
    {
        QPainter p(&star);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 55.0 : 148.0;
            const QPointF q(150 + r * std::cos(a), 152 + r * std::sin(a));
            k ? path.lineTo(q) : path.moveTo(q);
        }
        path.closeSubpath();
        p.fillPath(path, QColor(200, 40, 40));
    }
    std::function<CLbParts *()> makers[] = {
        [&]() -> CLbParts * {
            auto *picture = new CLbImageParts(CRectD(-315, -315, 315, 315));
            EXPECT_TRUE(picture->SetPicture(star));
            return picture;
        },
        []() -> CLbParts * {
            auto *text = new CLbTextParts;
            text->m_layout.SetDirection(1);
            text->SetTextFrame(CRectD(-200, -40, 200, 40));
            text->ReplaceText("Vesk!");
            return text;
        },
    };
    for (const auto &make : makers) {
        for (bool shift : {false, true}) {
            view->CurPage->RemoveAll();
            CLbParts *part = make();
            SCOPED_TRACE(std::string(part->GetRuntimeClass()->name) + (shift ? " with Shift" : ""));
            view->CurPage->AddPart(part);
            view->CurPage->Select(part, 0);
            QTest::keyPress(view->windowHandle(), Qt::Key_Shift, shift ? Qt::ShiftModifier : Qt::NoModifier);
            Run(kOutline);
            QTest::keyRelease(view->windowHandle(), Qt::Key_Shift, Qt::NoModifier);

            CPointD c[4];
            part->GetOutlinePolygon(c, 80.0);
            const IntRect box = BoxOf(4, c).ToCRect();
            constexpr int kScale = 4;
            RasterDc dc(box.Width() * kScale, box.Height() * kScale);
            dc.FillRect({0, 0, box.Width() * kScale, box.Height() * kScale}, Brush::Solid(RGB(255, 255, 255)));
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetViewportExt(box.Width() * kScale, box.Height() * kScale);
            dc.SetWindowOrg(box.left, box.top);
            dc.SetWindowExt(box.Width(), box.Height());
            part->Draw(&dc, nullptr);
            dc.End();
            const auto &selection = view->CurPage->GetSelection();
            ASSERT_FALSE(selection.empty());
            for (CLbParts *traced : selection) {
                auto *curve = dynamic_cast<CLbBezierParts *>(traced);
                ASSERT_NE(curve, nullptr);
                const CPointD *p = curve->PointArray();
                int crossings = 0;
                // The closing segment too.
                for (int i = 0; i <= curve->GetSegmentCount(); ++i)
                    for (int j = 0; j < 16; ++j) {
                        const CPointD q = BezierPointAt(j / 16.0, p + 3 * i);
                        const int x = int((q.x - box.left) * kScale), y = int((q.y - box.top) * kScale);
                        ASSERT_TRUE(x >= 0 && y >= 0 && x < dc.Image().width() && y < dc.Image().height());
                        if ((dc.Image().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                            ++crossings;
                    }
                EXPECT_EQ(crossings, 0);
            }
        }
    }
    AppServices::Install(previousApp);
}
