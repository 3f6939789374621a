#include "data/CardBaseDlg.h"

#include "data/DataView.h"
#include "foundation/widgets/StateBitmapButton.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Frames.h"
#include "platform/ui/MenuResource.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace {

CStateBitmapButton *NavButton(QWidget *parent, unsigned id, int picture, int disabled, const char *tip)
{
    auto *button = new CStateBitmapButton(parent);
    cardinput::PlainButton(button, id);
    button->AddStateBitmap(picture);
    button->LoadDisabledBitmap(disabled);
    button->setToolTip(QString::fromUtf8(tip));
    button->setFixedSize(28, 24);
    return button;
}

} // namespace

void cardinput::PlainButton(QPushButton *button, unsigned id)
{
    ui::SetControlId(button, id);
    button->setAutoDefault(false);
    button->setDefault(false);
}

CCardBaseDlg::CCardBaseDlg(CDataView &view, QWidget *parent) : ui::Dialog(parent), m_view(view)
{
    m_btnTop = NavButton(this, 1597, 855, 856, "先頭");
    m_btnPrev = NavButton(this, 1371, 853, 854, "前へ");
    m_btnNext = NavButton(this, 1291, 851, 852, "次へ");
    m_btnBottom = NavButton(this, 1041, 849, 850, "新規データ");
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    ui::SetControlId(m_scroll, 1697);
    m_scroll->setSingleStep(1);
    m_scroll->setPageStep(10);
    m_counter = new QLabel(this);
    ui::SetControlId(m_counter, 1810);
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setMinimumWidth(90);
    connect(m_btnTop, &QPushButton::clicked, this, [this] { OnTop(); });
    connect(m_btnPrev, &QPushButton::clicked, this, [this] { OnPrev(); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_btnBottom, &QPushButton::clicked, this, [this] { OnBottom(); });
    // Line, page, thumb and end moves all arrive as the new position,
    // already clamped to the range by the scroll bar.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int position) { OnScrollTo(position); });
    // The data window's save key saves from the card as it does from the
    // grid, through the main window's command: the shown card is stored
    // first, as before any command, and a card that cannot be stored stops
    // the save with its message.
    if (const ui::ChildFrame *frame = view.GetParentFrame())
        for (const ui::Accelerator &acc : ui::LoadAccelerators(frame->GetMenuResource())) {
            const QKeySequence keys = QKeySequence::fromString(acc.keys, QKeySequence::PortableText);
            if (acc.id != ui::ID_FILE_SAVE || keys.isEmpty())
                continue;
            connect(new QShortcut(keys, this), &QShortcut::activated, this, [] {
                if (ui::Application *app = ui::Application::Get())
                    if (ui::MainFrame *main = app->GetMainWnd())
                        main->ExecuteCommand(ui::ID_FILE_SAVE);
            });
        }
}

void CCardBaseDlg::MoveTo(int index)
{
    index = std::clamp(index, 0, RecordCount());
    if (index == m_nIndex)
        return;
    if (!StoreRecord(m_nIndex)) {
        SetScrollBar(RecordCount(), m_nIndex);
        return;
    }
    m_nIndex = std::clamp(index, 0, RecordCount());
    ShowRecord(m_nIndex, true);
}

void CCardBaseDlg::OnTop()
{
    if (!StoreRecord(m_nIndex))
        return;
    m_nIndex = 0;
    ShowRecord(m_nIndex, true);
}

void CCardBaseDlg::OnPrev() { MoveTo(m_nIndex - 1); }
void CCardBaseDlg::OnNext() { MoveTo(m_nIndex + 1); }

void CCardBaseDlg::OnBottom()
{
    if (!StoreRecord(m_nIndex))
        return;
    // A card stored from the new-record page was appended: the page is
    // one further on.
    m_nIndex = RecordCount();
    ShowRecord(m_nIndex, true);
}

void CCardBaseDlg::OnScrollTo(int position) { MoveTo(position); }

void CCardBaseDlg::SetScrollBar(int count, int index)
{
    const QSignalBlocker block(m_scroll);
    m_scroll->setVisible(count > 0);
    if (count > 0) {
        m_scroll->setRange(0, count);
        m_scroll->setValue(index);
    }
}

void CCardBaseDlg::OnEditCommand(unsigned id)
{
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!edit || !isAncestorOf(edit))
        return;
    switch (id) {
    case 57643:
        edit->undo();
        break;
    case 57635:
    case 32785:
        edit->copy();
        edit->cut();
        break;
    case 57634:
        edit->copy();
        break;
    case 57637:
        edit->paste();
        break;
    default:
        break;
    }
}

bool CCardBaseDlg::SettleFields()
{
    if (!StoreRecord(m_nIndex))
        return false;
    // A card stored from the new-record page is the last record now: the
    // card shows it as that, so that a further store changes it rather than
    // appending it again.
    ShowRecord(m_nIndex, false);
    return true;
}
