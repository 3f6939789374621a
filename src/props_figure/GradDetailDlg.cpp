/*
 * Edits one gradient record through a column of sliders whose number and meaning depend on the
 * gradient's type. Opening the dialog saves a copy of the record, builds the rows for its type and
 * loads the sliders from it; from then on each slider move writes straight into m_grad and
 * repaints the preview, which reads the same record. The type must be set before the dialog opens,
 * as the rows are not rebuilt afterwards. Nothing in this class undoes the edits on cancel, so the
 * host must ignore m_grad then.
 */
#include "props_figure/GradDetailDlg.h"

#include "props_figure/GradPaint.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace {

// Role codes of the slider rows.
enum : int {
    // A code ties a row to its label, range, reading and writing in the four switches and tests
    // below. A new code needs its own case there, since the defaults treat it as the change step.
    kMoveX = 10,
    kMoveY = 11,
    kTurn = 20,
    kZoom = 30,
    kAmount = 40,
    kRatio = 41,
    kAspect = 50,
    kFlipStep = 60,
    kRays = 70,
    kChangeStep = 80,
};

QString RowLabel(int code)
{
    switch (code) {
    case kMoveX: return QStringLiteral("横移動");
    case kMoveY: return QStringLiteral("縦移動");
    case kTurn: return QStringLiteral("回転");
    case kZoom: return QStringLiteral("拡大");
    case kAmount: return QStringLiteral("色の量");
    case kRatio: return QStringLiteral("割合");
    case kAspect: return QStringLiteral("縦横比");
    case kFlipStep: return QStringLiteral("反転間隔");
    case kRays: return QStringLiteral("放射数");
    default: return QStringLiteral("変化間隔");
    }
}

// Holds a reference to the dialog's record, not a copy, so after a change to m_grad an update() is
// enough to show it.
class Preview : public QWidget
{
public:
    Preview(QWidget *parent, const GRADPARAM &g) : QWidget(parent), m_g(g) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        grad::PaintGradient(p, rect().adjusted(1, 1, -1, -1), m_g, 64);
    }

private:
    const GRADPARAM &m_g;
};

} // namespace

CGradDetailDlg::CGradDetailDlg(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("グラデーション詳細設定"));
    setFixedSize(500, 230);
    m_frame = new QWidget(this);
    ui::SetControlId(m_frame, 1653);
    m_frame->setGeometry(12, 12, 300, 170);
    m_frame->hide();
    auto *caption = new QLabel(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), this);
    ui::SetControlId(caption, 1656);
    caption->setGeometry(330, 8, 150, 16);
    m_preview = new Preview(this, m_grad);
    ui::SetControlId(m_preview, 1372);
    m_preview->setGeometry(330, 26, 150, 120);
    auto button = [this](const QString &text, unsigned id, int x) {
        auto *b = new QPushButton(text, this);
        ui::SetControlId(b, id);
        b->setGeometry(x, 192, 86, 26);
        return b;
    };
    QPushButton *ok = button(QStringLiteral("OK(&O)"), 1, 130);
    ok->setDefault(true);
    QPushButton *cancel = button(QStringLiteral("ｷｬﾝｾﾙ(&C)"), 2, 222);
    QPushButton *help = button(QStringLiteral("ﾍﾙﾌﾟ(&H)"), 57670, 314);
    help->setEnabled(false);
    QPushButton *reset = button(QStringLiteral("ﾘｾｯﾄ(&R)"), 1392, 406);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
}

// Several codes share a field: zoom and ratio both use wParam1, while amount, aspect, flip step,
// rays and change step all use wParam2. Each list here has at most one code for either field; two
// in one list would make their sliders overwrite each other's value.
std::vector<int> CGradDetailDlg::RowCodes(int type, bool *sharpBox)
{
    bool sharp = false;
    std::vector<int> codes;
    switch (type) {
    case 4: codes = {kAmount, kRatio}; break;
    case 5:
    case 7: codes = {kMoveX, kMoveY, kTurn, kZoom}, sharp = true; break;
    case 6: codes = {kMoveX, kMoveY, kTurn, kZoom, kAspect}; break;
    case 8:
    case 12: codes = {kMoveX, kMoveY, kTurn, kZoom, kAspect}, sharp = true; break;
    case 9: codes = {kMoveX, kMoveY, kTurn, kZoom, kFlipStep}, sharp = true; break;
    case 10: codes = {kMoveX, kMoveY, kTurn, kZoom}; break;
    case 11: codes = {kMoveX, kMoveY, kTurn, kZoom, kRays}, sharp = true; break;
    case 13: codes = {kMoveX, kMoveY, kTurn, kZoom, kChangeStep}; break;
    default: codes = {kMoveX, kMoveY, kTurn}; break;
    }
    if (sharpBox)
        *sharpBox = sharp;
    return codes;
}

bool CGradDetailDlg::OnInitDialog()
{
    // Taken before any slider exists, so Reset gets back the exact record, including values finer
    // than a slider step.
    m_saved = m_grad;
    BuildRows();
    LoadSliders();
    m_preview->update();
    return true;
}

