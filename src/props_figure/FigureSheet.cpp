/*
 * Passes one set of values and flags through five pages and back. LoadPages fills the pages,
 * AddPages settles which of them the sheet shows, and CheckPages and SavePages follow that choice,
 * so AddPages has to run before them. Commit and StoreAsDefaults share the check and the save but
 * differ in start and target: Commit replaces the set's own values, while StoreAsDefaults leaves
 * those alone and hands a separate copy to storeDefaults.
 */
#include "props_figure/FigureSheet.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "platform/ui/Dialog.h"

// The callbacks capture this, so the set has to stay where it was built. They read the line page's
// members and not the arguments of onLineChosen, which lets the arrow page use the same function.
FigurePageSet::FigurePageSet(PaletteColors &palette, FigGradientSeam seam)
    : m_linePage(palette), m_paintPage(palette, std::move(seam)), m_shadowPage(palette)
{
    // Leaving the line or the arrow page shows the chosen line in the fill
    // preview.
    auto handOver = [this] {
        m_paintPage.SetPreviewLine(m_linePage.m_nLineType, m_linePage.m_strWidth, m_linePage.m_lineColor);
    };
    m_linePage.onLineChosen = [handOver](int, const QString &, COLORREF) { handOver(); };
    m_arrowPage.onLeave = handOver;
}

FigurePageSet::~FigurePageSet()
{
    for (QWidget *page : {static_cast<QWidget *>(&m_arrowPage), static_cast<QWidget *>(&m_shadowPage),
                          static_cast<QWidget *>(&m_shapePage), static_cast<QWidget *>(&m_paintPage),
                          static_cast<QWidget *>(&m_linePage)}) {
        QTabWidget *tabs = nullptr;
        for (QWidget *w = page->parentWidget(); w && !tabs; w = w->parentWidget())
            tabs = qobject_cast<QTabWidget *>(w);
        // Taking a page out can make the tab widget switch to another and signal it; the blocker,
        // which accepts null when no tab widget was found, keeps that quiet. Clearing the parent
        // also stops the sheet from deleting a page that is a member here.
        const QSignalBlocker block(tabs);
        page->setParent(nullptr);
    }
}

void FigurePageSet::LoadPages()
{
    m_linePage.Load(m_values, m_mask, m_nKindUnion);
    m_paintPage.Load(m_values, m_mask);
    // The line page is loaded first because the fill preview takes its line from it.
    m_paintPage.SetPreviewLine(m_linePage.m_nLineType, m_linePage.m_strWidth, m_linePage.m_lineColor);
    m_shapePage.Load(m_values, m_mask, m_nKindUnion);
    m_shadowPage.Load(m_values, m_mask);
    m_arrowPage.Load(m_values, m_mask);
}

void FigurePageSet::AddPages(ui::PropertySheet &sheet)
{
    m_fill = FigureSheetHasFill(m_nKindUnion);
    m_shape = FigureSheetHasShape(m_nKindUnion);
    m_arrow = FigureSheetHasArrow(m_nKindUnion);
    sheet.AddPage(&m_linePage);
    if (m_fill)
        sheet.AddPage(&m_paintPage);
    if (m_shape)
        sheet.AddPage(&m_shapePage);
    sheet.AddPage(&m_shadowPage);
    if (m_arrow)
        sheet.AddPage(&m_arrowPage);
}

bool FigurePageSet::HasPage(const ui::PropertyPage *page) const
{
    if (page == &m_paintPage)
        return m_fill;
    if (page == &m_shapePage)
        return m_shape;
    if (page == &m_arrowPage)
        return m_arrow;
    return page == &m_linePage || page == &m_shadowPage;
}

bool FigurePageSet::CheckPages()
{
    // Checking stops at the first page that refuses, so a later one does not come to the front
    // over it. Pages left out are skipped, as the user could not reach them to correct a value.
    return m_linePage.Check() && (!m_shape || m_shapePage.Check()) && (!m_arrow || m_arrowPage.Check());
}

void FigurePageSet::SavePages(FigureValues &v, FigAttrMask &mask) const
{
    InitFigAttrMask(mask);
    mask.fillModes = 0;
    m_linePage.Save(v, mask);
    if (m_fill)
        m_paintPage.Save(v, mask);
    else
        mask.fill.Set(0);
    if (m_shape) {
        m_shapePage.Save(v, mask);
    } else {
        mask.roundX = mask.roundY = mask.star = mask.vertexCount = mask.starRatio = mask.closed = 0;
        // StoreFigureDefaults skips a fan kind of -1, so a sheet without the shape page keeps the
        // stored one.
        v.fanKind = -1;
    }
    m_shadowPage.Save(v, mask);
    if (m_arrow)
        m_arrowPage.Save(v, mask);
    else
        mask.arrowPos = mask.arrowShape = mask.arrowAngleMode = mask.arrowAngle = mask.arrowLengthMode =
            mask.arrowLength = 0;
}

bool FigurePageSet::Commit()
{
    if (!CheckPages())
        return false;
    FigureValues v = m_values;
    FigAttrMask mask;
    SavePages(v, mask);
    m_values = v;
    m_mask = mask;
    return true;
}

QPushButton *FigurePageSet::AddDefaultButton(ui::PropertySheet &sheet)
{
    // Beside the sheet's button box, not in it: the box takes every button
    // it does not know for Cancel.
    auto *box = sheet.findChild<QDialogButtonBox *>();
    auto *layout = qobject_cast<QBoxLayout *>(sheet.layout());
    // Without a button box in a box layout there is no place for the row, and the sheet goes
    // without the button.
    const int at = box && layout ? layout->indexOf(box) : -1;
    if (at < 0)
        return nullptr;
    auto *button = new QPushButton(QStringLiteral("ﾃﾞﾌｫﾙﾄ"), &sheet);
    ui::SetControlId(button, 32866);
    // Enter must not set this button off in place of OK.
    button->setAutoDefault(false);
    layout->removeWidget(box);
    auto *row = new QHBoxLayout;
    // Left to right: OK, Cancel, then this one.
    row->addWidget(box, 1);
    row->addWidget(button);
    layout->insertLayout(at, row);
    QObject::connect(button, &QPushButton::clicked, button, [this] { StoreAsDefaults(); });
    return button;
}

bool FigurePageSet::StoreAsDefaults()
{
    if (!storeDefaults || !CheckPages())
        return false;
    // What the pages leave open is taken from the current defaults, not from the selected parts.
    // The three marks of -1 remain where no page saves a definite value, and StoreFigureDefaults
    // then keeps the stored one.
    FigureValues v = defaultsStart ? defaultsStart() : m_values;
    v.closed = -1;
    v.fanKind = -1;
    v.shadowOn = -1;
    FigAttrMask mask;
    SavePages(v, mask);
    storeDefaults(v);
    return true;
}

CFigureSheet::CFigureSheet(const QString &caption, PaletteColors &palette, FigGradientSeam seam, QWidget *parent)
    : ui::PropertySheet(caption, parent), m_set(palette, std::move(seam))
{
    SetApplyButtonVisible(false);
}

bool CFigureSheet::OnInitDialog()
{
    // The values, mask and kind union must be set before the sheet runs, as RunFigureSettings
    // does, for they enter the pages here.
    m_set.LoadPages();
    const bool ok = ui::PropertySheet::OnInitDialog();
    m_set.AddDefaultButton(*this);
    return ok;
}
