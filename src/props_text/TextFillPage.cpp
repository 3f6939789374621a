/*
 * Builds the fill controls of a text page and keeps them in step with two plain models, m_fill for
 * the kind and colours and m_grad for the gradient. The loaded state and m_bSeveralParts have to
 * be in place before InitFill, which fills the kind list and shows the first layout. From then on
 * each choice goes into its model, and ChangeStep calls m_onChange and marks the page modified. On
 * the way out StoreFill and CollectGradient write the known values and add their ids to the
 * attribute set.
 */
#include "props_text/TextFillPage.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "props_figure/GradientTools.h"
#include "props_text/PageValues.h"
#include "textparts/TextAttrSet.h"

#include <QComboBox>
#include <QLabel>

CTextFillPage::CTextFillPage(const Setup &s, PaletteColors *palette, QString gradientFolder)
    : ui::PropertyPage(s.caption), m_palette(palette)
{
    const int y = s.top;
    setMinimumSize(470, y + 340);
    QLabel *kindCaption = pagevalues::PlacedLabel(this, QStringLiteral("種類(&K)"), 0, QRect(10, y + 4, 80, 16));
    m_kind = new QComboBox(this);
    kindCaption->setBuddy(m_kind);
    ui::SetControlId(m_kind, 1045);
    m_kind->setGeometry(96, y, 130, 24);
    m_ownCaption = pagevalues::PlacedLabel(this, s.ownCaption, s.ownCaptionId, QRect(10, y + 38, 80, 16));
    m_own = new CColorButton(this);
    ui::SetControlId(m_own, 1032);
    m_own->setGeometry(96, y + 34, 80, 24);
    m_patternCaption = pagevalues::PlacedLabel(this, QStringLiteral("ﾊﾟﾀｰﾝ色"), s.patternCaptionId, QRect(10, y + 72, 80, 16));
    m_pattern = new CColorButton(this);
    ui::SetControlId(m_pattern, 1135);
    m_pattern->setGeometry(96, y + 68, 80, 24);
    m_hatchCaption = pagevalues::PlacedLabel(this, QStringLiteral("パターン"), 1536, QRect(200, y + 38, 60, 16));
    m_hatch = new CFillModeComboBox(this);
    ui::SetControlId(m_hatch, 1044);
    for (int h = 0; h < 6; ++h)
        m_hatch->AddValue(0x20000 + h);
    m_hatch->setGeometry(264, y + 34, 110, 24);

    const int g = y + 120;
    m_tools = std::make_unique<CGradientTools>(
        this, CGradPresetGrid::Layout::Fill,
        CGradientTools::Places{QRect(10, g, 150, 150), QRect(186, g, 256, 70), QPoint(186, g + 76),
                               s.samples ? QRect(186, g + 130, 260, 72) : QRect()},
        palette, std::move(gradientFolder));
    m_tools->isGradientKind = [this] { return m_fill.IsGradient(); };
    // An edit in the tools is copied back into m_grad first, so that m_onChange already reads the
    // new gradient.
    m_tools->onChanged = [this] {
        m_grad.Take(m_tools->m_grad);
        ChangeStep();
    };

    // QComboBox emits activated only for a choice by the user. The setCurrentIndex calls in
    // InitFill, ChooseKind and ChoosePattern therefore do not come back here.
    connect(m_kind, &QComboBox::activated, this, [this](int i) { ChooseKind(i); });
    connect(m_hatch, &QComboBox::activated, this, [this](int i) { ChoosePattern(i); });
    connect(m_own, &QPushButton::clicked, this, [this] { PickColour(true); });
    connect(m_pattern, &QPushButton::clicked, this, [this] { PickColour(false); });
}

// Defined here because the header only declares CGradientTools, and unique_ptr needs the complete
// type to delete it.
CTextFillPage::~CTextFillPage() = default;

// Kept out of the header because the conversion to QWidget needs the full CFillModeComboBox type.
QWidget *CTextFillPage::PatternList() const
{
    return m_hatch;
}

