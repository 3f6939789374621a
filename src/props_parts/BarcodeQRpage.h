#pragma once
// "設定" of a QR code: the size (a preset, or error level, version and cell
// size), quiet zone, white background, automatic growth, the phone format
// and the kind of content, and the content itself or, for a merge QR frame,
// the merge column of each field. The page works on copies of the caller's
// settings and content records and writes them back only when it is left
// with values that make a symbol (merge frames: whose columns are chosen).

#include "codeparts/QRCodeData.h"
#include "codeparts/QRmakerPro.h"
#include "platform/ui/PropertySheet.h"

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class SpinButton;

class CBarcodeQRpage : public ui::PropertyPage
{
public:
    static constexpr int kRows = 7;

    explicit CBarcodeQRpage(QWidget *parent = nullptr);

    // --- set by the caller before the sheet runs ---
    QRCODEPARAM *m_pParam = nullptr;
    CQRCodeData *m_pData = nullptr;
    bool m_bMergeMode = false;
    // The document's merge column titles (code page 932).
    std::vector<std::string> m_titles;
    // Merge mode: the column of each content row, -1 for none; read back
    // after OK.
    std::array<int, kRows> m_nColumns{-1, -1, -1, -1, -1, -1, -1};

    bool OnInitDialog() override;
    bool OnKillActive() override;

    // Handlers, as the controls call them.
    void OnSizeChanged(int index);
    void OnVersionChanged(int index);
    void OnCellSizeEdited();
    void StepCellSize(int delta);
    void OnModeChanged(int mode);
    void OnKindButton(int kind);

    // The side of the symbol without its quiet zone, as the size line shows it.
    static QString SizeLine(const QRCODEPARAM &settings);
    // The rows a kind fills in a format, and whether a merge row must have
    // a column.
    static int UsedRows(int kind, int mode);
    static bool RowRequired(int kind, int mode, int row);

    // The working copies.
    QRCODEPARAM m_param;
    CQRCodeData m_data;

    // Controls, for the sheet and tests.
    QComboBox *m_comboSize, *m_comboLevel, *m_comboVersion, *m_comboQuiet;
    QLineEdit *m_editCell;
    SpinButton *m_spinCell;
    QLabel *m_staticSize;
    QCheckBox *m_checkAuto, *m_checkWhite;
    std::array<QRadioButton *, 3> m_radioMode;
    std::array<QPushButton *, 4> m_buttonKind;
    std::array<QLabel *, kRows> m_labelRow;
    std::array<QLineEdit *, kRows> m_editRow;
    std::array<QComboBox *, kRows> m_comboRow;
    QLineEdit *m_editMailTo, *m_editSubject, *m_editBody, *m_editUrl, *m_editTitle;
    QPlainTextEdit *m_editText;

private:
    void SetUp(bool refill);
    // Takes the version the content grew to; a preset size keeps its side.
    void KeepPresetSide(int version);
    void ShowSizeLine();
    void LoadControls();
    // The size, level, quiet-zone and background controls alone, from the
    // page's settings, and back.
    void LoadSizeControls();
    void ReadSizeControls();
    // The edits into the data copy; false (with the message) when a text
    // cannot be written in the document's character set.
    bool TakeTexts();
    bool CheckContent();
    int ColumnOfRow(int row) const;
    bool HasNone(int row) const;
    QLineEdit *EditOfField(int field) const;

    bool m_bInitialized = false;
};
