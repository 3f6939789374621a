#pragma once
// The "フチ取り" page of the text settings sheet: no outline, one ring on
// the characters' edge, or up to ten rings outside them, each with its own
// width (1 to 50 % of the character size, kept in tenths) and colour; how
// ring corners join, whether ring widths move together, the display-method
// flag and how neighbouring characters' outlines overlap.
//
// The loaded record starts unknown (16-bit fields 0xFFFF, colours and 32-bit
// fields -1); the sheet's loader fills what the gathered parts agree on.
// Values left unknown are neither previewed nor written back.

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"
#include "textengine/TextRecords.h"

#include <array>
#include <cstdint>
#include <functional>

class CColorButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QWidget;
struct PaletteColors;
struct TEXTATTRSET;

class CFontOutlinePage : public ui::PropertyPage
{
public:
    static constexpr uint16_t kUnknown16 = 0xFFFF;
    static constexpr uint32_t kUnknown32 = 0xFFFFFFFF;
    static constexpr COLORREF kRingGrey = 0x7A7A7A;
    static constexpr int kMaxRings = 10;

    struct Ring {
        uint16_t width = kUnknown16; // tenths of a percent
        COLORREF color = kUnknown32;
    };
    // The slice as loaded and as the page's handlers change it.
    struct Record {
        uint16_t mode = kUnknown16; // 0 none, 1 one ring, 2 rings outside
        uint16_t singleWidth = kUnknown16;
        COLORREF singleColor = kUnknown32;
        uint16_t displayMethod = kUnknown16;
        uint16_t count = kUnknown16;
        uint16_t join = kUnknown16;
        uint16_t linked = kUnknown16;
        std::array<Ring, kMaxRings> rings{};
        uint32_t further = kUnknown32;
        uint32_t stacking = kUnknown32;
    };

    explicit CFontOutlinePage(PaletteColors *palette = nullptr, QWidget *parent = nullptr);
    ~CFontOutlinePage() override;

    Record m_record;
    // The mode radio: 0 rings outside, 1 one ring, 2 none, -1 no choice.
    int m_nModeRadio = -1;
    int m_nSelected = -1;
    QString m_strWidth;
    int m_bInitialized = 0;
    int m_bSeveralParts = 0;
    // The text view edits its own text: no stacking order.
    int m_bEditedText = 0;
    int m_bSkipNextCheck = 0;
    std::function<void()> m_onChange;

    // The sheet's loader: the style's outline slice and the stacking order,
    // for the ids the set marks (all, when set is null).
    void Load(const TEXTSTYLE &style, int stacking, const TEXTATTRSET *set);
    // The previews' reader: 1 when the record is whole for its mode.
    int ReadOutline(TEXTSTYLE &style, int &stacking);
    // The attribute writer; 0 after the width message.
    int CollectOutline(TEXTATTRSET &set, TEXTSTYLE &style, int &stacking);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    // The user's actions, as the controls call them.
    void ChooseMode(int radio);
    void SelectRing(int index);
    void AddRing();
    void DeleteRing();
    // Asks first; run answers the question in tests.
    void DeleteOtherRings();
    void MoveRing(int step);
    void SetLinked(bool linked);
    void TypeWidth(const QString &text);
    void StepWidth(int delta);
    void SetRingColor(COLORREF color);

    // Which ring buttons the page offers now: add, delete, delete others,
    // inward, outward, linked.
    std::array<bool, 6> RingButtonsEnabled() const;
    QListWidget *RingList() const { return m_list; }

private:
    void Build();
    void FillRingList();
    void TakeWidthText();
    void ArrangeControls();
    void EnableWidthControls();
    void EnableRingButtons();
    void LinkRingWidths(int ring);
    void ShowRing(int index);
    void PutWidthText(const QString &text);
    void Changed();
    bool CountKnown() const { return m_record.count != kUnknown16; }

    PaletteColors *m_palette;
    QButtonGroup *m_modeGroup = nullptr, *m_joinGroup = nullptr, *m_stackGroup = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr, *m_delete = nullptr, *m_deleteOthers = nullptr, *m_inward = nullptr,
                *m_outward = nullptr;
    QCheckBox *m_linked = nullptr, *m_displayMethod = nullptr;
    QLineEdit *m_width = nullptr;
    QSlider *m_slider = nullptr;
    CColorButton *m_color = nullptr;
    QWidget *m_ringGroup = nullptr, *m_widthGroup = nullptr, *m_stackBox = nullptr;
    bool m_loading = false;
};
