/*
 * Draws the tool bar buttons and ties them to the frame's commands. BuildButtons turns a position
 * table and an image table into controls on the bar's panel, found or made by id in
 * TemplateControl, and gives each button a ButtonImages. A click goes out through
 * MainFrame::ExecuteCommand, and OnUpdateCmdUI brings the command's state back in. Both directions
 * meet in m_nState, which paintEvent brings up to date and uses to pick the picture. Until
 * BuildButtons has run, the calls that take a button's id find nothing and change nothing.
 */
#include "app/ToolButtonBar.h"

#include "platform/Strings.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frames.h"

#include <QEnterEvent>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

// A command's string holds the status text, a newline and then the tip. Without a newline the
// whole string serves as both, so neither is left empty by a one-part string.
QString TipOf(unsigned id)
{
    const QString prompt = strings::text(id);
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    return nl >= 0 ? prompt.mid(nl + 1) : prompt;
}

QString StatusOf(unsigned id)
{
    const QString prompt = strings::text(id);
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    return nl >= 0 ? prompt.left(nl) : prompt;
}

// Returns false with nothing painted when the picture is missing or can't be parsed, so the caller
// can try the next source on the same painter.
bool RenderSvg(const QString &path, QPainter &painter, const QRectF &box)
{
    if (!QFile::exists(path))
        return false;
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return false;
    svg.render(&painter, box);
    return true;
}

// The picture of a command at the size of an icon: our drawing of it, or the
// first letters of its tip in a small plate.
QImage CommandPicture(unsigned id, unsigned bitmap, int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn with
    // transparency.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);
    if (RenderSvg(QStringLiteral(":/toolbar/%1.svg").arg(bitmap), p, box) ||
        RenderSvg(QStringLiteral(":/icons/%1.svg").arg(id), p, box))
        return img;
    QString tip = TipOf(id);
    // The ampersand marks a mnemonic and must not count as one of the letters.
    tip.remove(QLatin1Char('&'));
    // Two letters for a script below U+2000, one for wider characters such as kanji: "Save" gives
    // "Sa", "保存" gives "保". An empty tip gives an empty glyph, drawn as "?" below.
    const QString glyph = tip.left(tip.size() > 1 && tip[0].unicode() < 0x2000 ? 2 : 1);
    p.setPen(QColor(0x50, 0x5a, 0x6a));
    p.setBrush(QColor(0xf4, 0xf6, 0xfa));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    QFont f = p.font();
    // At side 17 two letters are 7 pixels high and a single one 11, so that both fit the plate.
    f.setPixelSize(glyph.size() > 1 ? side * 5 / 12 : side * 2 / 3);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x22, 0x3a, 0x66));
    p.drawText(box, Qt::AlignCenter, glyph.isEmpty() ? QStringLiteral("?") : glyph);
    return img;
}

// Flattens the picture to light greys and thins it: black becomes 128, white 213, and a full alpha
// of 255 becomes 153.
QImage Greyed(const QImage &src)
{
    // Unpremultiplied pixels are needed here, because the loop sets colour and alpha independently
    // of each other.
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int g = 128 + qGray(row[x]) / 3;
            row[x] = qRgba(g, g, g, qAlpha(row[x]) * 3 / 5);
        }
    }
    return out;
}

} // namespace

ButtonImages::ButtonImages(unsigned commandId, const std::array<unsigned, 5> &bitmaps, QSize size)
    : m_commandId(commandId), m_bitmaps(bitmaps), m_size(size)
{
}

