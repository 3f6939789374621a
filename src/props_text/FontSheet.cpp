/*
 * Holds the records of a text's attributes, shares them out to tab pages, keeps live previews
 * beside the tabs and gathers the pages' values back. OnInitDialog loads the pages before the base
 * class starts them. After that a change on a page reaches UpdatePreview, which builds a trial
 * style from copies, while applying goes through CollectValues, where a page may refuse and stop
 * everything. Until then m_records stays as last accepted, and the ids in m_attrSet say which of
 * its values are loaded. OnDefault gathers in a similar way, but into m_defaults and without box
 * or date.
 */
#include "props_text/FontSheet.h"

#include "platform/Strings.h"
#include "view/ViewServices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr uint32_t IDS_DEFAULT_FACE = 42048;
constexpr uint32_t IDS_DEFAULT_LATIN_FACE = 42148;
constexpr int kPreviewWidth = 220;
constexpr int kPreviewHeight = 175;

// Sizes are in tenths of a point: 120 shows as 12 and 105 as 10.5.
QString SizeText(uint16_t size)
{
    return size % 10 == 0 ? QString::number(size / 10) : QString::asprintf("%-.1f", size / 10.0);
}

// The spacing choice a value stands for: 0, 10 and 20 are the three named
// ones, anything else is typed.
int SpacingChoice(int v)
{
    return v == 0 ? 0 : v == 10 ? 1 : v == 20 ? 2 : 3;
}

} // namespace

// Type 1 makes a date sheet, type 2 adds the page for the box behind the text, and other types get
// just the four common pages.
CFontSheet::CFontSheet(uint32_t captionId, int type, PaletteColors *palette, QWidget *parent,
                       const DatePageMaker &makeDatePage, const DATEPARAM *date)
    : ui::PropertySheet(strings::text(captionId), parent), m_outlinePage(palette),
      m_decoPage(palette, ViewServices::Get().GradientFolder()),
      m_shadowPage(palette, ViewServices::Get().GradientFolder()),
      m_paintPage(palette, ViewServices::Get().GradientFolder()), m_records{DefaultTextStyle(), DefaultTextLayout(), DefaultTextGrad(), DefaultTextGrad()},
      m_nDateMode(type == 1 ? 1 : 0), m_defaults(m_records)
{
    InitTextAttributeSetAll(m_attrSet);
    if (date)
        m_date = *date;
    if (m_nDateMode && makeDatePage)
        m_datePage = makeDatePage(m_date, *this);
    if (m_datePage)
        AddPage(m_datePage->Page());
    AddPage(&m_stylePage);
    AddPage(&m_decoPage);
    AddPage(&m_shadowPage);
    AddPage(&m_outlinePage);
    if (type == 2)
        AddPage(&m_paintPage);
    InitTextAttributeSetNone(m_boxSet);
    m_stylePage.m_onChange = [this] { UpdatePreview(); };
    m_outlinePage.m_onChange = [this] { UpdatePreview(); };
    for (CTextFillPage *p : {static_cast<CTextFillPage *>(&m_decoPage), static_cast<CTextFillPage *>(&m_shadowPage),
                             static_cast<CTextFillPage *>(&m_paintPage)})
        p->m_onChange = [this] { UpdatePreview(); };
    SetApplyButtonVisible(false);
    PlacePreviews();
}

CFontSheet::~CFontSheet()
{
    // The date page may call back while it goes.
    m_stylePage.m_onChange = nullptr;
    m_outlinePage.m_onChange = nullptr;
    m_decoPage.m_onChange = nullptr;
    m_shadowPage.m_onChange = nullptr;
    m_paintPage.m_onChange = nullptr;
    // The member pages leave the tabs before they go.
    DetachPages();
}

