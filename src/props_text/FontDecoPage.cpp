/*
 * Carries a text style's fill between its records and the page's two states, m_fill for kind,
 * colours and pattern and m_grad for the gradient. Load brings values in; ReadFill and CollectFill
 * take them out, the latter together with an attribute set.
 */
#include "props_text/FontDecoPage.h"

#include "textparts/TextAttrSet.h"

void LoadFillBlock(TextFillBlock &fill, int kind, int pattern, COLORREF face, COLORREF back,
                   const TextFillBlock::Ids &ids, const TEXTATTRSET *set, int hint)
{
    // Without a set every value counts as known; with one, an attribute it lacks is loaded as -1
    // or kNone, meaning undetermined.
    auto known = [&](int id) { return !set || set->Has(id); };
    fill.Load(known(ids.kind) ? kind : -1, known(ids.face) ? face : TextFillBlock::kNone,
              known(ids.back) ? back : TextFillBlock::kNone);
    fill.patternIndex = known(ids.pattern) ? pattern : -1;
    fill.fillHint = hint;
}

CFontDecoPage::CFontDecoPage(PaletteColors *palette, QString gradientFolder)
    : CTextFillPage({QStringLiteral("文字色"), QStringLiteral("文字色"), 1541, 1542, true, 8}, palette,
                    std::move(gradientFolder))
{
}

void CFontDecoPage::Load(const TEXTSTYLE &s, const TEXTGRAD &grad, const TEXTATTRSET *set)
{
    LoadFillBlock(m_fill, s.get<int32_t>(ts::DecoFill), s.get<int32_t>(ts::Hatch), s.get<uint32_t>(ts::FaceColor),
                  s.get<uint32_t>(ts::BackColor), kIds, set, set ? set->extra[TEXTATTRSET::FillHint] : 0);
    // Starts from a fresh state so nothing of an earlier load survives.
    m_grad = TextGradState();
    m_grad.Load(grad, set, kGradIds);
}

bool CFontDecoPage::OnInitDialog()
{
    InitFill();
    m_bInitialized = true;
    ChangeStep();
    return true;
}

int CFontDecoPage::ReadFill(TEXTSTYLE &style, TEXTGRAD &grad) const
{
    int kind = 0;
    COLORREF face = 0, back = 0;
    if (!m_fill.Read(kind, face, back))
        return 0;
    style.set<int32_t>(ts::DecoFill, kind);
    style.set<uint32_t>(ts::FaceColor, face);
    style.set<uint32_t>(ts::BackColor, back);
    style.set<int32_t>(ts::Hatch, m_fill.patternIndex);
    // The style is already written here, so after a 0 from the gradient it must not be taken as
    // unchanged.
    return m_grad.ToRecord(grad) ? 1 : 0;
}

int CFontDecoPage::CollectFill(TEXTSTYLE &style, TEXTATTRSET &set, TEXTGRAD &grad)
{
    StoreFill(m_fill.Collect(kIds), style, {ts::DecoFill, ts::Hatch, ts::FaceColor, ts::BackColor}, set);
    // With no fill kind chosen, the gradient is left uncollected and that counts as success.
    if (m_fill.fillIndex < 0)
        return 1;
    return CollectGradient(set, grad, kGradIds) ? 1 : 0;
}

bool CFontDecoPage::OnKillActive()
{
    if (!m_bInitialized)
        return true;
    // A trial collection into throwaway records: only its success matters.
    TEXTSTYLE style = DefaultTextStyle();
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    TEXTGRAD grad = DefaultTextGrad();
    return CollectFill(style, set, grad) != 0;
}
