#pragma once
// The "文字" page of the text settings sheet: faces, size, condensing,
// bold, italic, underline, alignment, baseline, character and line spacing,
// the size mode and the cut check. Every value can be undecided (a check in
// its third state, a radio group without a choice, an empty text): that is
// how attributes that differ between the gathered parts are shown, and an
// undecided value is written back as nothing.
//
// The values are plain members; the controls show them. Tests set the
// members (or the controls) and call the reader and the writer.

#include "platform/ui/PropertySheet.h"
#include "textengine/TextRecords.h"

#include <functional>
#include <string>

class CFontComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
struct TEXTATTRSET;

class CFontStylePage : public ui::PropertyPage
{
public:
    explicit CFontStylePage(QWidget *parent = nullptr);
    ~CFontStylePage() override;

    // The Latin face text while the user chose "（和文フォントと同じ）" and
    // the Japanese face was undecided; any text of 32 bytes or more counts.
    static const char kSameAsJapanese[];
    // The label entry of the Latin list (code page 932).
    static std::string SameAsJapaneseLabel();

    // --- values (2: undecided check, -1: no choice, "": unknown) ---
    QString m_strSize;
    int m_nJpnItalic = 2;
    int m_nJpnBold = 2;
    int m_nUnderline = 2;
    int m_nWidthMode = -1; // 0 normal, 1 condensed, 2 flattened
    QString m_strHeitai;   // flattened percent
    QString m_strTyoutai;  // condensed percent
    int m_nColumnChoice = -1; // 0 narrow, 1 standard, 2 wide, 3 typed
    int m_nLineChoice = -1;
    int m_nBaseline = -1;
    QString m_strColumn;
    QString m_strLine;
    int m_nSizeMode = -1; // the layout's size type 0 to 3
    int m_nEngBold = 2;
    int m_nEngItalic = 2;
    int m_nAlign = -1;
    int m_nCut = -1; // 0, 1; -1 or 2 undecided
    // Code page 932.
    std::string m_strJpnFace;
    std::string m_strEngFace;
    int m_nCondensedSeen = 0;
    int m_nFlattenedSeen = 0;
    int m_bCutDisabled = 0;
    // The sheet edits the text of the text view: the size modes are off.
    int m_bEditedText = 0;
    int m_bInitialized = 0;
    int m_bSkipNextCheck = 0;

    // Every change that the previews show.
    std::function<void()> m_onChange;

    // The previews' reader: 1 when the values form a whole style.
    int ReadTextFont(TEXTSTYLE &style);
    // OK, Apply (mode 0) and the default button (mode 1): every definite
    // value into the records with its id. 0 after telling the user what is
    // wrong, with the focus on it.
    int WriteAttributes(TEXTSTYLE &style, TEXTLAYOUT &layout, TEXTATTRSET &set, int mode);

    bool OnInitDialog() override;
    bool OnKillActive() override;
    // The values into the controls (after the opener or a test set them).
    void PutControls();

    // The controls, for the sheet and for tests.
    CFontComboBox *JapaneseFaces() const { return m_jpnFaces; }
    CFontComboBox *LatinFaces() const { return m_engFaces; }

    // Change handlers, as the controls call them.
    void OnJapaneseFace(int index);
    void OnLatinFace(int index);
    void OnToggle(int id);
    void OnWidthMode(int mode);
    void OnColumnChoice(int choice);
    void OnLineChoice(int choice);
    void OnSizeMode(int mode);

private:
    void Build();
    void TakeControls();
    void UpdateWidthControls();
    void UpdateSizeModeControls();
    void UpdateLatinStyleButtons();
    void Changed();
    void SpacingChosen(int &choice, int newChoice, QString &text, QLineEdit *edit, QSlider *slider);
    bool LatinShowsLabel() const;

    CFontComboBox *m_jpnFaces = nullptr;
    CFontComboBox *m_engFaces = nullptr;
    QComboBox *m_sizeCombo = nullptr;
    QCheckBox *m_checkJpnItalic = nullptr, *m_checkJpnBold = nullptr, *m_checkUnderline = nullptr;
    QCheckBox *m_checkEngBold = nullptr, *m_checkEngItalic = nullptr, *m_checkCut = nullptr;
    QButtonGroup *m_widthGroup = nullptr, *m_columnGroup = nullptr, *m_lineGroup = nullptr;
    QButtonGroup *m_baseGroup = nullptr, *m_sizeModeGroup = nullptr, *m_alignGroup = nullptr;
    QLineEdit *m_editHeitai = nullptr, *m_editTyoutai = nullptr, *m_editColumn = nullptr, *m_editLine = nullptr;
    QSlider *m_sliderTyoutai = nullptr, *m_sliderHeitai = nullptr, *m_sliderColumn = nullptr,
            *m_sliderLine = nullptr;
    bool m_loading = false;
};
