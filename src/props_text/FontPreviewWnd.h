#pragma once
// A live sample of the text settings sheet's current values: the Japanese
// or the Western sample (or the date being edited) drawn through a text part
// kept for previews. By default the sample is fitted into the box; at true
// size it is drawn in 0.1 mm units with scroll bars.

#include "foundation/AttributeRecords.h"
#include "textengine/TextRecords.h"

#include <QAbstractScrollArea>

#include <memory>
#include <string>

class CPrevTextParts;
class FontTextMetrics;
class TextMetricsProvider;

class CFontPreviewWnd : public QAbstractScrollArea
{
public:
    explicit CFontPreviewWnd(QWidget *parent = nullptr);
    ~CFontPreviewWnd() override;

    int m_bValid = 1;
    // Code page 932; drawn in place of the sample when not empty.
    std::string m_strPreviewText;
    int m_bWesternSample = 0;
    int m_bScrollEnabled = 0;
    int m_bActualSize = 0;
    double m_dExtentWidth = 0, m_dExtentHeight = 0;
    double m_dScrollX = 0, m_dScrollY = 0;
    // 1 draws the text as the label shows a cut text: its outline in the
    // cut-line colour; 2 (undecided) draws nothing.
    int m_nCut = 0;
    COLORREF m_crCutLine = 0xC0C0C0;
    TEXTSTYLE m_style;
    TEXTGRAD m_fillGrad;
    TEXTGRAD m_shadowGrad;
    TEXTLAYOUT m_layout;
    std::string m_strJapaneseSample;
    std::string m_strWesternSample;
    FILLPARAM m_boxFill;

    void SetupScrollBars();

    // The size (tenths of a point) that fits the text into a box `width`
    // units wide, starting from `size`; lays the part out at it. Sizes below
    // 11 are not tried.
    int FitToWidth(const std::string &text, int size, double width);
    // The part as last laid out (tests look at its frame).
    CPrevTextParts &Part() { return *m_part; }
    // Draws into an image as the window paints (tools and tests).
    QImage Render(QSize size);

    static const char kDefaultJapaneseSample[];
    static const char kDefaultWesternSample[];

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void LayOut(const std::string &text, int size);
    void DrawInto(QImage &image);
    TextMetricsProvider *Metrics();

    std::unique_ptr<CPrevTextParts> m_part;
    std::unique_ptr<FontTextMetrics> m_ownMetrics;
};