// Rebuilds the base sheet's layout: the tabs leave it and come back in a row with the previews,
// inserted as its first item. Without tabs or a vertical layout nothing is changed, and the
// default button is not made either.
void CFontSheet::PlacePreviews()
{
    auto *tabs = findChild<QTabWidget *>();
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    if (!tabs || !outer)
        return;
    outer->removeWidget(tabs);
    auto *row = new QHBoxLayout;
    row->addWidget(tabs, 1);
    auto *column = new QVBoxLayout;
    if (m_nDateMode) {
        m_preview[0].setFixedSize(kPreviewWidth, kPreviewWidth);
        column->addStretch();
        column->addWidget(&m_preview[0]);
        m_preview[1].hide();
    } else {
        m_actualSizeCheck = new QCheckBox(QStringLiteral("等倍で表示する"), this);
        ui::SetControlId(m_actualSizeCheck, 1344);
        connect(m_actualSizeCheck, &QCheckBox::clicked, this, [this] { OnActualSize(); });
        column->addStretch();
        column->addWidget(m_actualSizeCheck);
        for (CFontPreviewWnd &p : m_preview) {
            p.setFixedSize(kPreviewWidth, kPreviewHeight);
            // The previews are members of the sheet, destroyed before its widget base, so Qt does
            // not delete them a second time as children.
            column->addWidget(&p);
        }
    }
    ui::SetControlId(&m_preview[0], 4096);
    ui::SetControlId(&m_preview[1], 4097);
    row->addLayout(column);
    outer->insertLayout(0, row);

    if (auto *buttons = findChild<QDialogButtonBox *>()) {
        m_defaultButton = buttons->addButton(QStringLiteral("デフォルト"), QDialogButtonBox::ResetRole);
        ui::SetControlId(m_defaultButton, 32873);
        connect(m_defaultButton, &QPushButton::clicked, this, [this] { OnDefault(); });
    }
}

// Writes only the attributes the set lists; for other ids the page keeps its own starting value.
// The order of the ids matters, because several cases write the same field.
void CFontSheet::LoadStylePage()
{
    CFontStylePage &p = m_stylePage;
    const TEXTSTYLE &s = m_records.style;
    for (int id : m_attrSet.ids) {
        switch (id) {
        case 1:
            p.m_strJpnFace = s.JpnFace().empty() ? strings::bytes(IDS_DEFAULT_FACE) : s.JpnFace();
            break;
        case 15:
            p.m_strEngFace = s.EngFace().empty() ? strings::bytes(IDS_DEFAULT_LATIN_FACE) : s.EngFace();
            break;
        case 19:
            // After 15 in the set, so following the Japanese face wins.
            p.m_strEngFace = CFontStylePage::SameAsJapaneseLabel();
            break;
        case 2:
            p.m_strSize = SizeText(s.Size());
            break;
        case 3:
            // Shape 1 fills only one of the two texts, 2 only the other, and any other shape
            // counts as 0 and fills both. Ids 4 and 5 still fill them by themselves when listed.
            p.m_nWidthMode = s.Shape() == 1 || s.Shape() == 2 ? s.Shape() : 0;
            if (s.Shape() == 1)
                p.m_strTyoutai = QString::number(s.Tyoutai());
            else if (s.Shape() == 2)
                p.m_strHeitai = QString::number(s.Heitai());
            else {
                p.m_strTyoutai = QString::number(s.Tyoutai());
                p.m_strHeitai = QString::number(s.Heitai());
            }
            break;
        case 4:
            p.m_strTyoutai = QString::number(s.Tyoutai());
            break;
        case 5:
            p.m_strHeitai = QString::number(s.Heitai());
            break;
        case 7:
            // Bit 1 is bold, 2 italic and 4 underline, so a value of 3 means bold and italic.
            p.m_nJpnBold = (s.DecoJpn() & 1) != 0;
            break;
        case 8:
            p.m_nJpnItalic = (s.DecoJpn() & 2) != 0;
            break;
        case 9:
            p.m_nUnderline = (s.get<uint16_t>(ts::Deco) & 4) != 0;
            break;
        case 16:
            p.m_nEngBold = (s.DecoEng() & 1) != 0;
            break;
        case 17:
            p.m_nEngItalic = (s.DecoEng() & 2) != 0;
            break;
        default:
            break;
        }
    }
    p.m_nCondensedSeen = m_attrSet.extra[TEXTATTRSET::CondensedSeen];
    p.m_nFlattenedSeen = m_attrSet.extra[TEXTATTRSET::FlattenedSeen];
}

