/*
 * Builds the about box and turns a version record into its text. The constructor lays out the
 * labels with a placeholder for the version; the caller then fills the string members, and
 * OnInitDialog puts them into the labels, so strings set after that do not show. A double click
 * passes through mouseDoubleClickEvent to HandleDoubleClick, which decides whether the folders are
 * shown.
 */
#include "app/AboutDlg.h"

#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSvgRenderer>
#include <QPainter>

namespace {
constexpr unsigned IDC_VERSION = 1866;
constexpr unsigned IDC_PAPER = 1477;
constexpr unsigned IDC_ICON = 1259;
} // namespace

FixedFileVersion FixedFileVersion::Make(const std::array<uint16_t, 4> &product, const std::array<uint16_t, 4> &file)
{
    FixedFileVersion v;
    v.Set(0, 0xFEEF04BD); // the record's signature
    v.Set(4, 0x00010000); // its structure version
    v.Set(8, uint32_t(file[0]) << 16 | file[1]);
    v.Set(12, uint32_t(file[2]) << 16 | file[3]);
    v.Set(16, uint32_t(product[0]) << 16 | product[1]);
    v.Set(20, uint32_t(product[2]) << 16 | product[3]);
    return v;
}

QString FixedFileVersion::VersionText() const
{
    const uint32_t ms = ProductVersionMS();
    const uint32_t ls = ProductVersionLS();
    return QString::asprintf("Version %d.%02d.%d", int(ms >> 16), int(10 * (ms & 0xFFFF) + (ls >> 16)),
                             int(FileVersionLS() & 0xFFFF));
}

CAboutDlg::CAboutDlg(QWidget *parent) : ui::Dialog(parent)
{
    ui::SetHoldsNoInput(this);
    setWindowTitle(QStringLiteral("バージョン情報"));
    ui::SetControlId(this, 435);
    auto *grid = new QGridLayout(this);
    m_icon = new QLabel(this);
    ui::SetControlId(m_icon, IDC_ICON);
    QPixmap icon(64, 64);
    icon.fill(Qt::transparent);
    {
        // The painter must be gone before the pixmap is handed to the label, hence the block. An
        // icon that fails to load leaves the picture transparent.
        QPainter p(&icon);
        QSvgRenderer svg(QStringLiteral(":/icons/vesk.svg"));
        if (svg.isValid())
            svg.render(&p, QRectF(0, 0, 64, 64));
    }
    m_icon->setPixmap(icon);
    // The 64-pixel picture sits centred with 2 pixels around it, the same margin HandleDoubleClick
    // takes off.
    m_icon->setFixedSize(68, 68);
    m_icon->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_icon, 0, 0, 3, 1, Qt::AlignTop);
    m_version = new QLabel(QStringLiteral("Vesk Craft ROBO対応 <VERSION>"), this);
    ui::SetControlId(m_version, IDC_VERSION);
    grid->addWidget(m_version, 0, 1);
    auto *copyright = new QLabel(QStringLiteral("Copyright (C) Mirtal"), this);
    grid->addWidget(copyright, 1, 1);
    m_paper = new QLabel(this);
    ui::SetControlId(m_paper, IDC_PAPER);
    m_paper->setMinimumWidth(300);
    grid->addWidget(m_paper, 2, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    grid->addWidget(buttons, 3, 0, 1, 2);
}

bool CAboutDlg::OnInitDialog()
{
    QString text = m_version->text();
    text.replace(QLatin1String("<VERSION>"), m_strVersion);
    m_version->setText(text);
    m_paper->setText(m_strPaper);
    return true;
}

bool CAboutDlg::HandleDoubleClick(QPoint at, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    // The label's geometry is in the dialog's coordinates, and so must the point be.
    if (!m_icon->geometry().adjusted(2, 2, -2, -2).contains(at))
        return false;
    // Passing both folders to one arg() call keeps a "%2" inside the first folder's name from
    // being replaced.
    messageBox(QStringLiteral("cur folder = <%1>\nexec folder = <%2>").arg(m_strCurFolder, m_strExecFolder), MB_OK,
               this);
    return true;
}

void CAboutDlg::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        HandleDoubleClick(event->position().toPoint(), event->modifiers());
    ui::Dialog::mouseDoubleClickEvent(event);
}
