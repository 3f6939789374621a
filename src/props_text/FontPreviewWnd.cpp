/*
 * Draws a text sample, or a text given in its place, through one text part that is kept and laid
 * out anew. DrawInto picks the text and a starting size. A fitted text then goes through
 * FitToWidth, which repeats the layout until it fills the box, while a sample at true size is laid
 * out once and placed by the scroll bars. True-size drawing also measures how far the text can
 * scroll, and SetupScrollBars turns that into ranges. Whoever sets the public fields must ask for
 * the repaint.
 */
#include "props_text/FontPreviewWnd.h"

#include "parts/AppServices.h"
#include "parts/LbEventDefine.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Profile.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/PrevTextParts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

int MulDiv(int a, int b, int c)
{
    return c == 0 ? -1 : int(std::lround(double(a) * b / c));
}

// A blank entry in the profile counts as missing, so the built-in sample still appears.
std::string SampleFromProfile(const char *key, const std::string &otherwise)
{
    std::string v = Profile::app().GetProfileString("SampleText", key, otherwise);
    return v.empty() ? otherwise : v;
}

// The largest size the fit may try: the style's field is 16 bits and the
// sheet never offers more than 999 points.
constexpr int kLargestSize = 9990;

} // namespace

// Two kanji, two hiragana and two katakana (in UTF-8 here; the window keeps
// its samples in code page 932).
const char CFontPreviewWnd::kDefaultJapaneseSample[] = "漢字かなカナ";
const char CFontPreviewWnd::kDefaultWesternSample[] = "ABCabc123";

