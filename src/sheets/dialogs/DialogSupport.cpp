/*
 * Carries the paper dialogs from opening to result and gives them shared text, number, painting
 * and mouse helpers. DoModal clears the result and shows the dialog, the first show event runs
 * OnInitDialog, and EndDialog records the result that DoModal then reduces to 1 or 2. The
 * innermost living ModalResponder, kept in a file-wide pointer, takes the place of the modal loop.
 * SpinButton and PictureFrame hold no dialog logic and pass their events to callbacks that may be
 * left unset.
 */
#include "sheets/dialogs/DialogSupport.h"

#include "foundation/NumberText.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Codepage.h"
#include "platform/DcDevice.h"
#include "sheets/FormData.h"
#include "sheets/ListText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace sheetdlg {

QString q(const std::string &cp932)
{
    return codepage::toUnicode(cp932);
}

std::string b(const QString &text)
{
    return codepage::fromUnicodeLossy(text);
}

namespace {
std::string vformat(const char *format, va_list args)
{
    // The sheets' sizes show and are written with the point in every locale.
    return FormatCv(format, args);
}
} // namespace

QString fmt(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string s = vformat(format, args);
    va_end(args);
    // The formatted bytes are read as code page 932, so text put in through %s must be in that
    // code page too.
    return q(s);
}

std::string fmtBytes(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string s = vformat(format, args);
    va_end(args);
    return s;
}

// Steps stop at the ends: among 5 entries, ">" from 4 stays at 4. With no entries ">" and ">>"
// give -1 from index 0, while the backward steps give 0.
int steppedIndex(int current, int count, int which)
{
    switch (which) {
    case 0:
        return 0;
    case 1:
        return std::max(0, current - 1);
    case 2:
        return std::min(count - 1, current + 1);
    default:
        return count - 1;
    }
}

double fieldNumber(const QString &text)
{
    return ReadNumber(text).value_or(0.0);
}

int fieldInteger(const QString &text)
{
    return ReadInteger(text).value_or(0);
}

WaitCursor::WaitCursor()
{
    // Qt stacks override cursors, so nested objects work as long as each one restores its own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace sheetdlg

namespace {
SheetDialog::ModalResponder *g_responder = nullptr;
} // namespace

SheetDialog::ModalResponder::ModalResponder(std::function<void(SheetDialog &)> respond)
    : m_respond(std::move(respond)), m_previous(g_responder)
{
    // The previous responder was saved in m_previous just before, so responders nest and must be
    // destroyed in reverse order.
    g_responder = this;
}

SheetDialog::ModalResponder::~ModalResponder()
{
    g_responder = m_previous;
}

SheetDialog::SheetDialog(QWidget *parent) : QDialog(parent) {}

int SheetDialog::DoModal()
{
    m_result = 0;
    if (ModalResponder *responder = g_responder) {
        ++responder->shown;
        // Showing runs OnInitDialog through showEvent, so the responder meets a dialog that is
        // already filled.
        show();
        if (responder->m_respond)
            responder->m_respond(*this);
        if (m_result == 0)
            EndDialog(2);
        hide();
        return m_result == 1 ? 1 : 2;
    }
    exec();
    return m_result == 1 ? 1 : 2;
}

void SheetDialog::EndDialog(int result)
{
    m_result = result;
    // Must be done, not accept or reject: those are overridden to call OnOK and OnCancel, which
    // would lead back here without end.
    done(result == 1 ? QDialog::Accepted : QDialog::Rejected);
}

void SheetDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Waiting for the first show lets OnInitDialog see members the caller set after construction.
    // Showing the same object again does not run it a second time.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

QPushButton *SheetDialog::makeButton(int id, const QString &caption)
{
    auto *button = sheetdlg::named(new QPushButton(caption, this), id);
    // Otherwise a focused button would take Enter for itself; this way Enter reaches the default
    // button 1.
    button->setAutoDefault(false);
    if (id == 1) {
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    } else if (id == 2) {
        QObject::connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
    return button;
}

void SheetDialog::addStepButtons(QHBoxLayout *row, const std::function<void(int which)> &step)
{
    const struct {
        int id;
        const char *text;
    } buttons[4] = {{1597, "<<"}, {1371, "<"}, {1291, ">"}, {1041, ">>"}};
    for (int which = 0; which < 4; ++which) {
        QPushButton *button = makeButton(buttons[which].id, QString::fromUtf8(buttons[which].text));
        button->setFixedWidth(36);
        // The lambda copies step, since the reference ends with this call while the button lives
        // on.
        connect(button, &QPushButton::clicked, this, [step, which] { step(which); });
        row->addWidget(button);
    }
}

void PaintSheetPicture(QPainter &painter, const QRect &frame, const FORMDATA *sheet, int fillInset, int drawInset,
                       bool outline, bool upright, bool anticlockwise, int selected)
{
    DeviceDc dc(&painter);
    // QRect's right and bottom lie on the last pixel, hence the + 1. A 100 by 80 frame at 0,0 with
    // fillInset 2 gives 2,2,98,78.
    IntRect r{frame.left() + fillInset, frame.top() + fillInset, frame.right() + 1 - fillInset,
              frame.bottom() + 1 - fillInset};
    dc.FillRect(r, Brush::Solid(0xFFFFFF));
    if (outline)
        dc.FrameRect(r, Brush::Solid(0));
    r = IntRect{r.left + drawInset, r.top + drawInset, r.right - drawInset, r.bottom - drawInset};
    if (!sheet || r.right <= r.left || r.bottom <= r.top)
        return;
    dc.SaveDC();
    // The clip takes back drawInset, so the sheet may draw into its margin but not beyond the
    // white area.
    dc.IntersectClipRect(r.left - drawInset, r.top - drawInset, r.right + drawInset, r.bottom + drawInset);
    sheet->SetPreviewMapping(dc, nullptr, upright, r);
    sheet->DrawPreview(dc, true, upright, anticlockwise, selected);
    dc.RestoreDC(-1);
}

SpinButton::SpinButton(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *up = new QToolButton(this);
    auto *down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {up, down}) {
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    QObject::connect(up, &QToolButton::clicked, this, [this] { step(1); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

void SpinButton::setRange(int lo, int hi)
{
    m_lo = lo;
    m_hi = hi;
}

void SpinButton::step(int delta)
{
    // Neither moves m_pos nor applies the range; the owner's onStep must do both.
    if (isEnabled() && onStep)
        onStep(delta);
}

PictureFrame::PictureFrame(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Without tracking, moves would arrive only while a button is held and the cross cursor could
    // not follow the handles.
    setMouseTracking(true);
}

void PictureFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!onPaint)
        return;
    QPainter painter(this);
    onPaint(painter, rect());
}

void PictureFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onPress)
        onPress(event->position().toPoint());
}

void PictureFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (wantsCross)
        setCursor(wantsCross(event->position().toPoint()) ? Qt::CrossCursor : Qt::ArrowCursor);
    // A move event names no single button, so the held buttons are tested instead.
    if ((event->buttons() & Qt::LeftButton) && onMove)
        onMove(event->position().toPoint());
}

void PictureFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onRelease)
        onRelease(event->position().toPoint());
}
