/*
 * Lets the user edit a palette in place: a click selects a cell, the colour chooser replaces its
 * entry, and whole tables can be loaded, saved or reset. The constructor builds the controls, and
 * OnInitDialog then measures where the grid lies, which painting and hit testing both depend on.
 * m_nIndex is the selection they share; the handlers change it or the palette and call update() to
 * have the grid drawn again. The file and colour dialogs can be replaced by callbacks, and
 * beforeClose can hold the dialog open.
 */
#include "foundation/widgets/PaletteConfigDlg.h"

#include "foundation/widgets/PaletteDialog.h"
#include "platform/Messages.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char *const kFilter = "ﾊﾟﾚｯﾄﾌｧｲﾙ (*.PAL *.pal)";
constexpr int kCell = 16;
} // namespace

// The palette is held by reference and written at once, so it must outlive the dialog. The
// controls belong to the dialog as their parent.
CPaletteConfigDlg::CPaletteConfigDlg(PaletteColors &palette, QString userDataFolder, QWidget *parent)
    : ui::Dialog(parent), m_palette(palette), m_userData(std::move(userDataFolder))
{
    setWindowTitle(QStringLiteral("パレットの編集"));
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    // The grid is painted by the dialog itself inside this frame.
    auto *frame = new QFrame(this);
    ui::SetControlId(frame, 1321);
    frame->setFrameShape(QFrame::NoFrame);
    // 12 cells of 16 pixels make 192, and the 2 more leave one pixel on each side for the line
    // DrawPaletteGrid draws around the grid: 194 in all.
    frame->setFixedSize(PaletteColors::kColumns * kCell + 2, PaletteColors::kRows * kCell + 2);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    left->addWidget(frame);
    auto *change = new QPushButton(QStringLiteral("変更(&E)"), this);
    ui::SetControlId(change, 1059);
    left->addWidget(change);
    auto *readouts = new QHBoxLayout;
    const char *names[3] = {"赤:", "緑:", "青:"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromUtf8(names[i]), this);
        // Labels get the ids 2277, 2279 and 2281, and the edits between them 2278, 2280 and 2282.
        ui::SetControlId(label, 2277 + 2 * unsigned(i));
        m_edits[i] = new QLineEdit(this);
        ui::SetControlId(m_edits[i], 2278 + 2 * unsigned(i));
        m_edits[i]->setReadOnly(true);
        m_edits[i]->setFixedWidth(40);
        readouts->addWidget(label);
        readouts->addWidget(m_edits[i]);
    }
    readouts->addStretch();
    left->addLayout(readouts);
    top->addLayout(left);
    auto *right = new QVBoxLayout;
    // Adds one button to the right column and returns it, so that OK can be made the default.
    auto button = [&](const char *text, unsigned id, auto handler) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        ui::SetControlId(b, id);
        QObject::connect(b, &QPushButton::clicked, this, handler);
        right->addWidget(b);
        return b;
    };
    button("OK", 1, [this] { OnOK(); })->setDefault(true);
    button("キャンセル", 2, [this] { OnCancel(); });
    right->addSpacing(12);
    button("保存(&S)", 1409, [this] { OnSave(); });
    button("読み込み(&L)", 1266, [this] { OnLoad(); });
    button("標準に戻す(&D)", 1094, [this] { OnDefault(); });
    right->addStretch();
    top->addLayout(right);
    QObject::connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
}

bool CPaletteConfigDlg::OnInitDialog()
{
    // The layout must run now: until it has, the frame has no final geometry and m_rcGrid would be
    // taken from the wrong place.
    layout()->activate();
    const QWidget *frame = ui::FindControl(this, 1321);
    m_rcGrid = QRect(frame->geometry().topLeft() + QPoint(1, 1),
                     QSize(PaletteColors::kColumns * kCell, PaletteColors::kRows * kCell));
    // Both members are public and may be set before the dialog runs, so a selection outside the
    // count falls back to the first cell.
    if (m_nIndex < 0 || m_nIndex >= m_nCount)
        m_nIndex = 0;
    ShowReadouts();
    return true;
}

