/*
 * Edits a list of guide lines on an area, either the sheet or a label, through a picture, four
 * number fields and a kind box. The members for position and size hold the guide at m_nCurrent:
 * loadCurrent fills them from the list, StoreGuide writes them back as two corner points, and
 * UpdateControls shows them. Typed or stepped numbers that fit the area go into the list at once;
 * others stay only in their field. On OK, TakeShownGuide must first bring in or refuse what the
 * fields show, and then the whole list is checked before the dialog closes.
 */
#include "sheets/dialogs/UserSheetSubline.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace sheetdlg;

namespace {
QString number15(double v)
{
    // Fifteen digits keep what was typed but hide binary rounding: 0.1 + 0.2 shows as 0.3, where
    // 17 digits would show 0.30000000000000004.
    return QString::number(v, 'g', 15);
}
} // namespace

CUserSheetSubline::CUserSheetSubline(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("補助線の指定"));
    m_areaCaption = named(new QLabel(QStringLiteral("ﾗﾍﾞﾙ情報"), this), 1242);
    m_picture = named(new PictureFrame(this), 1406);
    m_picture->setMinimumSize(260, 200);
    m_picture->onPaint = [this](QPainter &p, const QRect &r) { paintPicture(p, r); };
    m_picture->onPress = [this](const QPoint &p) { OnLButtonDown(p); };
    m_guideCaption = named(new QLabel(QStringLiteral("補助線の切換え"), this), 1243);
    m_guideCaption->setMinimumWidth(170);

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(m_guideCaption);
    addStepButtons(switchRow, [this](int which) { OnSwitchGuide(Switch(which)); });
    switchRow->addStretch();

    auto *fields = new QGridLayout;
    m_kindCombo = named(new QComboBox(this), 1573);
    // The order fixes the kind numbers: 0 rectangle, 1 ellipse, 2 straight line, as paintPicture
    // draws them.
    for (const char *kind : {"四角", "円", "直線"})
        m_kindCombo->addItem(QString::fromUtf8(kind));
    // activated comes only from the user's choice, not from setCurrentIndex, so showing a guide
    // doesn't run OnKindChanged. It also comes when the same entry is chosen again, which
    // OnKindChanged filters out.
    connect(m_kindCombo, &QComboBox::activated, this, [this] { OnKindChanged(); });
    fields->addWidget(new QLabel(QStringLiteral("種類"), this), 0, 0);
    fields->addWidget(m_kindCombo, 0, 1, 1, 3);
    // The rows stand in the order of Field (X, Y, Width, Height), since the row number is cast to
    // it below. The pointer arrays in the other methods rely on the same order.
    const struct {
        int edit, spin;
        const char *label;
    } ids[4] = {{1363, 1365, "横(&X)"}, {1368, 1369, "縦(&Y)"}, {1482, 1483, "幅(&W)"}, {1484, 1485, "高さ(&I)"}};
    for (int f = 0; f < 4; ++f) {
        m_edits[f] = named(new QLineEdit(this), ids[f].edit);
        m_edits[f]->setFixedWidth(70);
        SetNumberHints(m_edits[f], true);
        m_spins[f] = named(new SpinButton(this), ids[f].spin);
        fields->addWidget(new QLabel(QString::fromUtf8(ids[f].label), this), f + 1, 0);
        fields->addWidget(m_edits[f], f + 1, 1);
        fields->addWidget(m_spins[f], f + 1, 2);
        fields->addWidget(new QLabel(QStringLiteral("mm"), this), f + 1, 3);
        const Field field = Field(f);
        // textEdited reports typing only. The setText calls in UpdateData and OnSpinGuideField
        // therefore don't come back here as edits.
        connect(m_edits[f], &QLineEdit::textEdited, this, [this, field] { OnChangeGuideField(field); });
        m_spins[f]->onStep = [this, field](int step) { OnSpinGuideField(field, step); };
    }
    auto *editButtons = new QHBoxLayout;
    QPushButton *add = makeButton(1002, QStringLiteral("追加(&A)"));
    QPushButton *remove = makeButton(1095, QStringLiteral("削除(&D)"));
    connect(add, &QPushButton::clicked, this, [this] { OnAddGuide(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteGuide(); });
    editButtons->addWidget(add);
    editButtons->addWidget(remove);

    auto *left = new QVBoxLayout;
    left->addWidget(m_areaCaption);
    left->addWidget(m_picture, 1);
    left->addLayout(switchRow);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(editButtons);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(1, QStringLiteral("OK")));
    buttons->addWidget(makeButton(2, QStringLiteral("キャンセル")));
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

