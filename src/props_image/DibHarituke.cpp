/*
 * Chooses how a picture is fitted into a frame and previews the result. Layout places the picture
 * and the frame's window in the preview once, and PictureRect then applies the current
 * m_nPasteType at each paint. m_frameSize has to be set before OnInitDialog; without it the
 * preview stays empty and no button is checked.
 */
#include "props_image/DibHarituke.h"

#include "image/DIB.h"
#include "image/ImageEffect.h"
#include "platform/DcRaster.h"
#include "platform/MulDiv.h"
#include "platform/ui/Dialog.h"
#include "props_image/DibPage.h"
#include "props_image/DibPreview.h"
#include "props_image/ImageAdjustRules.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace imageadjust;

CDibHarituke::CDibHarituke(QWidget *parent) : ui::PropertyPage(QStringLiteral("貼り付けタイプ"), parent)
{
    auto *layout = new QHBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("貼り付けタイプ"), this);
    ui::SetControlId(group, 1831);
    auto *gl = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(this);
    const char *const texts[4] = {"縦フィット", "横フィット", "ジャストフィット", "全体表示"};
    for (int i = 0; i < 4; ++i) {
        m_types[i] = new QRadioButton(QString::fromUtf8(texts[i]), group);
        ui::SetControlId(m_types[i], 1832 + unsigned(i));
        // The button's id is the paste type itself, so a click delivers the value to store and
        // OnKillActive can use the loop index.
        buttons->addButton(m_types[i], i);
        gl->addWidget(m_types[i]);
    }
    gl->addStretch(1);
    layout->addWidget(group, 0, Qt::AlignTop);
    m_preview = new DibPreview(1406, CDibPage::PreviewSize(), this);
    layout->addWidget(m_preview, 0, Qt::AlignTop);
    m_preview->paint = [this](RasterDc &dc, const QRect &) {
        if (!m_pImage || m_pImage->IsEmpty() || !m_frameSize)
            return;
        const double rotation = m_pRecord ? m_pRecord->CropRotation() : 0;
        // A turned picture is drawn whole in m_imageRect whatever the type; only an unturned one
        // is fitted to the window.
        const QRect r = rotation != 0 ? m_imageRect : PictureRect();
        const IntRect dest{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
        if (rotation != 0)
            m_pImage->DrawWithEffect(dc, false, nullptr, 0, false, false, false, 0, dest, rotation);
        else
            m_pImage->Draw(dc, dest);
    };
    m_preview->overlay = [this](QImage &image) {
        if (m_frameSize)
            XorFrame(image, m_window);
    };
    connect(buttons, &QButtonGroup::idClicked, this, [this](int type) {
        m_nPasteType = type;
        m_preview->update();
    });
}

bool CDibHarituke::OnInitDialog()
{
    if (m_frameSize) {
        Layout();
        // The clamp keeps the array index valid for a stored type outside 0 to 3.
        m_types[std::clamp(m_nPasteType, 0, 3)]->setChecked(true);
    }
    return true;
}

// Reads m_frameSize without a test, so call it only when that is set.
void CDibHarituke::Layout()
{
    const QSize image = m_pImage ? QSize(m_pImage->GetWidth(), m_pImage->GetHeight()) : QSize();
    m_imageRect = PreviewImageRect(image, m_preview->Area());
    // Drops the sign and rounds down to an even number: -301 becomes 300.
    const QSize frame(std::abs(m_frameSize->width() / 2) * 2, std::abs(m_frameSize->height() / 2) * 2);
    const QSize target = FitSizeIntoBox(frame, m_imageRect.size());
    const int ww = m_pRecord ? m_pRecord->WindowWidth() : 100, wh = m_pRecord ? m_pRecord->WindowHeight() : 100;
    // The record's crop scales the fitted frame: 200 pixels at 50 percent give 100. The offsets
    // below are percentages of the picture, not of the frame.
    const QSize window(MulDiv(target.width(), ww, 100), MulDiv(target.height(), wh, 100));
    QPoint c((m_imageRect.left() + m_imageRect.x() + m_imageRect.width()) / 2,
             (m_imageRect.top() + m_imageRect.y() + m_imageRect.height()) / 2);
    if (m_pRecord)
        c += QPoint(MulDiv(m_imageRect.width(), m_pRecord->WindowOffsetX(), 100),
                    MulDiv(m_imageRect.height(), m_pRecord->WindowOffsetY(), 100));
    m_window = QRect(c.x() - window.width() / 2, c.y() - window.height() / 2, window.width(), window.height());
}

QRect CDibHarituke::PictureRect() const
{
    const QSize image = m_pImage ? QSize(m_pImage->GetWidth(), m_pImage->GetHeight()) : QSize();
    return PlacePictureInWindow(image, m_window, m_nPasteType);
}

bool CDibHarituke::OnKillActive()
{
    // If no button is checked, the type stays as it was.
    for (int i = 0; i < 4; ++i)
        if (m_types[i]->isChecked())
            m_nPasteType = i;
    // A merge frame shows each picture whole: no crop or turn survives.
    if (m_pRecord) {
        m_pRecord->SetWindowWidth(100);
        m_pRecord->SetWindowHeight(100);
        m_pRecord->SetWindowOffsetX(0);
        m_pRecord->SetWindowOffsetY(0);
        m_pRecord->SetCropRotation(0);
    }
    return true;
}
