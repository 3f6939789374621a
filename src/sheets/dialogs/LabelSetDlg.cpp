#include "sheets/dialogs/LabelSetDlg.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Messages.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace sheetdlg;

namespace {
struct Preset {
    int inner, outer;
};
constexpr Preset kPresets[2] = {{430, 760}, {430, 1160}};

QString diameterText(int tenths)
{
    return fmt("%.1f", tenths / 10.0);
}

// A typed diameter in tenths of a millimetre, fractions of a tenth cut off;
// nothing for a field that holds no number or one too large to be held.
std::optional<int> typedTenths(const QString &text)
{
    const std::optional<double> typed = ReadNumber(text);
    if (!typed)
        return std::nullopt;
    const double v = std::trunc(*typed * 10);
    if (!(v >= double(std::numeric_limits<int>::min()) && v <= double(std::numeric_limits<int>::max())))
        return std::nullopt;
    return int(v);
}

QString rangeMessage(int lo, int hi)
{
    return QStringLiteral("%1 から %2 までの数値を入力してください。").arg(diameterText(lo), diameterText(hi));
}
} // namespace

CLabelSetDlg::CLabelSetDlg(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("内径・外径の設定"));
    // The presets are kept but never shown: the values are set by hand.
    const char *presetNames[3] = {" 8cm CD-R", "12cm CD-R", "任意"};
    const int presetIds[3] = {1511, 1510, 1528};
    for (int i = 0; i < 3; ++i) {
        m_presets[i] = named(new QRadioButton(QString::fromUtf8(presetNames[i]), this), presetIds[i]);
        m_presets[i]->setVisible(false);
        if (i < 2)
            connect(m_presets[i], &QRadioButton::clicked, this, [this, i] { ApplyPreset(i); });
    }

    auto *group = new QGroupBox(QStringLiteral("任意設定"), this);
    auto *grid = new QGridLayout(group);
    m_innerEdit = named(new QLineEdit(group), 1052);
    m_outerEdit = named(new QLineEdit(group), 1245);
    SetNumberHints(m_innerEdit, true);
    SetNumberHints(m_outerEdit, true);
    auto *innerSpin = named(new SpinButton(group), 1660);
    auto *outerSpin = named(new SpinButton(group), 1664);
    m_pInnerSlider = named(new QSlider(Qt::Horizontal, group), 1635);
    m_pOuterSlider = named(new QSlider(Qt::Horizontal, group), 1636);
    int row = 0;
    for (bool outer : {false, true}) {
        QLineEdit *edit = outer ? m_outerEdit : m_innerEdit;
        SpinButton *spin = outer ? outerSpin : innerSpin;
        QSlider *slider = outer ? m_pOuterSlider : m_pInnerSlider;
        edit->setFixedWidth(70);
        edit->installEventFilter(this);
        grid->addWidget(new QLabel(outer ? QStringLiteral("外径") : QStringLiteral("内径"), group), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(spin, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("mm"), group), row, 3);
        grid->addWidget(new QLabel(QStringLiteral("小"), group), row, 4);
        slider->setMinimumWidth(180);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(50);
        grid->addWidget(slider, row, 5);
        grid->addWidget(new QLabel(QStringLiteral("大"), group), row, 6);
        connect(edit, &QLineEdit::textEdited, this, [this] { OnChangeDiameter(); });
        connect(slider, &QSlider::sliderMoved, this, [this, outer] { OnHScroll(outer); });
        connect(slider, &QSlider::actionTriggered, this, [this, outer](int) {
            // The position moves after the action; read it once it has.
            QMetaObject::invokeMethod(this, [this, outer] { OnHScroll(outer); }, Qt::QueuedConnection);
        });
        spin->onStep = [this, outer](int step) { OnSpin(outer, step); };
        ++row;
    }
    innerSpin->setRange(kInnerMin, kInnerMax);
    outerSpin->setRange(kOuterMin, kOuterMax);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(1, QStringLiteral("OK")));
    buttons->addWidget(makeButton(2, QStringLiteral("キャンセル")));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void CLabelSetDlg::UpdateData(bool save)
{
    if (save) {
        m_strInner = m_innerEdit->text();
        m_strOuter = m_outerEdit->text();
        for (int i = 0; i < 3; ++i)
            if (m_presets[i]->isChecked())
                m_nPreset = i;
        return;
    }
    m_innerEdit->setText(m_strInner);
    m_outerEdit->setText(m_strOuter);
    if (m_nPreset >= 0 && m_nPreset < 3)
        m_presets[m_nPreset]->setChecked(true);
}

void CLabelSetDlg::OnInitDialog()
{
    m_nPreset = 2;
    for (int i = 0; i < 2; ++i)
        if (m_nInner == kPresets[i].inner && m_nOuter == kPresets[i].outer)
            m_nPreset = i;
    m_pInnerSlider->setRange(kInnerMin, kInnerMax);
    m_pOuterSlider->setRange(kOuterMin, kOuterMax);
    m_pInnerSlider->setValue(m_nInner);
    m_pOuterSlider->setValue(m_nOuter);
    m_strInner = diameterText(m_nInner);
    m_strOuter = diameterText(m_nOuter);
    UpdateData(false);
}