// Draws a state's picture on first request and returns the kept one afterwards. An out-of-range
// state is clamped to the nearest valid one, and an empty size yields a null pixmap, which
// paintEvent skips. The reference points into this object, so replacing the button's images
// replaces what it refers to.
const QPixmap &ButtonImages::Get(int state)
{
    const size_t k = size_t(std::clamp(state, 0, 4));
    if (m_drawn[k] || m_size.isEmpty())
        return m_images[k];
    m_drawn[k] = true;
    QImage img(m_size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A state we have drawn a picture of is taken as it is.
    if (RenderSvg(QStringLiteral(":/toolbar/%1.svg").arg(m_bitmaps[k]), p, QRectF(QPointF(), m_size)) &&
        (k == 0 || m_bitmaps[k] != m_bitmaps[0])) {
        // The painter must let go of the image before it is converted.
        p.end();
        m_images[k] = QPixmap::fromImage(img);
        return m_images[k];
    }
    // A button more than twice as wide as it is high has room for a caption beside its picture;
    // others get the picture alone, centred.
    const bool wide = m_size.width() > m_size.height() * 2;
    // A height of 24 gives a picture of 17 pixels; from 25 up it stays at 18.
    const int side = std::min(m_size.height(), 25) - 7;
    // Made once and shared by the states, which is possible because side depends only on the fixed
    // m_size.
    if (m_picture.isNull())
        m_picture = CommandPicture(m_commandId, m_bitmaps[0], side);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so its straight edges stay
    // sharp.
    const QRectF face = QRectF(QPointF(), m_size).adjusted(0.5, 0.5, -0.5, -0.5);
    if (k == 1 || k == 2 || k == 3) {
        // Indexed directly by state; the empty first entry stands for Normal, which has no face.
        static const QColor fills[] = {{}, {0xe3, 0xee, 0xfa}, {0xc4, 0xd7, 0xee}, {0xd8, 0xe6, 0xf6}};
        static const QColor lines[] = {{}, {0x86, 0xa8, 0xd2}, {0x3f, 0x6c, 0xa6}, {0x3f, 0x6c, 0xa6}};
        p.setPen(lines[k]);
        p.setBrush(fills[k]);
        p.drawRoundedRect(face, 2, 2);
    }
    // Pressed moves picture and caption one pixel right and down. With height 24 and side 17 the
    // top is 3, or 4 when pressed.
    const int shift = k == 2 ? 1 : 0;
    const int top = (m_size.height() - side) / 2 + shift;
    const int left = (wide ? 4 : (m_size.width() - side) / 2) + shift;
    p.drawImage(left, top, k == 4 ? Greyed(m_picture) : m_picture);
    if (wide) {
        const QString label = TipOf(m_commandId);
        p.setPen(k == 4 ? QColor(0x9a, 0x9a, 0x9a) : QColor(0x10, 0x10, 0x10));
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        const QRect box(left + side + 3, shift, m_size.width() - left - side - 4, m_size.height());
        // A caption a little too long is drawn narrower; one that would
        // have to be squeezed hard goes on two lines ("連続作成" over
        // "切り替え"); only a much longer one loses its end.
        constexpr int kTwoLinePixels = 10;
        // The metrics must belong to the font in use, so they are taken again after the font
        // shrinks for two lines.
        QFontMetrics fm(f);
        QStringList lines{label};
        // A caption of 100 pixels in a box of 60 gives 0.6 and is split, provided the box is
        // higher than 20 pixels. The lower bound of 1 keeps an empty caption from dividing by
        // zero.
        if (double(box.width()) / std::max(fm.horizontalAdvance(label), 1) < 0.7 && label.size() > 1 &&
            2 * kTwoLinePixels < box.height()) {
            // Rounds up, so with an odd count the upper line gets the extra character: 7 split
            // into 4 and 3.
            const qsizetype half = (label.size() + 1) / 2;
            lines = {label.left(half), label.mid(half)};
            f.setPixelSize(kTwoLinePixels);
            p.setFont(f);
            fm = QFontMetrics(f);
        }
        const int pitch = box.height() / int(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // Never widens, and narrows to 0.55 at the least. In a box of 60, a line of 80 pixels
            // is scaled by 0.75 and fits whole; one of 120 stops at 0.55, which leaves 109
            // unscaled pixels, and is elided to that.
            const double squeeze =
                std::clamp(double(box.width()) / std::max(fm.horizontalAdvance(line), 1), 0.55, 1.0);
            p.save();
            // Moving before scaling keeps the left edge unscaled; the text rectangle therefore
            // starts at 0 and has its width divided by the squeeze.
            p.translate(box.left(), 0);
            p.scale(squeeze, 1);
            const QRect text(0, box.top() + int(i) * pitch, int(box.width() / squeeze), pitch);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(line, Qt::ElideRight, text.width()));
            p.restore();
        }
    }
    p.end();
    m_images[k] = QPixmap::fromImage(img);
    return m_images[k];
}