// Removes the rows of an earlier run first, so the dialog can be opened again with another type.
// Deleting a slider also drops its connection, and with it the old row number the lambda captured.
void CGradDetailDlg::BuildRows()
{
    for (Row &r : m_rows) {
        delete r.label;
        delete r.slider;
    }
    m_rows.clear();
    delete m_sharp;
    m_sharp = nullptr;

    bool sharp = false;
    const std::vector<int> codes = RowCodes(m_grad.nShape, &sharp);
    // The hidden frame serves as a layout guide: rows start at its top-left corner, 25 pixels
    // apart. With the top at 12, the third row sits at 62, and a sharp box below five rows at 12 +
    // 125 + 5 = 142.
    const QRect f = m_frame->geometry();
    for (size_t i = 0; i < codes.size() && i < 6; ++i) {
        const int top = f.top() + 25 * int(i);
        auto *label = new QLabel(RowLabel(codes[i]), this);
        label->setGeometry(f.left(), top + 5, 65, 15);
        auto *slider = new QSlider(Qt::Horizontal, this);
        ui::SetControlId(slider, 1786 + unsigned(i));
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setGeometry(f.left() + 65, top, f.width() - 65, 20);
        slider->setRange(-50, 50);
        slider->setValue(0);
        slider->setTickInterval(10);
        const int row = int(i);
        connect(slider, &QSlider::valueChanged, this, [this, row](int v) {
            if (!m_loading)
                SliderMoved(row, v);
        });
        // Qt does not show a child added to an already visible parent by itself, so each new
        // widget is shown explicitly.
        label->show();
        slider->show();
        m_rows.push_back({codes[i], label, slider});
    }
    if (sharp) {
        m_sharp = new QCheckBox(QStringLiteral("色の境目をｼｬｰﾌﾟにする"), this);
        ui::SetControlId(m_sharp, 1788);
        m_sharp->setGeometry(f.left(), f.top() + 25 * int(m_rows.size()) + 5, 200, 15);
        connect(m_sharp, &QCheckBox::toggled, this, [this](bool on) {
            if (!m_loading)
                SetSharp(on);
        });
        m_sharp->show();
    }
}

// The ranges are in slider steps, not record units: a flip step of 0 to 10 stands for 0 to 100 in
// wParam2, and 0 to 20 rays steps likewise for 0 to 100. SliderValue and SliderMoved do the
// scaling and must stay in line with these limits.
void CGradDetailDlg::SliderRange(int code, int &lo, int &hi, int &tick) const
{
    lo = 0;
    hi = 100;
    tick = 10;
    if (code == kTurn)
        hi = 360, tick = 45;
    else if (code == kAspect && m_grad.nShape == 12)
        hi = 10, tick = 1;
    else if (code == kFlipStep)
        hi = 10, tick = 1;
    else if (code == kRays)
        hi = 20, tick = 2;
}

// The inverse of SliderMoved, apart from rounding. Zoom runs backwards: wParam1 30 shows as 70,
// and 70 is written back as 100 - 70 = 30. Divisions and the casts cut off the remainder, so a
// flip step of 47 shows as 4.
int CGradDetailDlg::SliderValue(int code) const
{
    switch (code) {
    case kMoveX: return int(m_grad.ptOffset.x);
    case kMoveY: return int(m_grad.ptOffset.y);
    case kTurn: return int(m_grad.dAngle);
    case kZoom: return 100 - m_grad.wParam1;
    case kAmount: return m_grad.wParam2;
    case kRatio: return m_grad.wParam1;
    case kAspect: return m_grad.nShape == 12 ? m_grad.wParam2 / 10 : m_grad.wParam2;
    case kFlipStep: return m_grad.wParam2 / 10;
    case kRays: return m_grad.wParam2 / 5;
    default: return m_grad.wParam2;
    }
}

void CGradDetailDlg::LoadSliders()
{
    // Setting a range or value emits valueChanged. Without this flag, loading a flip step of 47
    // would move the slider to 4 and write 40 back into the record; with it the record keeps 47
    // until the user moves that slider.
    m_loading = true;
    for (Row &r : m_rows) {
        int lo, hi, tick;
        SliderRange(r.code, lo, hi, tick);
        r.slider->setRange(lo, hi);
        r.slider->setTickInterval(tick);
        r.slider->setValue(SliderValue(r.code));
    }
    if (m_sharp)
        m_sharp->setChecked(m_grad.wFlags & 1);
    m_loading = false;
}

void CGradDetailDlg::SliderMoved(int row, int v)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    switch (m_rows[size_t(row)].code) {
    case kMoveX: m_grad.ptOffset.x = v; break;
    case kMoveY: m_grad.ptOffset.y = v; break;
    case kTurn: m_grad.dAngle = v; break;
    case kZoom: m_grad.wParam1 = uint16_t(100 - v); break;
    case kAmount: m_grad.wParam2 = uint16_t(v); break;
    case kRatio: m_grad.wParam1 = uint16_t(v); break;
    case kAspect: m_grad.wParam2 = uint16_t(m_grad.nShape == 12 ? v * 10 : v); break;
    case kFlipStep: m_grad.wParam2 = uint16_t(v * 10); break;
    case kRays: m_grad.wParam2 = uint16_t(v * 5); break;
    default: m_grad.wParam2 = uint16_t(v); break;
    }
    m_preview->update();
}

// Changes bit 0 alone and keeps the other flags: 5 becomes 4 when switched off.
void CGradDetailDlg::SetSharp(bool on)
{
    m_grad.wFlags = uint16_t(on ? (m_grad.wFlags | 1) : (m_grad.wFlags & ~1));
    m_preview->update();
}

void CGradDetailDlg::Reset()
{
    m_grad = m_saved;
    LoadSliders();
    // The sliders were loaded with their handlers muted, so the preview has to be repainted here.
    m_preview->update();
}

// Null when the current type has no row with that code.
QSlider *CGradDetailDlg::SliderOf(int code) const
{
    for (const Row &r : m_rows)
        if (r.code == code)
            return r.slider;
    return nullptr;
}
