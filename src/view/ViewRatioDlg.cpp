/*
 * Shows a list of percentages in a frameless pop-up and turns the outcome into an index.
 * ChooseZoom fills in the anchor, ratios and count before OnInitDialog builds and places the list
 * from them. A click on an entry then ends the dialog with 1, a dismissing button release with 2,
 * and ChooseZoom maps anything but a valid choice to -1.
 */
#include "view/ViewRatioDlg.h"

#include "foundation/widgets/PaletteDialog.h"
#include "view/ViewServices.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

namespace {
constexpr int kListLeft = 1, kListTop = 1, kListWidth = 64;
}

CViewRatioDlg::CViewRatioDlg(QWidget *parent) : ui::Dialog(parent), m_list(new QListWidget(this))
{
    // A pop-up closes itself on a click outside it, as the capture would.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    ui::SetControlId(m_list, 1695);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // itemClicked also fires for the entry that is already current, so choosing the same ratio
    // again still closes the pop-up.
    QObject::connect(m_list, &QListWidget::itemClicked, this, [this] { OnSelChange(); });
}

QString CViewRatioDlg::ItemText(double percent)
{
    // The cast drops the fraction: 12.5 shows as "12 %".
    return QString::asprintf("%d ", int(percent)) + QLatin1Char('%');
}

int CViewRatioDlg::ChooseZoom(QWidget *parent, const double *ratios, int count, double current,
                              const std::function<int(CViewRatioDlg &)> &run)
{
    CViewRatioDlg popup(parent);
    popup.m_rcAnchor = ViewServices::Get().ZoomPopupAnchor();
    popup.m_pRatios = ratios;
    popup.m_nCount = count;
    popup.m_nSelect = -1;
    // The match is exact; a ratio between the entries leaves -1 and no row preselected.
    for (int i = 0; i < count; ++i)
        if (ratios[i] == current)
            popup.m_nSelect = i;
    // The run path bypasses DoModal, so the list has to be filled here first.
    const int result = run ? (popup.OnInitDialog(), run(popup)) : popup.DoModal();
    return result == 1 && popup.m_nSelect >= 0 && popup.m_nSelect < count ? popup.m_nSelect : -1;
}

bool CViewRatioDlg::OnInitDialog()
{
    m_list->clear();
    for (int i = 0; m_pRatios && i < m_nCount; ++i)
        m_list->addItem(ItemText(m_pRatios[i]));
    {
        const QSignalBlocker quiet(m_list);
        if (m_nSelect >= 0 && m_nSelect < m_list->count())
            m_list->setCurrentRow(m_nSelect);
    }
    const int itemHeight = m_list->count() ? m_list->sizeHintForRow(0) : 16;
    // One extra pixel per entry except the last: five entries of 16 give 5 * 17 - 1 = 84, and a
    // pop-up of 66 by 86 with the borders.
    m_list->setGeometry(kListLeft, kListTop, kListWidth, (itemHeight + 1) * m_nCount - 1);
    const QSize size(kListWidth + 2 * kListLeft, m_list->geometry().bottom() + 1 + kListTop);
    setFixedSize(size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 1 << 20;
    move(CPaletteDialog::PlaceUnder(m_rcAnchor, size, screenHeight));
    m_bCapture = 1;
    return true;
}

void CViewRatioDlg::OnSelChange()
{
    m_nSelect = m_list->currentRow();
    if (m_nSelect >= 0)
        EndDialog(1);
}

void CViewRatioDlg::ButtonUp(Qt::MouseButton button, QPoint screenPoint)
{
    if (button == Qt::RightButton || (button == Qt::LeftButton && !frameGeometry().contains(screenPoint)))
        EndDialog(2);
}

void CViewRatioDlg::mouseReleaseEvent(QMouseEvent *event)
{
    ButtonUp(event->button(), event->globalPosition().toPoint());
}
