#pragma once
// "設定" of a numbering part: the format ("#" stands for the number), the
// start value, the step, and either the text style of the number or the
// barcode symbology it is printed in. The barcode page of the same sheet
// takes its symbology and sample code from here.

#include "codeparts/LbNumberingParts.h"
#include "platform/ui/PropertySheet.h"

#include <QString>

#include <string>

class CBarcodePage;
class CColorButton;
class CFontComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
struct PaletteColors;

class CNumberingPage : public ui::PropertyPage
{
public:
    explicit CNumberingPage(QWidget *parent = nullptr);

    // --- fields (code page 932 where they are std::string) ---
    std::string m_strFormat = "#";
    std::string m_strStart = "1";
    std::string m_strStep = "1";
    QString m_strFontSize = QStringLiteral("12");
    int m_nAlign = 0;
    bool m_bBold = false, m_bItalic = false, m_bUnderline = false;
    // -1 plain numbers, else the barcode kind.
    int m_nSymbology = -1;
    NUMFONTPARAM m_font;
    // The start value as the format shows it; the barcode page's code.
    std::string m_strSample;
    CBarcodePage *m_pBarcodePage = nullptr;
    PaletteColors *m_pPalette = nullptr;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnSymbologySelected(int index);
    void OnColorButton();

    // The message a value text gets (start value or step), empty when it
    // is a number of at most 16 digits.
    static QString CheckNumberText(const std::string &text, bool step);

    QLineEdit *m_editFormat, *m_editStart, *m_editStep;
    CFontComboBox *m_comboFace;
    QComboBox *m_comboSize, *m_comboAlign, *m_comboSymbology;
    QCheckBox *m_checkBold, *m_checkItalic, *m_checkUnderline;
    QGroupBox *m_groupStyle;
    CColorButton *m_buttonColor;

private:
    // The size as the page filled its field, and the size it stands for: a
    // stored size below the range a user may type (a part scaled down to
    // 0.1 point) is kept while its text is untouched, not refused.
    QString m_shownFontSize;
    uint16_t m_nShownFontSize = 0;

    void EnableStyle();
    bool TakeControls();
    bool Refuse(const QString &text, QWidget *focus);
};