std::optional<double> CUserSheetSubline::ParseDoubleStrict(const QString &text)
{
    const std::optional<double> d = ReadNumber(text);
    // A zero counts only when the folded text begins with the digit 0, so "0.0" is taken while
    // "-0" gives no value.
    if (!d || (*d == 0 && !FoldNumberText(text).trimmed().startsWith(QLatin1Char('0'))))
        return std::nullopt;
    return d;
}

bool CUserSheetSubline::UpdateData(bool save)
{
    double *values[4] = {&m_dX, &m_dY, &m_dWidth, &m_dHeight};
    if (save) {
        // All four fields are read before any member changes, so a refused field leaves the
        // members as they were.
        double read[4];
        for (int f = 0; f < 4; ++f) {
            const std::optional<double> typed = ReadNumber(m_edits[f]->text());
            read[f] = typed.value_or(0.0);
            if (!typed) {
                // Fields are disabled while there is no guide; an unreadable one then keeps its
                // member's value instead of stopping the user with a message.
                if (m_edits[f]->isEnabled())
                    return RefuseField(m_edits[f], QStringLiteral("数値を入力してください。"), this);
                read[f] = *values[f];
            }
        }
        for (int f = 0; f < 4; ++f)
            *values[f] = read[f];
        // A combo box with nothing chosen reports -1, which becomes kind 0.
        m_nKind = std::max(0, m_kindCombo->currentIndex());
        return true;
    }
    for (int f = 0; f < 4; ++f)
        m_edits[f]->setText(number15(*values[f]));
    m_kindCombo->setCurrentIndex(m_nKind);
    return true;
}

void CUserSheetSubline::loadCurrent()
{
    // Without a valid current guide the fields show zeros and kind 0.
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size()) {
        m_nKind = 0;
        m_dX = m_dY = m_dWidth = m_dHeight = 0;
        return;
    }
    const FORMDATA_DECO &g = m_guides[size_t(m_nCurrent)];
    m_nKind = std::clamp(g.kind, 0, 2);
    m_dX = g.x1;
    m_dY = g.y1;
    // The list holds two corners while the fields hold a corner and a size: x1 10 and x2 35 give a
    // width of 25.
    m_dWidth = g.x2 - g.x1;
    m_dHeight = g.y2 - g.y1;
}

void CUserSheetSubline::OnInitDialog()
{
    const char *caption = m_bLabelMode ? "ﾗﾍﾞﾙの大きさ %.1f×%.1f (mm)" : "用紙の大きさ %.1f×%.1f (mm)";
    m_areaCaption->setText(QString::asprintf(caption, m_dAreaWidth, m_dAreaHeight));
    if (!m_guides.empty()) {
        m_nCurrent = 0;
        loadCurrent();
    }
    // Spin positions are tenths of a millimetre, so an area 210 wide gives 0 to 2100. These two
    // ranges depend on the area alone and are set once; those of width and height follow the kind
    // and are set in UpdateControls.
    m_spins[X]->setRange(0, int(m_dAreaWidth * 10));
    m_spins[Y]->setRange(0, int(m_dAreaHeight * 10));
    UpdateControls();
}

void CUserSheetSubline::UpdateControls()
{
    // Finds a control by its object name, "id" and the number; a number with no control is passed
    // over.
    auto enable = [this](int id, bool on) {
        if (auto *w = findChild<QWidget *>(QStringLiteral("id%1").arg(id)))
            w->setEnabled(on);
    };
    const int count = int(m_guides.size());
    const bool any = count > 0;
    // Keeps the rule that an empty list has no current guide, which the index checks in the other
    // methods build on.
    if (!any)
        m_nCurrent = -1;
    enable(1095, any);
    enable(1002, count < kMaxGuides);
    // The first two buttons go off at the first guide and the other two at the last, and all four
    // with fewer than two guides.
    enable(1597, count >= 2 && m_nCurrent != 0);
    enable(1371, count >= 2 && m_nCurrent != 0);
    enable(1291, count >= 2 && m_nCurrent != count - 1);
    enable(1041, count >= 2 && m_nCurrent != count - 1);
    m_kindCombo->setEnabled(any);
    for (int f = 0; f < 4; ++f) {
        m_edits[f]->setEnabled(any);
        m_spins[f]->setEnabled(any);
    }
    m_guideCaption->setText(any ? QStringLiteral("補助線の切換え (%1 / %2本目)").arg(m_nCurrent + 1).arg(count)
                                : QString());
    const double min = MinimumSize(m_nKind);
    m_spins[Width]->setRange(int(min * 10), int(m_dAreaWidth * 10));
    m_spins[Height]->setRange(int(min * 10), int(m_dAreaHeight * 10));
    // Positions are cut to whole tenths, 12.34 becoming 123. Nothing is lost by this, as
    // OnSpinGuideField steps from the stored value and not from the position.
    m_spins[Width]->setPos(int(m_dWidth * 10));
    m_spins[Height]->setPos(int(m_dHeight * 10));
    m_spins[X]->setPos(int(m_dX * 10));
    m_spins[Y]->setPos(int(m_dY * 10));
    // Rewrites all fields from the members, so a typed number that was not taken disappears here.
    UpdateData(false);
}

