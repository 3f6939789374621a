/*
 * Shows the picture with the settings of the other pages combined and offers nothing to edit.
 * CheckedPicture() builds an adjusted clone together with m_record, a copy of the record scaled to
 * the preview; the painter draws the one with the other.
 */
#include "props_image/DibCheck.h"

#include "image/DibAdjust.h"
#include "image/DibEffects.h"
#include "image/DibDraw.h"
#include "platform/DcRaster.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QVBoxLayout>

using namespace imageadjust;

CDibCheck::CDibCheck(DibSheetData &data, QWidget *parent) : CDibPage(QStringLiteral(" イメージ確認 "), data, parent)
{
    auto *layout = new QVBoxLayout(this);
    m_preview = new DibPreview(1406, {362, 262}, this);
    layout->addWidget(m_preview, 0, Qt::AlignCenter);
    layout->addStretch(1);
    m_preview->paint = [this](RasterDc &dc, const QRect &area) {
        // This call must come first: it also fills m_record, which the drawing below reads.
        CDIB *picture = const_cast<CDIB *>(CheckedPicture());
        if (!picture)
            return;
        const QRect r = PreviewImageRect({picture->GetWidth(), picture->GetHeight()}, area);
        const IntRect dest{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
        picture->DrawWithEffect(dc, false, &m_record, 0, false, false, false, 0, dest, 0);
        if (m_record.BorderOn()) {
            // The border is drawn thinner here, as on the other previews'
            // scale.
            IMAGEEFFECT border = m_record;
            // The width changes in a local copy, since m_record is used again at the next paint. A
            // width of 8 is drawn as 2.
            border.SetBorderWidth(m_record.BorderWidth() / 4);
            DrawImageBorder(dc, border, 0, dest, 0);
        }
    };
}

const CDIB *CDibCheck::CheckedPicture()
{
    if (m_cache)
        return m_cache.get();
    if (!m_data.preview || m_data.preview->IsEmpty())
        return nullptr;
    m_cache = m_data.preview->Clone();
    if (!m_cache)
        return nullptr;
    const double scale = PreviewScale(*m_cache);
    // The key colours are then changed in this copy, so the page's own record stays untouched.
    m_record = EffectScaledForPreview(Record(), scale);
    AdjustKeyColorsLikePicture(*m_cache, m_record);
    ApplyQualityAdjustments(*m_cache, m_record, scale);
    return m_cache.get();
}

bool CDibCheck::OnKillActive()
{
    // Without this the page would come back with the old picture, as nothing else here drops it.
    m_cache.reset();
    return true;
}
