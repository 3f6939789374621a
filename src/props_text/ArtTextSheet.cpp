#include "props_text/ArtTextSheet.h"

#include "parts/AppServices.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "textparts/LbArtTextParts.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t IDS_ART_TEXT = 42011;
constexpr uint32_t IDS_TOO_FEW_CHARS = 42010;
constexpr int kPreviewSide = 175;

class ArtPreviewWnd : public QWidget
{
public:
    explicit ArtPreviewWnd(CArtTextSheet &sheet) : QWidget(&sheet), m_sheet(sheet)
    {
        setFixedSize(kPreviewSide, kPreviewSide);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        RasterDc dc(width(), height());
        m_sheet.DrawPreview(dc, CRectD(1, 1, width() - 1, height() - 1));
        dc.End();
        QPainter painter(this);
        painter.drawImage(0, 0, *dc.ReadBackImage());
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    CArtTextSheet &m_sheet;
};

} // namespace

ARTTEXTPARAM DefaultArtTextBlock()
{
    ARTTEXTPARAM p = NewArtTextParam();
    p.set<uint32_t>(art::HatchColor, 0x808080);
    GRADPARAM g;
    g.nShape = 0;
    g.nBitmapSize = 512;
    g.dAngle = 0;
    g.ptOffset = CPointD(0, 0);
    g.nColorCount = 2;
    g.nPositions[0] = 0;
    g.nPositions[1] = 100;
    g.crColors[0] = 0x00FFFF;
    g.crColors[1] = 0x0080FF;
    p.SetGradient(g);
    return p;
}

CPointD ArtPreviewLayout::Lay(ARTTEXTPARAM &p, double scale)
{
    CArtShared::MeasureText(p, scale);
    m_envelope = p.Geometry() != 0;
    if (m_envelope) {
        m_shape.SetParamsForPreview(p, scale);
        return m_extent = m_shape.m_frameSize;
    }
    m_path = CTypeAlign();
    // The path's preview mode would leave the extrusion out of the extent
    // and draw the path itself; the sheet shows the art text as placed.
    m_path.m_dScale = scale;
    m_path.m_param = p;
    m_path.SetPathForShape();
    m_path.Layout();
    return m_extent = m_path.m_frameSize;
}

bool ArtPreviewLayout::Draw(Dc &dc, double x, double y)
{
    if (m_envelope)
        return m_shape.Draw(0, dc, 0, CPointD(0, 0), x, y, 0);
    return m_path.Draw(nullptr, dc, 0, 0, x, y, 0);
}

int FitArtPreview(ARTTEXTPARAM &p, double scale, double w, double h, ArtPreviewLayout &layout, bool stepwise,
                  int *layouts)
{
    int count = 0;
    auto fits = [&](int size) {
        p.set<uint16_t>(art::Size, uint16_t(size));
        ++count;
        const CPointD e = layout.Lay(p, scale);
        return e.x < w && e.y < h;
    };
    // The size is an unsigned 16-bit field: the search never goes below
    // the floor, where a smaller step would wrap round to a huge size.
    const int top = std::max<int>(p.Size(), kArtPreviewFloor);
    int size = top;
    if (stepwise) {
        while (!fits(size) && size - 5 >= kArtPreviewFloor)
            size -= 5;
    } else if (!fits(size)) {
        // The extent grows with the size almost in proportion: start from
        // the proportional guess, step down to a fit, then up while the
        // next step still fits, which ends where the plain descent ends.
        const CPointD e = layout.Extent();
        const double k = std::min(e.x > 0 ? w / e.x : 1.0, e.y > 0 ? h / e.y : 1.0);
        size = std::clamp(int(std::floor(top * k / 5)) * 5, kArtPreviewFloor, std::max(top - 5, kArtPreviewFloor));
        bool fit = fits(size);
        while (!fit && size - 5 >= kArtPreviewFloor)
            fit = fits(size -= 5);
        while (fit && size + 5 < top) {
            if (!fits(size + 5))
                break;
            size += 5;
        }
        if (int(p.Size()) != size)
            fits(size);
    }
    if (layouts)
        *layouts = count;
    return size;
}

CArtTextSheet::CArtTextSheet(int imeFlag, double scale, const ARTTEXTPARAM *block, PaletteColors *palette,
                             QString gradientFolder, QWidget *parent)
    : ui::PropertySheet(strings::text(IDS_ART_TEXT), parent), m_dScale(scale), m_bIme(imeFlag), m_palette(palette),
      m_gradientFolder(std::move(gradientFolder)), m_textPage(*this), m_shapePage(*this), m_decoPage(*this),
      m_3dPage(*this)
{
    m_param = block ? *block : DefaultArtTextBlock();
    if (block && block->Geometry() == 1)
        m_textPage.m_bSizeEnabled = 0;
    m_backup = m_param;
    AddPage(&m_textPage);
    AddPage(&m_shapePage);
    AddPage(&m_decoPage);
    AddPage(&m_3dPage);
    SetApplyButtonVisible(false);

    // The buttons stand in a column right of the pages, the preview under
    // them.
    m_preview = new ArtPreviewWnd(*this);
    ui::SetControlId(m_preview, 4096);
    auto *tabs = findChild<QTabWidget *>();
    auto *buttons = findChild<QDialogButtonBox *>();
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    if (tabs && buttons && outer) {
        outer->removeWidget(tabs);
        outer->removeWidget(buttons);
        buttons->setOrientation(Qt::Vertical);
        auto *row = new QHBoxLayout;
        row->addWidget(tabs, 1);
        auto *column = new QVBoxLayout;
        column->addWidget(buttons);
        column->addStretch();
        column->addWidget(m_preview);
        row->addLayout(column);
        outer->addLayout(row);
        // A new orientation lays the buttons out afresh, hidden ones too.
        SetApplyButtonVisible(false);
    }
}