void CUserSheetSubline::StoreGuide()
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size())
        return;
    FORMDATA_DECO &g = m_guides[size_t(m_nCurrent)];
    g.x1 = m_dX;
    g.y1 = m_dY;
    // The second corner is worked out again from the size, so a new X moves the whole guide: X 10
    // and width 25 store 35, X 20 then stores 45. The kind isn't written here; OnKindChanged does
    // that.
    g.x2 = m_dX + m_dWidth;
    g.y2 = m_dY + m_dHeight;
}

void CUserSheetSubline::OnAddGuide()
{
    if (m_guides.size() >= size_t(kMaxGuides))
        return;
    FORMDATA_DECO g;
    // The new guide takes the kind shown in the box, and no choice (-1) becomes a rectangle.
    g.kind = std::clamp(m_kindCombo->currentIndex(), 0, 2);
    // It starts at the area's corner with half its size, 50 by 30 on an area of 100 by 60.
    g.x2 = m_dAreaWidth / 2;
    g.y2 = m_dAreaHeight / 2;
    m_guides.push_back(g);
    m_nCurrent = int(m_guides.size()) - 1;
    m_nKind = g.kind;
    m_dX = m_dY = 0;
    m_dWidth = g.x2;
    m_dHeight = g.y2;
    UpdateControls();
    m_picture->update();
}

void CUserSheetSubline::OnDeleteGuide()
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size())
        return;
    // Any answer but yes keeps the guide.
    if (messageBox(42106, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    m_guides.erase(m_guides.begin() + m_nCurrent);
    // The first guide becomes current, not the deleted one's neighbour. The index must be set
    // before loadCurrent, which reads the list by it.
    m_nCurrent = m_guides.empty() ? -1 : 0;
    loadCurrent();
    UpdateControls();
    m_picture->update();
}

void CUserSheetSubline::OnSwitchGuide(Switch which)
{
    const int count = int(m_guides.size());
    if (count == 0)
        return;
    const int next = steppedIndex(m_nCurrent, count, int(which));
    // A step that ends on the same guide returns early and leaves the text in the fields alone.
    if (next == m_nCurrent)
        return;
    m_nCurrent = next;
    loadCurrent();
    UpdateControls();
    m_picture->update();
}

void CUserSheetSubline::OnKindChanged()
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size())
        return;
    // UpdateData overwrites m_nKind, so the old kind is kept to put the box back on a refusal and
    // to see whether anything changed.
    const int before = m_nKind;
    if (!UpdateData(true)) {
        m_nKind = before;
        m_kindCombo->setCurrentIndex(before);
        return;
    }
    if (m_nKind == before)
        return;
    m_guides[size_t(m_nCurrent)].kind = m_nKind;
    // The smallest width and height depend on the kind, so the spin ranges have to be set again.
    UpdateControls();
    m_picture->update();
}

void CUserSheetSubline::OnChangeGuideField(Field field)
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size())
        return;
    const auto v = ParseDoubleStrict(m_edits[field]->text());
    // Text that isn't a number yet is passed over in silence, as the user may still be typing.
    if (!v)
        return;
    double *stored[4] = {&m_dX, &m_dY, &m_dWidth, &m_dHeight};
    // Each limit is what the other number of the same axis leaves free. On an area 100 wide with X
    // 30 the width may reach 70: typing 80 stores 8 at the first key, and the full 80 is not taken
    // and waits for OK.
    const double hi[4] = {m_dAreaWidth - m_dWidth, m_dAreaHeight - m_dHeight, m_dAreaWidth - m_dX,
                          m_dAreaHeight - m_dY};
    // The smallest size isn't tested here, since the first digit of 15 is only 1; OnOK tests it.
    if (*v == *stored[field] || *v < 0 || *v > hi[field])
        return;
    *stored[field] = *v;
    StoreGuide();
    m_picture->update();
}