void CLabelSetDlg::OnOK()
{
    // Enter leaves no edit: the texts are taken here too. A diameter out of
    // its range is refused with the range rather than replaced by the
    // range's end: the caller gets what was typed or nothing.
    if (!takeTexts() || !refuseOutOfRange(false) || !refuseOutOfRange(true))
        return;
    EndDialog(1);
}

bool CLabelSetDlg::refuseNoDiameter(bool outer)
{
    QLineEdit *edit = outer ? m_outerEdit : m_innerEdit;
    const int lo = outer ? kOuterMin : kInnerMin, hi = outer ? kOuterMax : kInnerMax;
    if (typedTenths(edit->text()))
        return true;
    // What was typed stays, selected, to be typed over: a number too large
    // to be a diameter is told the range, anything else that it is none.
    messageBox(ReadNumber(edit->text()) ? rangeMessage(lo, hi) : QStringLiteral("数値を入力してください。"),
               MB_OK | MB_ICONEXCLAMATION, this);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

void CLabelSetDlg::ApplyPreset(int preset)
{
    UpdateData(true);
    if (preset < 0 || preset > 1)
        return;
    m_nPreset = preset;
    m_nInner = kPresets[preset].inner;
    m_nOuter = kPresets[preset].outer;
    m_pInnerSlider->setValue(m_nInner);
    m_pOuterSlider->setValue(m_nOuter);
    m_strInner = diameterText(m_nInner);
    m_strOuter = diameterText(m_nOuter);
    UpdateData(false);
}

void CLabelSetDlg::readTexts()
{
    UpdateData(true);
    // A text that is no number, or one too large for a diameter, is not
    // taken; leaving the edit or OK says so.
    if (const auto inner = typedTenths(m_strInner))
        m_nInner = *inner;
    if (const auto outer = typedTenths(m_strOuter))
        m_nOuter = *outer;
}

void CLabelSetDlg::OnChangeDiameter()
{
    if (!isVisible())
        return;
    readTexts();
    m_nPreset = 2;
    // A value outside the range shows at the slider's end. The texts are
    // not written back while they are typed: that would end a reading the
    // input method is composing and put back what the typing replaced.
    m_pInnerSlider->setValue(m_nInner);
    m_pOuterSlider->setValue(m_nOuter);
    m_presets[m_nPreset]->setChecked(true);
}

void CLabelSetDlg::OnKillFocusDiameter()
{
    takeTexts();
}

bool CLabelSetDlg::takeTexts()
{
    readTexts();
    return refuseNoDiameter(false) && refuseNoDiameter(true);
}

bool CLabelSetDlg::refuseOutOfRange(bool outer)
{
    const int value = outer ? m_nOuter : m_nInner;
    const int lo = outer ? kOuterMin : kInnerMin, hi = outer ? kOuterMax : kInnerMax;
    if (value >= lo && value <= hi)
        return true;
    // The typing stays to be mended: the edit keeps it, selected.
    QLineEdit *edit = outer ? m_outerEdit : m_innerEdit;
    messageBox(rangeMessage(lo, hi), MB_OK | MB_ICONEXCLAMATION, this);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void CLabelSetDlg::OnHScroll(bool outer)
{
    QSlider *slider = outer ? m_pOuterSlider : m_pInnerSlider;
    const int pos = slider->value();
    if (pos == 0)
        return;
    if (outer) {
        m_nOuter = pos;
        m_strOuter = diameterText(pos);
    } else {
        m_nInner = pos;
        m_strInner = diameterText(pos);
    }
    m_nPreset = 2;
    UpdateData(false);
}

void CLabelSetDlg::OnSpin(bool outer, int step)
{
    int &value = outer ? m_nOuter : m_nInner;
    const int next = outer ? std::clamp(value + step, kOuterMin, kOuterMax)
                           : std::clamp(value + step, kInnerMin, kInnerMax);
    if (next == value)
        return;
    value = next;
    m_nPreset = 2;
    (outer ? m_pOuterSlider : m_pInnerSlider)->setValue(value);
    (outer ? m_strOuter : m_strInner) = diameterText(value);
    UpdateData(false);
}

bool CLabelSetDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only a move to another control leaves the edit: a message box or
    // another window taking the keys does not.
    if (event->type() == QEvent::FocusOut && (watched == m_innerEdit || watched == m_outerEdit)) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            // The edit leaves first, then the refusal gives it the keys
            // back with its text selected: refused before, the edit's own
            // leaving undid the selection (a mouse press on OK), and the
            // next keys were added to what was refused.
            static_cast<QObject *>(watched)->event(event);
            OnKillFocusDiameter();
            return true;
        }
    }
    return SheetDialog::eventFilter(watched, event);
}
