#pragma once
// "設定" of a linear barcode: symbology, code, bar height, narrow bar width,
// ratio, the human-readable line and its font, check digit, side margins and
// the ITF bearer frame. The page edits a plain copy of these values; the
// opener fills them from a part and reads them back after OK. It serves a
// barcode part, a numbering part printed as a barcode (the numbering page
// then supplies the symbology and the sample code) and a merge frame of a
// barcode column (whose symbology and code come from the data).

#include "platform/ui/PropertySheet.h"

#include <QString>

#include <array>
#include <string>

class CFontComboBox;
class CNumberingPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class SpinButton;

class CBarcodePage : public ui::PropertyPage
{
public:
    static constexpr int kKinds = 8;
    enum Kind { kJan8, kJan13, kCode39, kCode128, kUpcA, kUpcE, kNw7, kItf };
    static constexpr int kMaxCode = 32;
    static constexpr int kMaxSpecial = 32;
    static constexpr unsigned char kSpecialByte = 0xDB;

    struct KindInfo {
        const char *listText;
        const char *height; // cm
        const char *width;  // mm
        const char *ratio;
    };
    static const KindInfo kKindTable[kKinds];
    static constexpr int kRangeLo = 10, kHeightHi = 10000, kWidthHi = 2500;

    explicit CBarcodePage(bool numberingMode = false, QWidget *parent = nullptr);

    // --- fields (code page 932 texts) ---
    int m_nKind = 1;
    QString m_strHeight;
    QString m_strWidth;
    bool m_bShowText = true;
    QString m_strFontSize = QStringLiteral("10");
    bool m_bCheckDigit = true;
    bool m_bMargins = true;
    std::string m_strCode;
    int m_nSpecialChoice = -1;
    QString m_strRatio;
    bool m_bBearer = false;
    std::string m_strFace;
    QString m_strFixedRatio;
    QString m_strVarRatio;
    bool m_bMergeMode = false;
    const bool m_bNumberingMode;
    CNumberingPage *m_pSource = nullptr;
    int m_nSpecialCount = 0;
    std::array<int, kMaxSpecial> m_nSpecial{};
    bool m_bInitialized = false;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    // True while every control shows what it showed when the page opened:
    // its values are then those of the part, or stand in for ones the part
    // lacks, and an OK has nothing to give back.
    bool Untouched() const;

    // Handlers, as the controls call them.
    void OnKindSelected(int kind);
    void OnCodeEdited();
    void OnSpecialDoubleClicked(int row);
    void StepHeight(int delta);
    void StepWidth(int delta);
    void OnWidthEdited();
    void OnShowText();
    void OnBearer();
    // The numbering page's check: a page never shown takes the numbering's
    // symbology with its default sizes.
    void SyncKindFromSource();

    // The message a code gets for a kind, empty when it passes.
    static QString CheckCode(int kind, const std::string &code, int specialCount, bool mergeMode);
    // What the kind says of a code of the wrong length.
    static QString LengthMessage(int kind);
    // The special-code list rows (" %2d %s" or " %s").
    static QStringList SpecialRows();
    static bool IsFixedRatioKind(int kind) { return kind == kJan8 || kind == kJan13 || kind == kUpcA || kind == kUpcE; }
    static bool IsRatioKind(int kind) { return kind == kCode39 || kind == kNw7 || kind == kItf; }

    // Controls.
    QListWidget *m_listKind;
    QLineEdit *m_editHeight, *m_editWidth, *m_editCode;
    SpinButton *m_spinHeight, *m_spinWidth;
    QCheckBox *m_checkText, *m_checkDigit, *m_checkMargins, *m_checkBearer;
    QComboBox *m_comboSize, *m_comboRatio;
    QLabel *m_labelRatio, *m_labelFace, *m_labelSize;
    CFontComboBox *m_comboFace;
    QListWidget *m_listSpecial;

private:
    // What the controls show, with the code and special codes they stand for.
    struct Shown {
        int kind = -1;
        QString height, width, ratio, fontSize, code;
        bool text = false, checkDigit = false, margins = false, bearer = false;
        int face = -1;
        int specialCount = 0;
        std::array<int, kMaxSpecial> special{};
        bool operator==(const Shown &) const = default;
    };
    Shown ShownNow() const;
    Shown m_opened;

    // The kind's rules: check digit and ratio (values), then the controls.
    void ApplyKindValues();
    void ApplyKindRules();
    void PutDefaultSizes();
    void LoadControls();
    void TakeControls();
    void EnableFontControls();
    void Step(QLineEdit *edit, SpinButton *spin, int hi, int delta);
    bool Refuse(const QString &text, QWidget *focus);

    bool m_bLoading = false;
};
