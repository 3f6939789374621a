/*
 * Shows the palette as a pop-up under or over an anchor widget and ends with 1 when a colour is
 * picked, or 2 when it is dismissed. OnInitDialog lays out the grid, read-outs and edit button,
 * and the mouse handlers turn a press into a cell and a result. The edit button ends the modal run
 * with kEditRequested; DoModal then opens the editor on the same palette and runs the pop-up
 * again. m_bRunning and m_bEditing tell the button and closeEvent which of these stages is under
 * way. DrawPaletteGrid also serves the editor, so both show the cells alike.
 */
#include "foundation/widgets/PaletteDialog.h"

#include "foundation/widgets/PaletteConfigDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// Turns a COLORREF, red in the low byte, into Qt's order and drops the fourth byte: 0x000080FF
// becomes opaque red 255, green 128, blue 0.
constexpr QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The edit button's face: a small palette of four swatches; it sits one
// pixel lower and further right while pressed.
class PaletteEditButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    // palette() here is the widget's Qt palette, not the colour table. The light and dark edges
    // change places while the button is down, which makes it look sunken.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        const int d = isDown() ? 1 : 0;
        p.fillRect(r, palette().button());
        p.setPen(isDown() ? palette().dark().color() : palette().light().color());
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(isDown() ? palette().light().color() : palette().shadow().color());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        const QColor swatches[4] = {Qt::red, QColor(0, 160, 0), Qt::blue, QColor(255, 224, 0)};
        for (int i = 0; i < 4; ++i) {
            // Two columns 6 pixels apart and two rows 5 apart, with swatches of 5 by 4, leave a
            // one-pixel gap between them. The shift d moves swatches and outline together.
            const QRect s(4 + d + (i % 2) * 6, 3 + d + (i / 2) * 5, 5, 4);
            p.fillRect(s, swatches[i]);
        }
        p.setPen(Qt::black);
        p.drawRect(QRect(3 + d, 2 + d, 12, 10));
    }
};

} // namespace

// marked is the index of the cell to ring; -1 matches no cell. The painter's state is saved and
// restored, so the caller's pen and brush survive.
void DrawPaletteGrid(QPainter &painter, const QRect &grid, const PaletteColors &palette, int cell, int marked)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(grid, Qt::white);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // QRect's drawRect covers width + 1 pixels: this frame lies one pixel
    // outside the grid on every side.
    painter.drawRect(grid.adjusted(-1, -1, 0, 0));
    // drawRect covers one pixel more than the width and height, so the rectangle is shrunk by one
    // to keep the line inside r.
    auto frame = [&](QRect r, QColor c) {
        painter.setPen(c);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };
    for (int row = 0; row < PaletteColors::kRows; ++row) {
        for (int col = 0; col < PaletteColors::kColumns; ++col) {
            const int index = row * PaletteColors::kColumns + col;
            QRect r(grid.left() + col * cell, grid.top() + row * cell, cell, cell);
            frame(r, QColor(0xD0, 0xD0, 0xD0));
            r.adjust(1, 1, -1, -1);
            // The rings eat into the colour: a 16-pixel cell keeps 14 by 14 inside its grey line,
            // and 10 by 10 when marked. White and black together show up on light and dark colours
            // alike.
            if (index == marked) {
                frame(r, Qt::white);
                r.adjust(1, 1, -1, -1);
                frame(r, Qt::black);
                r.adjust(1, 1, -1, -1);
            }
            painter.fillRect(r, QColor(Rgb(palette[index])));
        }
    }
    painter.restore();
}