CFontPreviewWnd::CFontPreviewWnd(QWidget *parent)
    : QAbstractScrollArea(parent), m_style(DefaultTextStyle()), m_fillGrad(DefaultTextGrad()),
      m_shadowGrad(DefaultTextGrad()), m_layout(DefaultTextLayout()), m_part(std::make_unique<CPrevTextParts>())
{
    m_strJapaneseSample =
        SampleFromProfile("TextJpn", codepage::fromUtf8(kDefaultJapaneseSample).value_or(kDefaultWesternSample));
    m_strWesternSample = SampleFromProfile("TextEng", kDefaultWesternSample);
    m_boxFill.nFillMode = 0;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CFontPreviewWnd::~CFontPreviewWnd() = default;

// The shared provider is looked up at each layout and only borrowed; the window's own is made the
// first time none is shared, then kept.
TextMetricsProvider *CFontPreviewWnd::Metrics()
{
    if (TextMetricsProvider *m = AppServices::Get().GetTextMetrics())
        return m;
    if (!m_ownMetrics)
        m_ownMetrics = std::make_unique<FontTextMetrics>();
    return m_ownMetrics.get();
}

void CFontPreviewWnd::SetupScrollBars()
{
    if (!m_bScrollEnabled)
        return;
    const auto policy = m_bActualSize ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    if (!m_bActualSize)
        return;
    // Half the extent, because the scroll position counts from the centred text: an extent of 300
    // gives -150 to 150.
    const int w = int(std::lround(m_dExtentWidth / 2)), h = int(std::lround(m_dExtentHeight / 2));
    for (auto [bar, half, pos] : {std::tuple{horizontalScrollBar(), w, m_dScrollX},
                                  std::tuple{verticalScrollBar(), h, m_dScrollY}}) {
        // Blocked so that setting range and value does not come back as scrolling through
        // scrollContentsBy.
        const QSignalBlocker block(bar);
        bar->setRange(-half, half);
        bar->setSingleStep(50);
        bar->setPageStep(100);
        bar->setValue(int(std::lround(pos)));
    }
}

void CFontPreviewWnd::scrollContentsBy(int, int)
{
    // Nothing is shifted on screen; DrawInto reads the bars' new values when it repaints.
    viewport()->update();
}

void CFontPreviewWnd::LayOut(const std::string &text, int size)
{
    // A copy takes the size, so the trial sizes of the fit never reach m_style.
    TEXTSTYLE style = m_style;
    style.SetSize(uint16_t(std::clamp(size, 1, 0xFFFF)));
    m_part->SetPreviewText(m_layout, int(text.size()), Metrics(), m_fillGrad, m_shadowGrad, style, m_boxFill,
                           text.data());
}

int CFontPreviewWnd::FitToWidth(const std::string &text, int size, double width)
{
    auto frameWidth = [&] { return m_part->GetTextFrame().Width(); };
    size = std::clamp(size, 11, kLargestSize);
    LayOut(text, size);
    // One proportional step first, both ways: stepping a tenth of a point
    // at a time from far away would lay the text out hundreds of times.
    if (frameWidth() > 0 && std::abs(frameWidth() - width) > 1) {
        // With width 196, a frame 300 wide at size 122 goes straight to 80, and the loops below
        // correct the rest one step at a time.
        size = std::clamp(int(std::lround(width * size / frameWidth())), 11, kLargestSize);
        LayOut(text, size);
    }
    if (frameWidth() > width) {
        while (frameWidth() > width && size > 11)
            LayOut(text, --size);
    } else {
        // The largest size still narrower than the box.
        while (size < kLargestSize) {
            LayOut(text, size + 1);
            if (frameWidth() >= width)
                break;
            ++size;
        }
        // When a trial reaches the box the part holds size + 1, so it is laid out once more at the
        // size returned.
        LayOut(text, size);
    }
    return size;
}

void CFontPreviewWnd::DrawInto(QImage &image)
{
    QPainter frame(&image);
    frame.setPen(Qt::black);
    frame.setBrush(Qt::white);
    frame.drawRect(0, 0, image.width() - 1, image.height() - 1);
    frame.end();
    const QRect r(1, 1, image.width() - 2, image.height() - 2);
    if (!m_bValid || m_nCut == 2 || r.isEmpty())
        return;

    RasterDc dc(&image, logicalDpiX(), logicalDpiY());
    dc.SaveDC();
    dc.IntersectClipRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    const bool sample = m_strPreviewText.empty();
    const std::string &text = !sample ? m_strPreviewText : m_bWesternSample ? m_strWesternSample : m_strJapaneseSample;
    const bool actual = sample && m_bActualSize;

    // Pixels stand for 0.1 mm units when fitting, 254 to the inch against 720 tenths of a point. A
    // box 173 high gives 173 / 4 = 43 and so size 122. A replacement text of 30 bytes divides the
    // height by 15 instead, and a shorter one by no less than 10.
    int size = m_style.Size();
    if (!sample)
        size = MulDiv(r.height() / std::max<int>(10, int(text.size()) / 2), 720, 254);
    else if (!actual)
        size = MulDiv(r.height() / 4, 720, 254);

    if (actual) {
        LayOut(text, size);
        // 254 units cover one inch of pixels, so a unit is 0.1 mm, and the origin is the middle of
        // the box.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(logicalDpiX(), logicalDpiY());
        dc.SetViewportOrg(r.center().x(), r.center().y());
        const CRectD f = m_part->GetTextFrame();
        m_dScrollX = horizontalScrollBar()->value();
        m_dScrollY = verticalScrollBar()->value();
        m_part->Move(-f.CenterPoint().x - m_dScrollX, -f.CenterPoint().y - m_dScrollY);
    } else {
        FitToWidth(text, size, MulDiv(r.width(), 9, 10));
        const CRectD f = m_part->GetTextFrame();
        m_part->Move(r.center().x() - f.CenterPoint().x, r.center().y() - f.CenterPoint().y);
    }
    // Drawn as the design view draws a text, without the view's part frames.
    DRAWOPTIONS options;
    options.m_crCutLine = m_crCutLine;
    options.m_nBlockFrameView = 0;
    m_part->m_wOutlineOnly = m_nCut == 1 ? 1 : 0;
    m_part->Draw(&dc, &options);
    dc.RestoreDC(-1);

    if (actual) {
        const CRectD f = m_part->GetTextFrame();
        const double visibleW = r.width() * 254.0 / logicalDpiX(), visibleH = r.height() * 254.0 / logicalDpiY();
        const double oldW = std::trunc(m_dExtentWidth), oldH = std::trunc(m_dExtentHeight);
        // Overflow plus 50 units of slack: at 96 dpi a box 218 pixels wide shows 576.8 units, so a
        // text 900 wide gets an extent of 373.2.
        m_dExtentWidth = f.Width() >= visibleW ? 50 + f.Width() - visibleW : f.Width();
        m_dExtentHeight = f.Height() >= visibleH ? 50 + f.Height() - visibleH : f.Height();
        // Queued because changing the bars would disturb the view while it is being painted.
        // Comparing whole units keeps tiny differences from queuing it again after each paint.
        if (std::trunc(m_dExtentWidth) != oldW || std::trunc(m_dExtentHeight) != oldH)
            QMetaObject::invokeMethod(this, [this] { SetupScrollBars(); }, Qt::QueuedConnection);
    }
}

QImage CFontPreviewWnd::Render(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().window().color());
    DrawInto(image);
    return image;
}

void CFontPreviewWnd::paintEvent(QPaintEvent *)
{
    QImage image = Render(viewport()->size());
    QPainter(viewport()).drawImage(0, 0, image);
}