void CUserSheetSubline::OnSpinGuideField(Field field, int step)
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size() || step == 0)
        return;
    double *stored[4] = {&m_dX, &m_dY, &m_dWidth, &m_dHeight};
    // One step is a tenth of a millimetre.
    double v = *stored[field] + step / 10.0;
    const double min = MinimumSize(m_nKind);
    switch (field) {
    case Width:
        // The area's limit is applied last and so wins over the smallest size. With area 100 and X
        // 30, a step up from 69.95 stops at 70.
        v = std::min(std::max(v, min), m_dAreaWidth - m_dX);
        break;
    case Height:
        v = std::min(std::max(v, min), m_dAreaHeight - m_dY);
        break;
    case X:
        v = std::min(std::max(v, 0.0), m_dAreaWidth - m_dWidth);
        break;
    case Y:
        v = std::min(std::max(v, 0.0), m_dAreaHeight - m_dHeight);
        break;
    }
    // The text is set even when the limit left the value unchanged, so a typed number that was not
    // taken gives way to the stored one.
    m_edits[field]->setText(fmt("%.1f", v));
    if (v != *stored[field]) {
        *stored[field] = v;
        m_spins[field]->setPos(int(v * 10));
        StoreGuide();
        m_picture->update();
    }
}

namespace {
QString sizeMessage(int number)
{
    return QString::asprintf("サイズが不正な補助線があります。(%2d本目)", number);
}
QString outsideMessage(bool labelMode, int number)
{
    return QString::asprintf(labelMode ? "ラベルからはみ出した補助線があります。(%2d本目)"
                                       : "用紙からはみ出した補助線があります。(%2d本目)",
                             number);
}
} // namespace

// OK takes the current guide as its fields show it. A number a field did not
// take as it was typed (below 0, or reaching out of the area) would otherwise
// be dropped without a word while the dialog closes: it is refused with the
// guide's message and its field in front. A number taken is stored.
bool CUserSheetSubline::TakeShownGuide()
{
    if (m_nCurrent < 0 || size_t(m_nCurrent) >= m_guides.size())
        return true;
    double *stored[4] = {&m_dX, &m_dY, &m_dWidth, &m_dHeight};
    // The numbers are collected first and stored only after every check, so a refusal leaves the
    // guide untouched.
    double shown[4];
    for (int f = 0; f < 4; ++f) {
        const std::optional<double> v = ReadNumber(m_edits[f]->text());
        // Selected, so the next keys replace what was refused ("5,5" then
        // "5.5" gave "5,55.5").
        if (!v)
            return RefuseField(m_edits[f], QStringLiteral("数値を入力してください。"), this);
        shown[f] = *v;
    }
    // Of the fields at fault, the one whose number was not taken.
    auto refuse = [&](const QString &text, Field first, Field second) {
        // With X stored and shown as 30, and the width stored as 8 but shown as 80, the width gets
        // the focus. If both differ from what is stored, the first does.
        const Field at = shown[first] == *stored[first] && shown[second] != *stored[second] ? second : first;
        messageBox(text, MB_OK | MB_ICONEXCLAMATION, this);
        m_edits[at]->setFocus();
        m_edits[at]->selectAll();
        return false;
    };
    const int number = m_nCurrent + 1;
    // Only a negative size is refused here. Zero can be right for a line, so the smallest size by
    // kind is left to the loop in OnOK.
    if (shown[Width] < 0)
        return refuse(sizeMessage(number), Width, Width);
    if (shown[Height] < 0)
        return refuse(sizeMessage(number), Height, Height);
    // Position and size are tested together as shown: 30 + 80 is 110 and reaches out of an area
    // 100 wide.
    if (shown[X] < 0 || shown[X] + shown[Width] > m_dAreaWidth)
        return refuse(outsideMessage(m_bLabelMode, number), X, Width);
    if (shown[Y] < 0 || shown[Y] + shown[Height] > m_dAreaHeight)
        return refuse(outsideMessage(m_bLabelMode, number), Y, Height);
    for (int f = 0; f < 4; ++f)
        *stored[f] = shown[f];
    StoreGuide();
    m_picture->update();
    return true;
}

