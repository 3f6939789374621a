#pragma once
// "変換属性" of a text merge frame: half-width to full-width, the number
// format (with an example), and for address lines the kanji numerals and
// the character that replaces the long dash.

#include "platform/ui/PropertySheet.h"

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

class CFrameAttr : public ui::PropertyPage
{
public:
    explicit CFrameAttr(QWidget *parent = nullptr);

    bool m_bHalfToFull = false;
    int m_nFormat = 0;
    bool m_bConvertDash = false;
    bool m_bKanji = false;
    bool m_bNotHorizontal = false;
    // The character that replaces the long dash (code page 932).
    std::string m_strJoiner;
    // The page's role count (see CFramePage): 2 and 3 are address lines.
    int m_nRole = 0;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void Enable();
    // The example shown for a number format.
    static QString Example(int format);

    QCheckBox *m_checkHalf, *m_checkDash, *m_checkKanji, *m_checkNotHorizontal;
    QComboBox *m_comboFormat, *m_comboJoiner;
    QLabel *m_staticExample, *m_labelFormat, *m_labelJoiner;
    QGroupBox *m_groupAddress;
};