CArtTextSheet::~CArtTextSheet()
{
    DetachPages();
}

bool CArtTextSheet::OnInitDialog()
{
    m_backup = m_param;
    return ui::PropertySheet::OnInitDialog();
}

void CArtTextSheet::OnCancel()
{
    m_param = m_backup;
    ui::PropertySheet::OnCancel();
}

void CArtTextSheet::InvalidatePreview()
{
    m_preview->update();
}

bool CArtTextSheet::EnoughCharacters() const
{
    return m_param.CharCount() >= (m_param.Geometry() == 0 ? 2 : 1);
}

bool CArtTextSheet::DrawPreview(Dc &dc, const CRectD &box)
{
    if (!EnoughCharacters())
        return false;
    // The preview shows the art text at most 20 pt large, a hairline
    // outline and a fifth of the depth; the block keeps its own values.
    ARTTEXTPARAM p = m_param;
    p.set<uint16_t>(art::Size, kArtPreviewSize);
    p.set<uint16_t>(art::OutlineWidth, 0);
    p.set<double>(art::Depth, m_param.get<double>(art::Depth) / 5);
    if (m_textPage.m_bCut) {
        p.set<uint32_t>(art::On3D, 0);
        p.set<uint16_t>(art::OutlineOn, 1);
        p.set<uint32_t>(art::OutlineColor, m_cutColor);
        p.set<uint16_t>(art::FillKind, 0);
    }
    ArtPreviewLayout layout;
    FitArtPreview(p, m_dScale, box.Width(), box.Height(), layout);
    const CPointD size = layout.Extent();
    return layout.Draw(dc, (box.left + box.right) / 2 - size.x / 2, (box.top + box.bottom) / 2 - size.y / 2);
}

bool CArtTextSheet::OnPagesApplied()
{
    if (!EnoughCharacters()) {
        messageBox(IDS_TOO_FEW_CHARS, MB_OK | MB_ICONEXCLAMATION, this);
        SetActivePage(0);
        return false;
    }
    if (m_applyNow)
        m_applyNow();
    return true;
}

namespace {

int ImeFlag()
{
    return AppServices::Get().GetProfileInt("Config", "Ime", 1);
}

// The part's sheet: the block and cut choice go back into the part on OK,
// which is then laid out again at its place.
class ArtTextSheetPages : public PartSheetPages
{
public:
    explicit ArtTextSheetPages(CLbArtTextParts &part) : m_part(part) {}
    void AddPages(ui::PropertySheet &sheet) override { m_sheet = dynamic_cast<CArtTextSheet *>(&sheet); }
    void Store(CLbParts &) override
    {
        if (!m_sheet)
            return;
        // Laid out afresh, the text would lose the shape a frame scaled by
        // hand gave it and the frame would snap to the text's own extent:
        // with nothing changed on the sheet the part stays as it is.
        const uint16_t cut = m_sheet->m_textPage.m_bCut ? 1 : 0;
        if (m_sheet->m_param == m_part.m_param && cut == m_part.m_wOutlineOnly)
            return;
        m_part.m_param = m_sheet->m_param;
        m_part.m_wOutlineOnly = m_sheet->m_textPage.m_bCut ? 1 : 0;
        m_part.RecalcLayout();
        m_part.FitRectToText();
    }
    bool AppliesSize() const override { return false; }

private:
    CLbArtTextParts &m_part;
    CArtTextSheet *m_sheet = nullptr;
};

} // namespace

void RegisterArtTextSheets(PartSheetRegistry &registry)
{
    PartSheetKind kind;
    kind.caption = strings::text(IDS_ART_TEXT);
    kind.applyButton = false;
    kind.makeSheet = [](PartSheetContext &context, const QString &, std::function<void()> applied,
                        QWidget *parent) -> std::unique_ptr<ui::PropertySheet> {
        auto *art = dynamic_cast<CLbArtTextParts *>(&context.part);
        const double scale = art && art->m_dScale > 0 ? art->m_dScale : 254.0;
        auto sheet = std::make_unique<CArtTextSheet>(ImeFlag(), scale, art ? &art->m_param : nullptr,
                                                     &context.palette, ViewServices::Get().GradientFolder(),
                                                     parent);
        sheet->m_cutColor = context.view.Host.m_crCutLine;
        if (art)
            sheet->m_textPage.m_bCut = art->m_wOutlineOnly != 0 ? 1 : 0;
        context.position.m_bSizeEditable = false;
        sheet->m_applyNow = std::move(applied);
        return sheet;
    };
    kind.makePages = [](PartSheetContext &context) -> std::unique_ptr<PartSheetPages> {
        auto *art = dynamic_cast<CLbArtTextParts *>(&context.part);
        if (!art)
            return nullptr;
        return std::make_unique<ArtTextSheetPages>(*art);
    };
    registry.Register(&CLbArtTextParts::classCLbArtTextParts, std::move(kind));
    registry.RegisterNewPartEditor(CVeskView::kArtTextCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto *art = dynamic_cast<CLbArtTextParts *>(&part);
        if (!art)
            return true;
        CArtTextSheet sheet(ImeFlag(), 254.0, nullptr, &ViewServices::Get().Palette(),
                            ViewServices::Get().GradientFolder(), &view);
        sheet.m_cutColor = view.Host.m_crCutLine;
        if (ViewServices::Get().RunPropertySheet(sheet) != 1)
            return false;
        art->m_param = sheet.m_param;
        art->m_wOutlineOnly = sheet.m_textPage.m_bCut ? 1 : 0;
        return true;
    });
}
