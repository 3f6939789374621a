#pragma once
// "印鑑": the seal's name, font, size, colour, direction, round or square
// frame, thick frame, inverted colours and transparent background, with a
// preview of the seal beside the settings. A new seal is previewed in a
// square with its font sized to fit; an existing one keeps its frame's
// proportions and its font size stays editable.

#include "parts/LbStampParts.h"
#include "platform/ui/PropertySheet.h"

#include <QRect>

class CColorButton;
class CFontComboBox;
class PictureFrame;
class QCheckBox;
class QComboBox;
class QPainter;
class QPlainTextEdit;
class QRadioButton;
struct PaletteColors;

class CStampPage : public ui::PropertyPage
{
public:
    static constexpr int kMaxName = 128;

    explicit CStampPage(bool fontSizeEditable, QWidget *parent = nullptr);

    // The working record and frame (0.1 mm); read back after OK.
    StampRecord m_record = StampRecord::Default();
    double m_dWidth = 165, m_dHeight = 165;
    const bool m_bFontSizeEditable;
    PaletteColors *m_pPalette = nullptr;

    bool OnInitDialog() override;
    bool OnKillActive() override { return CheckAndStore(); }
    // Checks the page and writes its record.
    bool CheckAndStore();

    void OnNameChanged();
    void OnFontChanged();
    void OnSizeChanged();
    void OnColor();
    void OnChecks();

    // Where the seal stands in a preview area: the area less its border and
    // margin, cut to a centred square, then to the frame's proportions.
    static QRect PreviewRect(const QRect &area, double frameWidth, double frameHeight);
    void PaintPreview(QPainter &painter, const QRect &area);

    QPlainTextEdit *m_editName;
    CFontComboBox *m_comboFace;
    QComboBox *m_comboSize;
    CColorButton *m_buttonColor;
    QRadioButton *m_radioVertical, *m_radioHorizontal, *m_radioRound, *m_radioSquare;
    QCheckBox *m_checkItalic, *m_checkBold, *m_checkThick, *m_checkInvert, *m_checkTransparent;
    PictureFrame *m_preview; // 4096

private:
    // The size text: the chosen list item, else the typed text.
    QString SizeText() const;
    bool m_bInitialized = false;
    // The record's size when the page opened (0.1 point).
    int m_nOpenedSize = 0;
};

// The sheet the seal insert command opens (no Apply button).
class CStampSheet : public ui::PropertySheet
{
public:
    explicit CStampSheet(bool fontSizeEditable, QWidget *parent = nullptr);
    CStampPage m_page;
};