void CTextFillPage::InitFill()
{
    // Several parts get no gradient entry. initialIndex is read below in the numbering of the
    // four-entry list, so Load has to run while gradients is still true: a hatch loaded in the
    // short numbering would arrive as 2 and be taken for a gradient.
    m_fill.gradients = m_bSeveralParts == 0;
    m_kind->clear();
    m_kind->addItems({QStringLiteral("単色"), QStringLiteral("透明")});
    if (m_fill.gradients)
        m_kind->addItem(QStringLiteral("グラデーション"));
    m_kind->addItem(QStringLiteral("パターン"));
    const bool gradientOfSeveral = !m_fill.gradients && m_fill.initialIndex == 2;
    m_grad.shown = m_fill.gradients && m_fill.initialIndex == 2;
    // A hatch of several parts moves from 3 to 2, its place in the short list. A gradient of
    // several parts stays at 2, which IsPattern now accepts, so Layout shows the hatch controls
    // for it.
    m_fill.fillIndex = m_fill.initialIndex == 3 && !m_fill.gradients ? 2 : m_fill.initialIndex;
    m_tools->Load(m_grad.ForTools());
    ShowLayout(m_fill.Layout());
    // Several texts filled with a gradient: the list shows no kind, the
    // hatch controls stand ready.
    if (gradientOfSeveral)
        m_fill.fillIndex = -1;
    m_kind->setCurrentIndex(m_fill.fillIndex);
    // An index outside the six hatches clears the list's choice, while patternIndex keeps its
    // value.
    m_hatch->setCurrentIndex(m_fill.patternIndex >= 0 && m_fill.patternIndex < 6 ? m_fill.patternIndex : -1);
}

void CTextFillPage::PutColours()
{
    m_own->SetColor(m_fill.ownButton);
    m_pattern->SetColor(m_fill.patternButton);
}

void CTextFillPage::ShowLayout(const TextFillBlock::Shown &s)
{
    // Layout and ChangeKind have already set the button colours in m_fill by the time their result
    // arrives here.
    PutColours();
    m_ownCaption->setVisible(s.ownCaption);
    m_own->setVisible(s.ownButton);
    m_patternCaption->setVisible(s.patternCaption);
    m_pattern->setVisible(s.patternButton);
    m_hatch->setVisible(s.patternList);
    m_hatchCaption->setVisible(s.patternList);
    m_grad.shown = s.gradient;
    // The tools are reloaded only when they go from hidden to shown, and before they appear. A
    // layout that leaves them visible does not overwrite what they hold.
    if (m_tools->IsShown() != s.gradient) {
        if (s.gradient)
            m_tools->Load(m_grad.ForTools());
        m_tools->Show(s.gradient);
    }
    LaidOut(s);
}

void CTextFillPage::ChangeStep()
{
    if (m_onChange)
        m_onChange();
    SetModified();
}

void CTextFillPage::ChooseKind(int index)
{
    // Changes nothing when the list itself sent the index, but a direct call needs it to bring the
    // list along.
    m_kind->setCurrentIndex(index);
    ShowLayout(m_fill.ChangeKind(index));
    ChangeStep();
}

void CTextFillPage::ChoosePattern(int index)
{
    m_hatch->setCurrentIndex(index);
    m_fill.patternIndex = index;
    ChangeStep();
}

void CTextFillPage::PickColour(bool own)
{
    CColorButton *b = own ? m_own : m_pattern;
    if (!PickButtonColor(*b, *m_palette, this, m_runPalette))
        return;
    (own ? m_fill.ownButton : m_fill.patternButton) = b->m_color;
    // Files the colour under a solid or hatched kind. While the kind is undecided it stays in the
    // button alone until ChangeKind reads it.
    m_fill.SaveButtonColours();
    ChangeStep();
}

// The offsets in at stand in the order kind, hatch, face, back. A value that was not collected
// leaves its field in the style as it was.
void CTextFillPage::StoreFill(const TextFillBlock::Collected &c, TEXTSTYLE &s, const size_t (&at)[4],
                              TEXTATTRSET &set)
{
    if (c.kind >= 0)
        s.set<int32_t>(at[0], c.kind);
    if (c.pattern >= 0)
        s.set<int32_t>(at[1], c.pattern);
    if (c.face != TextFillBlock::kNone)
        s.set<uint32_t>(at[2], c.face);
    if (c.back != TextFillBlock::kNone)
        s.set<uint32_t>(at[3], c.back);
    for (int id : c.ids)
        set.Add(id);
}

bool CTextFillPage::CollectGradient(TEXTATTRSET &set, TEXTGRAD &grad, const TextGradState::Ids &gradIds)
{
    std::vector<int> ids;
    // Starts from the record's own gradient, so a shape, angle or start point that is undecided on
    // the page is written back unchanged.
    GRADPARAM g = GradOfText(grad);
    uint16_t on = grad.On();
    // The ids and values are still in locals here, so a range message leaves both grad and set
    // untouched.
    if (!m_grad.Collect(ids, g, true, on, gradIds, this))
        return false;
    StoreGradInText(grad, g);
    grad.set<uint16_t>(0, on);
    for (int id : ids)
        set.Add(id);
    return true;
}