void CPaletteConfigDlg::ShowReadouts()
{
    // Clamped to the table itself, so the read stays within it whatever m_nIndex was set to.
    const COLORREF c = m_palette[std::clamp(m_nIndex, 0, PaletteColors::kCount - 1)];
    const int parts[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    for (int i = 0; i < 3; ++i)
        m_edits[i]->setText(QString::number(parts[i]));
}

void CPaletteConfigDlg::ClickAt(QPoint p)
{
    if (!m_rcGrid.contains(p))
        return;
    // Whole-number division gives column and row: 40 pixels right and 20 down from the grid's
    // corner is column 2, row 1, so index 2 + 1 * 12 = 14.
    const int index = (p.x() - m_rcGrid.x()) / kCell + (p.y() - m_rcGrid.y()) / kCell * PaletteColors::kColumns;
    if (index == m_nIndex)
        return;
    m_nIndex = index;
    update();
    ShowReadouts();
}

void CPaletteConfigDlg::OnChange()
{
    if (m_nIndex < 0 || m_nIndex >= m_nCount)
        m_nIndex = 0;
    const COLORREF entry = m_palette[m_nIndex];
    // An entry with its fourth byte set does not stand for a colour.
    QColor colour = (entry >> 24) ? QColor(Qt::black) : QColor(GetRValue(entry), GetGValue(entry), GetBValue(entry));
    // The callback takes the current colour and overwrites it with the choice. The Qt dialog
    // instead returns an invalid colour when cancelled, and the entry is then left alone.
    bool chosen;
    if (chooseColor) {
        chosen = chooseColor(colour);
    } else {
        const QColor picked = QColorDialog::getColor(colour, this);
        chosen = picked.isValid();
        if (chosen)
            colour = picked;
    }
    if (!chosen)
        return;
    // RGB leaves the fourth byte 0, so an entry loaded with that byte set becomes a plain colour
    // here.
    m_palette[m_nIndex] = RGB(colour.red(), colour.green(), colour.blue());
    update();
    ShowReadouts();
}

void CPaletteConfigDlg::OnDefault()
{
    // Reset replaces the colours only; the palette's userDataFolder stays.
    m_palette.Reset();
    m_nCount = PaletteColors::kCount;
    m_nIndex = 0;
    update();
    ShowReadouts();
}

// path is set by the file dialog only when a file was accepted; on false the callers stop without
// a message.
bool CPaletteConfigDlg::AskPath(bool open, QString &path)
{
    if (choosePath)
        return choosePath(open, path);
    QFileDialog dialog(this, open ? QStringLiteral("ﾊﾟﾚｯﾄﾌｧｲﾙの読み込み") : QStringLiteral("ﾊﾟﾚｯﾄﾌｧｲﾙの保存"), m_userData,
                       QString::fromUtf8(kFilter));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "mine" is saved as "mine.PAL".
    dialog.setDefaultSuffix(QStringLiteral("PAL"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().front();
    return true;
}

void CPaletteConfigDlg::OnLoad()
{
    QString path;
    if (!AskPath(true, path))
        return;
    // A file too short to be a palette changes nothing, and the user is
    // told why.
    QString error;
    // The table is overwritten only on success, so there is nothing to undo before the message.
    if (!m_palette.Load(path, &error)) {
        messageBox(QStringLiteral("%1 を読み込めませんでした。\n%2").arg(path, error), MB_OK | MB_ICONEXCLAMATION,
                   this);
        return;
    }
    update();
}

void CPaletteConfigDlg::OnSave()
{
    QString path;
    if (!AskPath(false, path))
        return;
    QString error;
    if (!m_palette.Save(path, &error))
        messageBox(QStringLiteral("%1 を保存できませんでした。\n%2").arg(path, error), MB_OK | MB_ICONEXCLAMATION,
                   this);
}

// QDialog's accept and reject both end here. Returning without the base call leaves the dialog
// open and its result unset.
void CPaletteConfigDlg::done(int result)
{
    if (beforeClose && !beforeClose())
        return;
    ui::Dialog::done(result);
}

void CPaletteConfigDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawPaletteGrid(p, m_rcGrid, m_palette, kCell, m_nIndex);
}

void CPaletteConfigDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
}

// The first press of the double click has already selected the cell through mousePressEvent, so
// the position is not needed again.
void CPaletteConfigDlg::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnChange();
}
