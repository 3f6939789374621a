/*
 * Turns the device's option list into a scrolling form and keeps the two in step. Rebuild makes a
 * widget for each option it can show and connects it to apply, which sets the option on the
 * device. When the device asks for a reload, apply queues another Rebuild, which deletes the
 * widgets and reads the options afresh, so a field pointer must not be kept across a return to the
 * event loop. Number fields are checked both when they are left and in OnOK. The device is held by
 * reference and must outlive the dialog.
 */
#include "image/ScannerSettingsDlg.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/scanner/Scanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A unit not listed here gives an empty suffix, so the number stands alone.
QString UnitSuffix(int unit)
{
    switch (unit) {
    case 1: return QStringLiteral(" px");
    case 3: return QStringLiteral(" mm");
    case 4: return QStringLiteral(" dpi");
    case 5: return QStringLiteral(" %");
    case 6: return QStringLiteral(" µs");
    default: return {};
    }
}

// The decimals a field of a fixed-point option shows: those of its step
// where the device keeps to one (a device that steps by whole millimetres
// would take 80.5 as 81), else two.
int Decimals(const scanner::Option &o)
{
    if (o.constraint != scanner::Constraint::Range || !(o.quant > 0))
        return 2;
    // Looks for the fewest decimals that make the step whole. A step of 0.5 is not whole at d = 0
    // but becomes 5 at d = 1, so one decimal is shown; 0.25 gives 2.5 there and falls through to
    // two. The tolerance absorbs binary rounding of steps such as 0.1.
    for (int d = 0; d < 2; ++d) {
        const double scaled = o.quant * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6)
            return d;
    }
    return 2;
}

// For display only: the list box keeps the unrounded number as item data, and that is what goes to
// the device.
QString NumberText(double v, bool fixed)
{
    return fixed ? QString::number(v, 'f', 2) : QString::number(std::lround(v));
}

} // namespace