void CFontSheet::LoadLayoutControls()
{
    CFontStylePage &p = m_stylePage;
    const TEXTLAYOUT &l = m_records.layout;
    for (int id : m_attrSet.ids) {
        switch (id) {
        case 102:
            if (l.Align() >= 0 && l.Align() <= 3)
                p.m_nAlign = l.Align();
            break;
        case 103:
            p.m_nBaseline = l.AlignBase() == 0 ? 0 : 1;
            break;
        case 104:
            // A spacing of 10 picks choice 1 and 15 picks choice 3; the text gets the number
            // either way.
            p.m_nColumnChoice = SpacingChoice(l.ColumnSpacing());
            p.m_strColumn = QString::number(l.ColumnSpacing());
            break;
        case 105:
            p.m_nLineChoice = SpacingChoice(l.LineSpacing());
            p.m_strLine = QString::number(l.LineSpacing());
            break;
        case 106:
            p.m_nSizeMode = l.AutoFit();
            break;
        default:
            break;
        }
    }
}

bool CFontSheet::OnInitDialog()
{
    m_stylePage.m_bEditedText = m_bEditedText;
    m_outlinePage.m_bEditedText = m_bEditedText;
    m_outlinePage.m_bSeveralParts = m_bSeveralParts;
    // Loading comes before the base call, because a page such as the shadow page copies its
    // members into its controls in its own OnInitDialog.
    LoadStylePage();
    m_outlinePage.Load(m_records.style, m_records.layout.StackOrder(), &m_attrSet);
    for (CTextFillPage *p : {static_cast<CTextFillPage *>(&m_decoPage), static_cast<CTextFillPage *>(&m_shadowPage),
                             static_cast<CTextFillPage *>(&m_paintPage)})
        p->m_bSeveralParts = m_bSeveralParts;
    m_decoPage.Load(m_records.style, m_records.fillGrad, &m_attrSet);
    m_shadowPage.Load(m_records.style, m_records.shadowGrad, &m_attrSet);
    m_paintPage.Load(m_boxFill, m_nBoxMargin, m_nTransparency);
    LoadLayoutControls();
    if (!ui::PropertySheet::OnInitDialog())
        return false;
    if (m_defaultButton)
        m_defaultButton->setVisible(bool(m_storeDefaults));
    for (int i = 0; i < 2; ++i) {
        CFontPreviewWnd &p = m_preview[i];
        p.m_style = m_records.style;
        p.m_fillGrad = m_records.fillGrad;
        p.m_shadowGrad = m_records.shadowGrad;
        p.m_bActualSize = m_bActualSize;
        p.m_bScrollEnabled = m_nDateMode ? 0 : 1;
        p.m_bWesternSample = i;
        p.SetupScrollBars();
    }
    if (m_actualSizeCheck)
        m_actualSizeCheck->setChecked(m_bActualSize);
    UpdatePreview();
    return true;
}

// Starts from copies of the records and lets the pages write over them in turn. The first page
// that gives 0 ends the chain, and the previews then draw only their frame, so half-typed input
// does not show as a wrong sample. A fill, shadow or box page not opened yet leaves the sheet's
// own values standing.
void CFontSheet::UpdatePreview()
{
    TEXTSTYLE style = m_records.style;
    int stacking = m_records.layout.StackOrder();
    int valid = m_stylePage.ReadTextFont(style);
    if (valid)
        valid = m_outlinePage.ReadOutline(style, stacking);
    TEXTGRAD fillGrad = m_records.fillGrad, shadowGrad = m_records.shadowGrad;
    if (valid && m_decoPage.m_bInitialized) {
        fillGrad.set<uint16_t>(0, 0);
        valid = m_decoPage.ReadFill(style, fillGrad);
    }
    if (valid && m_shadowPage.m_bInitialized)
        valid = m_shadowPage.ReadShadow(style, shadowGrad);
    FILLPARAM box = m_boxFill;
    // The box is read without a word: a refresh never asks the user.
    if (valid && m_paintPage.m_bInitialized)
        valid = m_paintPage.ReadFill(box);
    // The sample leaves out the alignment, spacing and fitting of the edited text; only the
    // stacking order is taken over.
    TEXTLAYOUT layout = DefaultTextLayout();
    layout.SetDirection(1);
    layout.SetAlign(0);
    layout.SetAlignBase(0);
    layout.SetColumnSpacing(0);
    layout.SetLineSpacing(0);
    layout.SetAutoFit(0);
    layout.SetStackOrder(stacking);
    if (m_stylePage.m_nSizeMode == 3)
        style.SetShape(0);
    const int count = m_nDateMode ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        CFontPreviewWnd &p = m_preview[i];
        p.m_nCut = m_stylePage.m_nCut;
        p.m_crCutLine = m_cutColor;
        p.m_style = style;
        p.m_fillGrad = fillGrad;
        p.m_shadowGrad = shadowGrad;
        p.m_boxFill = box;
        p.m_bValid = valid;
        p.m_layout = layout;
        p.viewport()->update();
    }
    if (m_actualSizeCheck)
        m_actualSizeCheck->setEnabled(valid != 0);
}

