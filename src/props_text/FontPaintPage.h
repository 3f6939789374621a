#pragma once
// "背景色" of the text sheet (text parts): the box behind the text, its
// fill, its transparency and the margin between box and text.

#include "foundation/AttributeRecords.h"
#include "props_text/TextFillPage.h"

class QLineEdit;
class QSlider;
class QSpinBox;
struct TEXTATTRSET;

class CFontPaintPage : public CTextFillPage
{
public:
    static constexpr TextFillBlock::Ids kIds{401, 402, 403, 404};
    static constexpr TextGradState::Ids kGradIds{201, 202, 203, 204, 205, 206, 500, 501};
    static constexpr int kMaxMargin = 200; // tenths of a millimetre

    CFontPaintPage(PaletteColors *palette, QString gradientFolder = {});

    QString m_strMargin = QStringLiteral("0.0");
    // The margin the sheet takes: the last one within range.
    int m_nMargin = 0;
    int m_nTransparency = 0; // 0 to 110 in steps of 11

    void Load(const FILLPARAM &fill, int margin, int transparency);
    bool OnInitDialog() override;
    bool OnKillActive() override;

    // The preview's values, without a word to the user: 0 while they are
    // incomplete or out of range.
    int ReadFill(FILLPARAM &fill) const;
    // OK and Apply: the known values with their ids; 0 after a message.
    int CollectFill(TEXTATTRSET &set, FILLPARAM &fill);

    void MarginSlid(int position);
    void MarginTyped();
    // Leaving the margin box: a margin out of range is refused there.
    bool MarginLeft();
    void MarginStepped(int step);
    // The margin into the spin, the slider and (when asked) the field.
    void ShowMargin(int tenths, bool rewriteText);
    void TransparencySlid(int position);

    QLineEdit *MarginEdit() const { return m_margin; }
    QSlider *MarginSlider() const { return m_marginSlider; }
    QSlider *TransparencySlider() const { return m_transparency; }

private:
    bool m_loading = false;
    QLineEdit *m_margin;
    QSlider *m_marginSlider, *m_transparency;
    QSpinBox *m_marginSpin;
};