// ---------------------------------------------------------------- buttons

CToolButton::CToolButton(QWidget *parent) : QAbstractButton(parent)
{
    // Clicking a button must not take the keyboard focus from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

// The order of the tests is the priority. Checked comes first and is sticky, even against a
// disabled widget, so only code that assigns m_nState directly can end it.
int CToolButton::NextState(int state, bool enabled, bool hover, bool captured, bool selected)
{
    if (state == Checked)
        return Checked;
    if (!enabled)
        return Disabled;
    if (!hover)
        return Normal;
    if (!captured)
        return Hot;
    return selected ? Pressed : Normal;
}

// Of the old state only Checked matters; the others are worked out afresh from the widget and
// pointer flags.
void CToolButton::UpdateState()
{
    m_nState = NextState(m_nState, isEnabled(), m_bHover, m_bCaptured, isDown());
}

void CToolButton::paintEvent(QPaintEvent *)
{
    // The state is settled at paint time, so the event handlers need only set their flags and ask
    // for a repaint.
    UpdateState();
    QPainter p(this);
    const QPixmap &img = m_images.Get(m_nState);
    if (!img.isNull())
        p.drawPixmap(0, 0, img);
    DrawExtra(p);
}

void CToolButton::enterEvent(QEnterEvent *event)
{
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CToolButton::leaveEvent(QEvent *event)
{
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bCaptured = true;
    QAbstractButton::mousePressEvent(event);
}

void CToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The flags are set before the base handler runs, because that handler emits clicked and so
    // runs the command.
    if (event->button() == Qt::LeftButton)
        m_bCaptured = false;
    // The pointer may have left while held: it is over the button only when
    // the release is.
    m_bHover = rect().contains(event->position().toPoint());
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void CColorToolButton::SetColor(uint32_t color)
{
    if (color == m_crColor)
        return;
    m_crColor = color;
    update();
}

void CColorToolButton::DrawExtra(QPainter &painter)
{
    // Without a swatch rectangle the button looks like a plain one.
    if (m_rcColor.isEmpty())
        return;
    QColor c;
    // Tested before the mixed value, so a disabled button shows the pale swatch whatever its
    // colour. Otherwise red is the lowest byte: 0x00FF8000 is red 0, green 128, blue 255.
    if (m_nState == Disabled)
        c = QColor(246, 245, 249);
    else if (m_crColor == 0xFFFFFFFFu)
        return; // a mixed selection: no colour of its own
    else
        c = QColor(int(m_crColor & 0xFF), int((m_crColor >> 8) & 0xFF), int((m_crColor >> 16) & 0xFF));
    painter.fillRect(m_rcColor, c);
}

// -------------------------------------------------------------------- bar

CToolButtonBar::CToolButtonBar(ui::MainFrame *frame, unsigned templateId, const QString &title)
    : QToolBar(title, frame), m_pFrame(frame), m_nTemplate(templateId), m_panel(new QWidget(this))
{
    // QMainWindow's saved layouts recognise a tool bar by its object name, so it must be unique
    // and stay the same between runs.
    setObjectName(QStringLiteral("bar%1").arg(templateId));
    setMovable(true);
    addWidget(m_panel);
}

CToolButtonBar::~CToolButtonBar() = default;

bool CToolButtonBar::Create(unsigned controlId)
{
    ui::SetControlId(this, controlId);
    // CreateButtons is virtual and would not reach the derived bar from the constructor, so
    // building waits for this call.
    CreateButtons();
    // The main window may already be shown: controls made now show too.
    for (QWidget *w : m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->show();
    return true;
}

QWidget *CToolButtonBar::Control(unsigned id) const
{
    return ui::FindControl(m_panel, id);
}

// Searches only the buttons that got pictures from BuildButtons; a control without an image row is
// reached through Control instead. Entries may be null.
CToolButton *CToolButtonBar::Button(unsigned id) const
{
    for (CToolButton *b : m_buttons)
        if (b && ui::FindControl(m_panel, id) == b)
            return b;
    return nullptr;
}

// Looks for an existing control first. A bar that wants something other than a plain button or a
// line under an id must therefore create it on the panel, with that id, before BuildButtons asks
// for it.
QWidget *CToolButtonBar::TemplateControl(unsigned id)
{
    if (QWidget *w = Control(id))
        return w;
    QWidget *w = nullptr;
    if (id >= 2151 && id <= 2155) {
        auto *line = new QFrame(m_panel);
        // The direction is fixed when the line is made, so SetVertical has to be called before.
        line->setFrameShape(m_bVertical ? QFrame::HLine : QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(m_bVertical ? QRect(7, 0, 79, 2) : QRect(0, 6, 2, 25));
        w = line;
    } else {
        auto *b = new CToolButton(m_panel);
        // The starting geometry is what a -1 in the position table keeps.
        b->setGeometry(0, 6, 25, 24);
        const unsigned cmd = id;
        QObject::connect(b, &QAbstractButton::clicked, m_pFrame, [this, cmd]() { m_pFrame->ExecuteCommand(cmd); });
        w = b;
    }
    // Without the id the next lookup would miss this control and make a second one.
    ui::SetControlId(w, id);
    return w;
}

void CToolButtonBar::BuildButtons(const std::vector<BARITEMPOS> &positions, const std::vector<BARBUTTONBITMAPS> &images,
                                  QSize imageSize)
{
    BuildButtons(positions, images, std::vector<QSize>(images.size(), imageSize));
}

// Places the controls first and then dresses the buttons; a row in each table with the same id
// means the same control. imageSizes runs parallel to images and must be at least as long.
void CToolButtonBar::BuildButtons(const std::vector<BARITEMPOS> &positions, const std::vector<BARBUTTONBITMAPS> &images,
                                  const std::vector<QSize> &imageSizes)
{
    QRect all;
    bool first = true;
    for (const BARITEMPOS &row : positions) {
        QWidget *w = TemplateControl(row.id);
        QRect r = w->geometry();
        if (row.width != -1)
            r.setWidth(row.width);
        if (row.height != -1)
            r.setHeight(row.height);
        if (row.x != -1)
            r.moveLeft(row.x);
        if (row.y != -1)
            r.moveTop(row.y);
        w->setGeometry(r);
        all = first ? r : all.united(r);
        first = false;
    }
    // The same margin on the far sides as on the near ones.
    const QSize wanted(all.right() + 1 + all.left(), all.bottom() + 1 + all.top());
    m_panel->setFixedSize(wanted);

    // Kept parallel to images; a row whose control is not a CToolButton leaves a null, which users
    // of m_buttons must skip.
    m_buttons.assign(images.size(), nullptr);
    for (size_t i = 0; i < images.size(); ++i) {
        auto *b = dynamic_cast<CToolButton *>(TemplateControl(images[i].id));
        if (!b)
            continue;
        b->SetImages(ButtonImages(images[i].id, images[i].bitmaps, imageSizes[i]));
        b->setToolTip(TipOf(images[i].id));
        b->setStatusTip(StatusOf(images[i].id));
        m_buttons[i] = b;
    }
}

void CToolButtonBar::SetButtonImages(unsigned id, const std::array<unsigned, 5> &bitmaps)
{
    if (CToolButton *b = Button(id)) {
        // Keeps the picture size of the old set, or takes the button's own size if it had none.
        // The new set starts undrawn, and the button's state is untouched.
        b->SetImages(ButtonImages(id, bitmaps, b->m_images.Size().isEmpty() ? b->size() : b->m_images.Size()));
        b->update();
    }
}

bool CToolButtonBar::HasButton(unsigned id) const
{
    return Button(id) != nullptr;
}

bool CToolButtonBar::GetButtonRect(unsigned id, QRect &rect) const
{
    CToolButton *b = Button(id);
    if (!b) {
        rect = QRect();
        return false;
    }
    rect = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    return true;
}

bool CToolButtonBar::IsButtonChecked(unsigned id) const
{
    CToolButton *b = Button(id);
    return b && b->m_nState == CToolButton::Checked;
}

// Checking overrides any other state. Unchecking acts only on Checked and goes to Normal, which
// the next paint turns into Hot or Disabled where that applies.
void CToolButtonBar::SetButtonCheck(unsigned id, bool on)
{
    CToolButton *b = Button(id);
    if (!b)
        return;
    int next = b->m_nState;
    if (on && next != CToolButton::Checked)
        next = CToolButton::Checked;
    else if (!on && next == CToolButton::Checked)
        next = CToolButton::Normal;
    if (next != b->m_nState) {
        b->m_nState = next;
        b->update();
    }
}

// Answers from m_nState, not from QWidget::isEnabled(); OnUpdateCmdUI brings the two into line.
bool CToolButtonBar::IsButtonEnabled(unsigned id) const
{
    CToolButton *b = Button(id);
    return b && b->m_nState != CToolButton::Disabled;
}

void CToolButtonBar::EnableButton(unsigned id, bool on)
{
    CToolButton *b = Button(id);
    if (!b)
        return;
    int next = b->m_nState;
    if (on && next == CToolButton::Disabled)
        next = CToolButton::Normal;
    else if (!on && next != CToolButton::Disabled)
        next = CToolButton::Disabled;
    if (next != b->m_nState) {
        b->m_nState = next;
        b->update();
    }
}

void CToolButtonBar::OnUpdateCmdUI()
{
    // The command states of the controls, through the same handlers as the
    // menus; a check goes to the button's picture.
    for (QWidget *w : m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QString name = w->objectName();
        // Separators are QFrames and have no command. QLabel derives from QFrame, so labels are
        // passed over as well.
        if (!name.startsWith(QLatin1String("id")) || qobject_cast<QFrame *>(w))
            continue;
        const unsigned id = name.mid(2).toUInt();
        // toUInt gives 0 for a name whose rest is not a number, so such controls are skipped too.
        if (id == 0 || id == 2245)
            continue;
        const ui::CmdUI state = m_pFrame->QueryCommand(id);
        const bool enabled = state.m_enabled && ControlUsable(id);
        if (w->isEnabled() != enabled)
            w->setEnabled(enabled);
        // A handler that sets no check leaves the button's check as it was. For a control that is
        // not a button SetButtonCheck does nothing.
        if (state.m_checkSet)
            SetButtonCheck(id, state.m_check != 0);
    }
    // Must follow the loop above: a command both checked and disabled is first set to Checked
    // there and ends as Disabled here. Once enabled again, it gets its check back from the first
    // loop.
    for (CToolButton *b : m_buttons) {
        if (!b)
            continue;
        if (b->isEnabled() && b->m_nState == CToolButton::Disabled) {
            b->m_nState = CToolButton::Normal;
            b->update();
        } else if (!b->isEnabled() && b->m_nState != CToolButton::Disabled) {
            b->m_nState = CToolButton::Disabled;
            b->update();
        }
    }
}