void CFontSheet::SetPreviewText(const std::string &text)
{
    // Only the first preview takes the text, which replaces its sample from the next repaint on;
    // an empty one brings the sample back.
    m_preview[0].m_strPreviewText = text;
}

int CFontSheet::CollectValues()
{
    // Pages write into copies, and m_records and m_attrSet change only at the end, once no page
    // has refused. The new set starts empty, so afterwards it lists just what the pages stored
    // this time.
    TextAttrRecords r = m_records;
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    if (!m_stylePage.WriteAttributes(r.style, r.layout, set, 0))
        return 0;
    if (m_outlinePage.m_bInitialized) {
        int stacking = r.layout.StackOrder();
        if (!m_outlinePage.CollectOutline(set, r.style, stacking))
            return 0;
        r.layout.SetStackOrder(stacking);
    }
    if (!CollectFillPages(r, set, true))
        return 0;
    if (m_datePage) {
        if (!m_datePage->CheckAndStore())
            return 0;
        m_date = m_datePage->Record();
    }
    m_attrSet = set;
    m_records = r;
    return 1;
}

int CFontSheet::CollectFillPages(TextAttrRecords &r, TEXTATTRSET &set, bool withBox)
{
    if (m_decoPage.m_bInitialized && !m_decoPage.CollectFill(r.style, set, r.fillGrad))
        return 0;
    if (m_shadowPage.m_bInitialized && !m_shadowPage.CollectShadow(r.style, set, r.shadowGrad))
        return 0;
    if (withBox && m_paintPage.m_bInitialized) {
        // Leaving the field is replayed here, so a margin still being typed is refused before
        // m_nMargin is taken.
        if (!m_paintPage.MarginLeft())
            return 0;
        FILLPARAM box = m_boxFill;
        TEXTATTRSET boxSet;
        InitTextAttributeSetNone(boxSet);
        if (!m_paintPage.CollectFill(boxSet, box))
            return 0;
        // The box has its own record and set, written only after its page has accepted; r and set
        // do not carry it.
        m_boxFill = box;
        m_boxSet = boxSet;
        m_nBoxMargin = m_paintPage.m_nMargin;
        m_nTransparency = m_paintPage.m_nTransparency;
    }
    return 1;
}

bool CFontSheet::OnPagesApplied()
{
    if (!CollectValues())
        return false;
    // Called once the new records are in place, so the callback can read them.
    if (m_applyNow)
        m_applyNow();
    return true;
}

void CFontSheet::OnDefault()
{
    if (!m_storeDefaults)
        return;
    // Starts from the stored defaults, not from the edited text, so what the pages do not collect
    // keeps its former default. The set only serves the calls: it is emptied between them and
    // dropped, and just r is kept. A refusal leaves m_defaults untouched.
    TextAttrRecords r = m_defaults;
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    if (!m_stylePage.WriteAttributes(r.style, r.layout, set, 1))
        return;
    if (m_outlinePage.m_bInitialized) {
        int stacking = r.layout.StackOrder();
        InitTextAttributeSetNone(set);
        if (!m_outlinePage.CollectOutline(set, r.style, stacking))
            return;
        r.layout.SetStackOrder(stacking);
    }
    InitTextAttributeSetNone(set);
    if (!CollectFillPages(r, set, false))
        return;
    m_defaults = r;
    m_storeDefaults(r);
}

void CFontSheet::OnActualSize()
{
    // The flag decides, not the check box, which is set to match. Each preview needs it before
    // SetupScrollBars, which reads it to show or hide the bars.
    m_bActualSize = m_bActualSize ? 0 : 1;
    if (m_actualSizeCheck)
        m_actualSizeCheck->setChecked(m_bActualSize);
    for (CFontPreviewWnd &p : m_preview) {
        p.m_bActualSize = m_bActualSize;
        p.SetupScrollBars();
    }
    UpdatePreview();
}
