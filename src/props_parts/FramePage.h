#pragma once
// "枠" of a merge frame: the column it shows and, for text frames, its
// text: Japanese and Western fonts (the Western one may follow the
// Japanese), bold, italic, underline, the largest size, width and spacing
// the fitting may use, direction, alignment and colour. A column with an
// address role lays its text out itself, so those limits are then fixed.

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"

#include <QString>

#include <string>
#include <vector>

class CColorButton;
class CFontComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class SpinButton;
struct PaletteColors;

class CFramePage : public ui::PropertyPage
{
public:
    // Roles as the pages count them.
    enum Role { kOther = 0, kName = 1, kAddress1 = 2, kAddress2 = 3, kPostcode = 4 };

    CFramePage(std::vector<std::string> titles, bool textMode, QWidget *parent = nullptr);

    // --- fields (faces in code page 932) ---
    bool m_bBold = false, m_bItalic = false, m_bUnderline = false;
    bool m_bWesternBold = false, m_bWesternItalic = false;
    QString m_strMaxSize = QStringLiteral("12");
    int m_nMaxSize = 12;
    QString m_strSpacing = QStringLiteral("10");
    QString m_strWidth = QStringLiteral("100");
    QString m_strCurrentSize;
    std::string m_strFace, m_strWesternFace;
    int m_nDirection = 0; // 1 vertical
    int m_nAlign = 0;
    COLORREF m_color = 0;
    int m_nColumn = -1;
    int m_nRole = kOther;
    PaletteColors *m_pPalette = nullptr;
    const bool m_bTextMode;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnJapaneseFace();
    void OnWesternFace();
    void OnJapaneseStyle();
    void OnColor();

    QListWidget *m_listColumn;
    CFontComboBox *m_comboFace, *m_comboWestern;
    QComboBox *m_comboSize, *m_comboAlign;
    QLineEdit *m_editSpacing, *m_editWidth;
    SpinButton *m_spinSpacing, *m_spinWidth;
    QCheckBox *m_checkBold, *m_checkItalic, *m_checkUnderline, *m_checkWBold, *m_checkWItalic;
    QRadioButton *m_radioVertical, *m_radioHorizontal;
    CColorButton *m_buttonColor;
    QLabel *m_staticCurrent;

private:
    bool WesternFollows() const;
    std::vector<std::string> m_titles;
    bool m_bInitialized = false;
};