CPaletteDialog::CPaletteDialog(PaletteColors &palette, QWidget *anchor)
    : ui::Dialog(anchor), m_palette(palette), m_pEdit(new PaletteEditButton(this))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Taken in screen coordinates, because the pop-up is a window of its own and is moved on the
    // screen.
    if (anchor)
        m_rcAnchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    ui::SetControlId(m_pEdit, 1083);
    m_pEdit->setFocusPolicy(Qt::NoFocus);
    // Within a modal run the button only ends the run, and DoModal opens the editor once the run
    // is over. Outside one there is nothing to end, so the editor opens directly.
    QObject::connect(m_pEdit, &QPushButton::clicked, this, [this] {
        if (m_bRunning)
            EndDialog(kEditRequested);
        else
            OnEditPalette();
    });
    const char *names[3] = {"赤:", "緑:", "青:"};
    // A pixel size keeps the text in step with the fixed pixel sizes of the labels and edits
    // below.
    QFont small = font();
    small.setPixelSize(10);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromUtf8(names[i]), this);
        ui::SetControlId(label, 2277 + 2 * unsigned(i));
        label->setFont(small);
        label->resize(16, 12);
        // A click on the read-outs is a click outside the grid: it ends the
        // pop-up, so the read-outs let the window have the mouse.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_edits[i] = new QLineEdit(this);
        ui::SetControlId(m_edits[i], 2278 + 2 * unsigned(i));
        m_edits[i]->setReadOnly(true);
        m_edits[i]->setFont(small);
        m_edits[i]->setFrame(false);
        m_edits[i]->setFocusPolicy(Qt::NoFocus);
        m_edits[i]->resize(26, 14);
        m_edits[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Places the pop-up below the anchor, or above it when it would pass the bottom of the screen.
// With an anchor at y 1000, 24 high, a pop-up 230 high and a screen of 1080, 1024 + 230 is too
// much, so y becomes 770. An exact fit stays below.
QPoint CPaletteDialog::PlaceUnder(const QRect &anchor, QSize size, int screenHeight)
{
    const int bottom = anchor.y() + anchor.height();
    if (bottom + size.height() > screenHeight)
        return {anchor.x(), anchor.y() - size.height()};
    return {anchor.x(), bottom};
}

bool CPaletteDialog::OnInitDialog()
{
    const int b = m_nBorder;
    m_rcGrid = QRect(b, b, PaletteColors::kColumns * m_cxCell, PaletteColors::kRows * m_cyCell);
    const int gridRight = m_rcGrid.x() + m_rcGrid.width();
    const int gridBottom = m_rcGrid.y() + m_rcGrid.height();
    m_pEdit->resize(21, 16);
    // The button ends one pixel right of the grid; the size computed further down leaves b + 1
    // pixels to its right and below it.
    m_pEdit->move(gridRight + 1 - m_pEdit->width(), gridBottom + b + 1);
    // The read-outs: a label, its edit 2 pixels right and 3 pixels higher,
    // the next label 5 pixels right of that edit.
    int x = m_rcGrid.x();
    const int y = gridBottom + b + 4;
    for (int i = 0; i < 3; ++i) {
        auto *label = ui::FindControl(this, 2277 + 2 * unsigned(i));
        label->move(x, y);
        // With the widths set in the constructor, 16 and 26, each label starts 16 + 2 + 26 + 5 =
        // 49 pixels after the one before.
        x += label->width() + 2;
        m_edits[i]->move(x, y - 3);
        x += m_edits[i]->width() + 5;
    }
    ShowReadouts();
    const QSize size(gridRight + 2 * b + 2 - m_rcGrid.x(), m_rcGrid.height() + 3 * b + m_pEdit->height() + 2);
    setFixedSize(size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the limit is set so high that the pop-up goes below the anchor.
    const int screenHeight = screen ? screen->geometry().height() : 1 << 20;
    move(PlaceUnder(m_rcAnchor, size, screenHeight));
    return true;
}

// Runs the pop-up until it ends with something other than an edit request. After the editor closes
// the loop shows it again, so a colour just edited can be picked.
int CPaletteDialog::DoModal()
{
    for (;;) {
        m_bRunning = true;
        const int result = ui::Dialog::DoModal();
        m_bRunning = false;
        if (result != kEditRequested)
            return result;
        // Meanwhile the pop-up shows as a plain window where it was, which
        // the modal editor keeps from taking a press.
        const QPoint at = pos();
        // setWindowFlags hides the window, so it has to be moved back to the noted place and shown
        // again.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        move(at);
        show();
        OnEditPalette();
        hide();
        // The pop-up flag must be back before the next run, or a press outside would no longer
        // reach this window.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        move(at);
    }
}

int CPaletteDialog::CellAt(QPoint p) const
{
    if (!m_rcGrid.contains(p))
        return -1;
    const int col = (p.x() - m_rcGrid.x()) / m_cxCell;
    const int row = (p.y() - m_rcGrid.y()) / m_cyCell;
    return row * PaletteColors::kColumns + col;
}

// Gives the first cell holding m_color, or -1. Duplicates are common: in the factory palette pure
// red is both cell 15 and cell 120, and 15 gets the mark. The fourth byte is left out of the
// comparison.
int CPaletteDialog::MarkedCell() const
{
    for (int i = 0; i < PaletteColors::kCount; ++i)
        if ((m_palette[i] & 0xFFFFFF) == m_color)
            return i;
    return -1;
}

void CPaletteDialog::ShowReadouts()
{
    const int parts[3] = {GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)};
    for (int i = 0; i < 3; ++i)
        m_edits[i]->setText(QString::number(parts[i]));
}

// A Qt pop-up also receives presses made outside its window; these give cell -1 and dismiss it
// like a press on its margin, with m_color unchanged.
void CPaletteDialog::LeftButtonDown(QPoint p)
{
    const int cell = CellAt(p);
    if (cell < 0) {
        EndDialog(2);
        return;
    }
    // Masked so that m_color is a plain colour even when the entry came from a file with its
    // fourth byte set.
    m_color = m_palette[cell] & 0xFFFFFF;
    EndDialog(1);
}

void CPaletteDialog::RightButtonUp()
{
    EndDialog(2);
}

void CPaletteDialog::OnEditPalette()
{
    // The editor writes straight into m_palette, so this copy is the only way back if the user
    // cancels.
    const PaletteColors before = m_palette;
    CPaletteConfigDlg editor(m_palette, m_strUserData.isEmpty() ? m_palette.userDataFolder : m_strUserData, this);
    editor.m_nCount = PaletteColors::kCount;
    editor.m_nIndex = 0;
    // A click into the editor would close the pop-up as a click outside it:
    // the pop-up stays, so that the edited colour can be picked.
    m_bEditing = true;
    const int result = runEditor ? runEditor(editor) : editor.DoModal();
    m_bEditing = false;
    // 1 is the id of the editor's OK button; with any other result the earlier palette returns,
    // loaded files and resets included.
    if (result != 1)
        m_palette = before;
    update();
}

// Refuses to close while the editor is open; at other times the base class decides.
void CPaletteDialog::closeEvent(QCloseEvent *event)
{
    if (m_bEditing) {
        event->ignore();
        return;
    }
    ui::Dialog::closeEvent(event);
}

// The window has no frame of its own, so background and border are drawn here before the grid.
void CPaletteDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().shadow().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawPaletteGrid(p, m_rcGrid, m_palette, m_cxCell, MarkedCell());
}

void CPaletteDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        LeftButtonDown(event->position().toPoint());
}

// The right button dismisses the pop-up when it is released, wherever the pointer is; the left one
// acts on the press.
void CPaletteDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        RightButtonUp();
}
