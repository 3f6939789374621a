/*
 * Builds two modeless message windows for a caller that is busy with its own work. Text passes
 * between m_strMessage and the label only in UpdateData, so setting the member alone changes
 * nothing on screen. The plain window shows and paints itself in its constructor; the one with the
 * button waits to be shown and records a press in m_bCancel.
 */
#include "foundation/widgets/WaitDlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kStandardText = QStringLiteral("しばらくおまちください");

QLabel *MakeText(QWidget *dialog, QVBoxLayout *layout)
{
    auto *text = new QLabel(kStandardText, dialog);
    text->setObjectName(QStringLiteral("id1274"));
    text->setAlignment(Qt::AlignCenter);
    text->setMinimumWidth(240);
    layout->addWidget(text);
    return text;
}

// Saving after an empty message was shown stores the standard text, so message is no longer empty
// then.
void ExchangeText(QLabel *label, QString &message, bool save)
{
    if (save)
        message = label->text();
    else
        label->setText(message.isEmpty() ? kStandardText : message);
}

} // namespace

CWaitDlg::CWaitDlg() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    m_pText = MakeText(this, layout);
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        // The size must be final before this: adjustSize has run, and the centred rectangle's top
        // left corner becomes the window's place.
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    // The caller works without returning to the event loop: paint now.
    repaint();
}

void CWaitDlg::UpdateData(bool saveAndValidate)
{
    ExchangeText(m_pText, m_strMessage, saveAndValidate);
    if (!saveAndValidate && isVisible())
        repaint();
}

CWaitCancelDlg::CWaitCancelDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 12);
    m_pText = MakeText(this, layout);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("中止"), this);
    cancel->setObjectName(QStringLiteral("id2235"));
    // A press only sets the flag and leaves the window open; it arrives only while the caller lets
    // events be processed.
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
    adjustSize();
    QRect r = rect();
    // The top-level window's geometry is in screen coordinates, as move needs here; a nested
    // parent's own would be relative to its parent.
    if (parent)
        r.moveCenter(parent->window()->geometry().center());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
}

void CWaitCancelDlg::UpdateData(bool saveAndValidate)
{
    ExchangeText(m_pText, m_strMessage, saveAndValidate);
}
