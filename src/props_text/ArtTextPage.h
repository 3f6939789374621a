#pragma once
// "文字" of the art-text sheet: the text, the Japanese and Western faces with
// their bold and italic, the size, the direction of path text and the cut
// choice. Every change goes into the sheet's block at once, so the preview
// follows the typing.

#include "platform/ui/PropertySheet.h"
#include "textengine/ArtTextParam.h"

#include <string>

class CArtTextSheet;
class CFontComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class CArtTextPage : public ui::PropertyPage
{
public:
    // The text keeps one byte of the block's field for its terminator.
    static constexpr int kMaxTextBytes = kArtTextMaxBytes - 1;

    explicit CArtTextPage(CArtTextSheet &sheet);

    ARTTEXTPARAM m_param;
    // Set by the sheet of an existing envelope text: the size stays.
    int m_bSizeEnabled = 1;
    // Public: the opener of a part sets it before and reads it after OK.
    int m_bCut = 0;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    // The typed text (cut to what the block holds) into the block, measured.
    void TextChanged(const QString &text);
    void FullFaceChanged(int index);
    void HalfFaceChanged(int index);
    void SizeTyped(const QString &text);
    void StyleClicked();
    void DirectionClicked(int index);

    QLineEdit *TextEdit() const { return m_text; }
    QComboBox *SizeBox() const;
    CFontComboBox *FullFaces() const { return m_full; }
    CFontComboBox *HalfFaces() const { return m_half; }
    QGroupBox *DirectionGroup() const { return m_directionGroup; }
    QCheckBox *CutCheck() const { return m_cut; }
    QCheckBox *HalfBold() const { return m_halfBold; }

private:
    void Remeasure();
    void UpdateSheetPreview();
    void UpdateControlStates();
    bool HalfSameAsFull() const;

    CArtTextSheet &m_sheet;
    QLineEdit *m_text;
    CFontComboBox *m_full, *m_half;
    QComboBox *m_size;
    QCheckBox *m_fullBold, *m_fullItalic, *m_halfBold, *m_halfItalic, *m_cut;
    QGroupBox *m_directionGroup;
    QButtonGroup *m_direction;
    bool m_loading = false;
};