CScannerSettingsDlg::CScannerSettingsDlg(scanner::ScanDevice &device, QWidget *parent)
    : ui::Dialog(parent), m_device(device)
{
    setWindowTitle(QStringLiteral("スキャナーの設定"));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = m_pScroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    m_pForm = new QWidget;
    scroll->setWidget(m_pForm);
    layout->addWidget(scroll);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *scan = new QPushButton(QStringLiteral("スキャン(&S)"), this);
    ui::SetControlId(scan, 1);
    scan->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ui::SetControlId(cancel, 2);
    connect(scan, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    row->addWidget(scan);
    row->addWidget(cancel);
    layout->addLayout(row);
    Rebuild();
    resize(440, 420);
}

QWidget *CScannerSettingsDlg::Field(const QByteArray &optionName) const
{
    return m_pForm->findChild<QWidget *>(QStringLiteral("opt-") + QString::fromLatin1(optionName));
}

void CScannerSettingsDlg::apply(const QByteArray &name, const QVariant &value)
{
    bool reload = false;
    m_device.SetOption(name, value, &reload);
    // Several changes before the event loop runs again share one queued Rebuild.
    if (reload && !m_rebuildPending) {
        // Not from inside the field's own signal: the field goes with it.
        m_rebuildPending = true;
        QMetaObject::invokeMethod(this, [this] { Rebuild(); }, Qt::QueuedConnection);
    }
}

void CScannerSettingsDlg::Rebuild()
{
    m_rebuildPending = false;
    // Direct children only: deleting a field also deletes the widgets inside it, and a recursive
    // list would still hold pointers to those and delete them twice.
    qDeleteAll(m_pForm->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget keeps the layout it already has, so the old one must go before the new form layout
    // can be installed.
    delete m_pForm->layout();
    auto *form = new QFormLayout(m_pForm);
    for (const scanner::Option &o : m_device.Options()) {
        if (o.type == scanner::OptionType::Group) {
            auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(o.title.toHtmlEscaped()), m_pForm);
            form->addRow(title);
            continue;
        }
        // An option without a name is left out too, as apply would have nothing to address it by
        // and Field nothing to find.
        if (!o.active || !o.settable || o.advanced || !o.single || o.type == scanner::OptionType::Button ||
            o.name.isEmpty())
            continue;
        // A copy, captured by value in the handlers below, which run long after this loop and its
        // reference are gone.
        const QByteArray name = o.name;
        const bool fixed = o.type == scanner::OptionType::Fixed;
        QWidget *field = nullptr;
        if (o.type == scanner::OptionType::Bool) {
            auto *check = new QCheckBox(m_pForm);
            check->setChecked(o.value.toBool());
            connect(check, &QCheckBox::toggled, this, [this, name](bool on) { apply(name, on); });
            field = check;
        } else if (o.constraint == scanner::Constraint::Strings) {
            auto *combo = new QComboBox(m_pForm);
            combo->addItems(o.strings);
            combo->setCurrentText(o.value.toString());
            // textActivated comes only from a choice by the user, so filling the box sends nothing
            // to the device.
            connect(combo, &QComboBox::textActivated, this, [this, name](const QString &s) { apply(name, s); });
            // The default policy lets the wheel itself give the box the focus, and eventFilter
            // would then take it for a field in use.
            combo->setFocusPolicy(Qt::StrongFocus);
            field = combo;
        } else if (o.constraint == scanner::Constraint::List) {
            auto *combo = new QComboBox(m_pForm);
            for (double v : o.values)
                combo->addItem(NumberText(v, fixed) + UnitSuffix(o.unit), v);
            // A value that is not in the list gives -1, which leaves the box blank rather than
            // showing a choice the device does not have set.
            const int at = combo->findData(o.value.toDouble());
            combo->setCurrentIndex(at);
            connect(combo, &QComboBox::activated, this,
                    [this, name, combo](int i) { apply(name, combo->itemData(i).toDouble()); });
            combo->setFocusPolicy(Qt::StrongFocus);
            field = combo;
        } else if (o.type == scanner::OptionType::Int || fixed) {
            auto *spin = new NumberDoubleSpinBox(m_pForm);
            // Set before the range and the value, because the spin box rounds both to the decimals
            // it has at that moment.
            spin->setDecimals(fixed ? Decimals(o) : 0);
            if (o.constraint == scanner::Constraint::Range) {
                spin->setRange(o.min, o.max);
                spin->setSingleStep(o.quant > 0 ? o.quant : 1);
            } else {
                spin->setRange(-1e6, 1e6);
            }
            spin->setSuffix(UnitSuffix(o.unit));
            // Set before valueChanged is connected; otherwise each Rebuild would write the values
            // back to the device and could ask for yet another reload.
            spin->setValue(o.value.toDouble());
            // Without this, typing 300 would send 3, 30 and 300 to the device in turn, and a
            // reload after the first could delete the field under the user's hands.
            spin->setKeyboardTracking(false);
            // The wheel steps the field only once it has the focus.
            spin->setFocusPolicy(Qt::StrongFocus);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name](double v) { apply(name, v); });
            // A text the option cannot take is refused once the field is
            // left, after the focus has settled and the field shows what
            // was typed again (Qt's own leaving puts the previous number in
            // for a moment): when the field was left for スキャン, its own
            // check has refused it already and given the field the focus
            // back.
            connect(spin, &QAbstractSpinBox::editingFinished, this, [this, spin] {
                // The QPointer becomes null if a queued Rebuild deletes the field before this call
                // runs.
                QMetaObject::invokeMethod(
                    this,
                    [this, field = QPointer<NumberDoubleSpinBox>(spin)] {
                        if (field && isVisible() && !field->hasFocus() && !field->TypedValue())
                            Refuse(field);
                    },
                    Qt::QueuedConnection);
            });
            field = spin;
        } else {
            auto *edit = new QLineEdit(o.value.toString(), m_pForm);
            connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] { apply(name, edit->text()); });
            field = edit;
        }
        // The name Field looks up; both must build it the same way.
        field->setObjectName(QStringLiteral("opt-") + QString::fromLatin1(name));
        field->installEventFilter(this);
        field->setToolTip(o.description);
        form->addRow(o.title, field);
    }
}

bool CScannerSettingsDlg::Refuse(NumberDoubleSpinBox *field)
{
    // With no decimals the limits are rounded inwards, so the message names no whole number
    // outside the field's limits.
    const QString message =
        field->decimals() == 0
            ? WholeRangeMessage(int(std::ceil(field->minimum())), int(std::floor(field->maximum())))
            : QStringLiteral("%1 から %2 までの数値を入力してください。")
                  .arg(QString::number(field->minimum(), 'f', field->decimals()),
                       QString::number(field->maximum(), 'f', field->decimals()));
    return RefuseNumberField(field, message, this);
}

void CScannerSettingsDlg::OnOK()
{
    // Stops at the first field whose text is no value and leaves the dialog open, so the user is
    // told of one field at a time.
    for (NumberDoubleSpinBox *field : m_pForm->findChildren<NumberDoubleSpinBox *>())
        if (!field->TypedValue()) {
            Refuse(field);
            return;
        }
    ui::Dialog::OnOK();
}

bool CScannerSettingsDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling the form must not change the field that passes under the
    // pointer (80 mm became 78): the wheel turns a field the user is in.
    if (event->type() == QEvent::Wheel && m_pScroll) {
        auto *field = qobject_cast<QWidget *>(watched);
        if (field && !field->hasFocus() && m_pForm->isAncestorOf(field)) {
            // The viewport gets the wheel in the field's place, and returning true keeps the event
            // from reaching the field as well.
            QApplication::sendEvent(m_pScroll->viewport(), event);
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}