void CUserSheetSubline::OnOK()
{
    // An empty list is a valid result and has no fields to check.
    if (m_guides.empty()) {
        EndDialog(1);
        return;
    }
    // Must run before the loop, which looks at the list and not at the fields.
    if (!TakeShownGuide())
        return;
    for (size_t i = 0; i < m_guides.size(); ++i) {
        const FORMDATA_DECO &g = m_guides[i];
        const double w = g.x2 - g.x1, h = g.y2 - g.y1;
        const int number = int(i) + 1;
        // A line needs some length in either direction, while the other kinds need 3 mm in both. A
        // line of 0 by 20 passes, a rectangle of 2 by 20 doesn't.
        const bool badSize = g.kind == 2 ? (w == 0 && h == 0) : (w < 3 || h < 3);
        if (badSize) {
            messageBox(sizeMessage(number), MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
        if (g.x1 < 0 || g.x2 > m_dAreaWidth || g.y1 < 0 || g.y2 > m_dAreaHeight) {
            messageBox(outsideMessage(m_bLabelMode, number), MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
    }
    if (!UpdateData(true))
        return;
    EndDialog(1);
}

QRectF CUserSheetSubline::pictureRect(int inset) const
{
    return QRectF(m_picture->rect().adjusted(inset, inset, -inset, -inset));
}

QPointF CUserSheetSubline::toDevice(double x, double y) const
{
    // The area fills the rectangle, each axis with its own scale.
    const QRectF r = pictureRect(5);
    // The area is cut to whole millimetres but never below 1, which keeps the divisions from
    // dividing by zero. On an area 210.5 wide, x 105 lands exactly in the middle, as 210 is what
    // counts.
    const double aw = std::max(1.0, std::floor(m_dAreaWidth)), ah = std::max(1.0, std::floor(m_dAreaHeight));
    return {r.left() + x * r.width() / aw, r.top() + y * r.height() / ah};
}

void CUserSheetSubline::paintPicture(QPainter &painter, const QRect &rect)
{
    const QRectF fill = QRectF(rect.adjusted(2, 2, -2, -2));
    painter.save();
    painter.setClipRect(fill);
    painter.fillRect(fill, Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));
    const QRectF area(toDevice(0, 0), toDevice(std::floor(m_dAreaWidth), std::floor(m_dAreaHeight)));
    // These numbers are the area's own and differ from the guides' kinds: 3 is an ellipse with an
    // optional hole, and a rectangle is the default.
    switch (m_nAreaShape) {
    case 1:
        painter.drawEllipse(area);
        break;
    case 2:
        painter.drawLine(area.topLeft(), area.bottomRight());
        break;
    case 3:
        painter.drawEllipse(area);
        if (m_nHole != 0) {
            // m_nHole is a diameter in millimetres: 16 on an area 120 wide draws from 52 to 68.
            // With unequal scales the hole is stretched like the area.
            const double r = m_nHole / 2.0;
            const double cx = std::floor(m_dAreaWidth) / 2, cy = std::floor(m_dAreaHeight) / 2;
            painter.drawEllipse(QRectF(toDevice(cx - r, cy - r), toDevice(cx + r, cy + r)));
        }
        break;
    default:
        painter.drawRect(area);
        break;
    }
    for (size_t i = 0; i < m_guides.size(); ++i) {
        const FORMDATA_DECO &g = m_guides[i];
        const bool current = int(i) == m_nCurrent;
        // Guides are drawn in list order, so a later one can cross over the red current one.
        painter.setPen(current ? QPen(QColor(255, 0, 0), 3, Qt::DotLine) : QPen(Qt::black, 0, Qt::DotLine));
        const QPointF a = toDevice(std::trunc(g.x1), std::trunc(g.y1)), b = toDevice(std::trunc(g.x2), std::trunc(g.y2));
        if (g.kind == 1)
            painter.drawEllipse(QRectF(a, b));
        else if (g.kind == 2)
            painter.drawLine(a, b);
        else
            painter.drawRect(QRectF(a, b));
    }
    painter.restore();
}

void CUserSheetSubline::OnLButtonDown(const QPoint &point)
{
    // The first guide in the list whose box holds the point is taken, even when a later one is
    // drawn over it. The whole box counts, also for a line or an ellipse.
    for (size_t i = 0; i < m_guides.size(); ++i) {
        const FORMDATA_DECO &g = m_guides[i];
        // A line may run right to left or upwards, so the corners are sorted to give a proper box.
        // Cutting to whole millimetres matches paintPicture.
        double l = std::trunc(std::min(g.x1, g.x2)), r = std::trunc(std::max(g.x1, g.x2));
        double t = std::trunc(std::min(g.y1, g.y2)), b = std::trunc(std::max(g.y1, g.y2));
        // A flat line gets a unit on either side, so it can be hit at all.
        if (l == r) {
            // A vertical line at 40 gets a box from 39 to 41.
            --l;
            ++r;
        }
        if (t == b) {
            --t;
            ++b;
        }
        const QRectF box(toDevice(l, t), toDevice(r, b));
        if (box.contains(point)) {
            // The guide left behind needs no storing, as each accepted edit is already in the
            // list. A press outside all boxes keeps the current guide.
            m_nCurrent = int(i);
            loadCurrent();
            UpdateControls();
            m_picture->update();
            return;
        }
    }
}
