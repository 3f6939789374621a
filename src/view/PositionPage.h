#pragma once
// The "位置" page that closes every part's property sheet: the block's X and
// Y (mm from the label's top-left corner), width and height (mm), the turn in
// degrees, "印刷しない" and, in wizard mode, the part's wizard role. The
// opener fills the texts and flags before the sheet runs and reads them back
// after OK or Apply; the page edits texts, steps them with its arrows, keeps
// width and height in proportion when asked, and refuses angles outside 0 to
// 360.

#include "platform/ui/PropertySheet.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// A pair of arrows numbered id beside a box; a click calls step with +1 or
// -1 and the page decides what a step does.
QWidget *MakeUpDownArrows(QWidget *parent, unsigned id, std::function<void(int)> step);

class CPositionPage : public ui::PropertyPage
{
public:
    explicit CPositionPage(QWidget *parent = nullptr);

    // --- values, in and out ---
    QString m_strX;
    QString m_strY;
    QString m_strWidth;
    QString m_strHeight;
    QString m_strAngle;
    bool m_bNoPrint = false;
    // Set by the opener only.
    bool m_bSizeEditable = true;
    bool m_bAngleEditable = true;
    bool m_bKeepRatio = false;
    int m_nWizardMode = 0;
    int m_nWizardFlag = 0;
    // The owning sheet's own angle check failed: the next leave refuses
    // once, without a second message.
    bool m_bSkipNextCheck = false;
    bool m_bWidthChanging = false;
    bool m_bHeightChanging = false;
    double m_dWidthRatio = 1.0;
    double m_dHeightRatio = 1.0;

    // The wizard roles, in list order.
    struct WizardRole {
        int code;
        const char *name;
    };
    static const WizardRole kWizardRoles[21];

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override;
    // The angle within 0 to 360 (by its whole degrees); otherwise the
    // message, the focus on the angle and false. True at once while the page
    // was never shown.
    bool CheckAngle();
    // A position or size typed past what a part can hold on the desk (or no
    // number at all) is refused with a message, the box in front. Values the
    // page opened with pass as they are.
    bool CheckBlock();

    // An arrow of the X, Y, width or height box (1526, 1527, 1525, 1509) or
    // of the angle (1503) pressed: step +1 or -1.
    void StepControl(unsigned upDownId, int step);

    // "%.1f", as the page shows its numbers.
    static QString Format(double value);
    // A text read as a decimal number (the leading number; 0 when none).
    static double ToNumber(const QString &text);
    // A side (0.1 mm) for the width or height text: the side itself while
    // the text is still the one the page shows for it, so a page nobody
    // typed into never rounds a size to 0.1 mm.
    static double KeptSide(const QString &text, double side);
    // A text's whole number (the leading integer; 0 when none).
    static int ToInteger(const QString &text);
    // The part's angle (degrees, 0 to 359.9) for the page's angle text: the
    // page counts the turn the other way round, in tenths of a degree (30
    // shows as 330.0), so an unchanged text gives the part back its angle.
    // A number of any size is a turn within one circle.
    static double PartAngle(const QString &angleText);
    // The same turn the other way round for a number of degrees (the part's
    // angle to show, or a typed one); not a number turns nothing.
    static double CountedTheOtherWay(double degrees);

private:
    // X, Y, width and height as the page opened with them.
    QString m_opened[4];
    QString m_openedAngle;
    void TakeControls();
    void PutControls();
    // The width (or height) box changed: the other side follows while the
    // proportion is kept.
    void SideEdited(bool width);

    QLineEdit *m_editX, *m_editY, *m_editWidth, *m_editHeight, *m_editAngle;
    QLabel *m_staticWidth, *m_staticHeight;
    QWidget *m_spinWidth, *m_spinHeight;
    QCheckBox *m_checkNoPrint;
    QComboBox *m_listWizard;
    QLabel *m_labelWizard;
    bool m_bInitialized = false;
};
