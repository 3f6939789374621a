#pragma once
// "環境設定": the environment settings in three pages (表示, ｲﾒｰｼﾞ, その他).
// The pages edit the sheet's EnvSettings, filled from the profile before the
// sheet runs; the caller writes them back on OK.

#include "app/EnvSettings.h"
#include "platform/ui/PropertySheet.h"

#include <QPushButton>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

struct PaletteColors;

// A button of the environment pages that shows its caption and a swatch of
// its colour; a click runs the palette pop-up under it.
class CEnvColorButton : public QPushButton
{
public:
    CEnvColorButton(const QString &text, QWidget *parent);
    uint32_t Color() const { return m_color; }
    void SetColor(uint32_t colorref);
    // The palette the pop-up shows (the application's).
    PaletteColors *palette = nullptr;
    // Asks for a colour; false on Cancel. By default the palette pop-up.
    std::function<bool(uint32_t &colorref)> choose;

private:
    uint32_t m_color = 0;
};

class CEnvDispPage : public ui::PropertyPage
{
public:
    explicit CEnvDispPage(EnvSettings &s);
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override { UpdateData(true); }
    // The values into the controls (false) or back (true).
    void UpdateData(bool save);
    // The radios decide whether "全面に表示する" may be changed.
    void EnableOpenFull();
    void OnClickOpeningType();

    EnvSettings &m_s;
    CEnvColorButton *m_desk, *m_back, *m_grid, *m_cutline, *m_guide;
    QRadioButton *m_layoutAndData, *m_layoutOnly;
    QCheckBox *m_openFull, *m_gridFront, *m_noMenu, *m_sheetInfo, *m_gridSkip, *m_smallImage, *m_frameOutline;
    QComboBox *m_gridType, *m_guideType;
};

class CEnvImagePage : public ui::PropertyPage
{
public:
    explicit CEnvImagePage(EnvSettings &s);
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override { UpdateData(true); }
    void UpdateData(bool save);
    void EnableDefaults();

    EnvSettings &m_s;
    QRadioButton *m_ask, *m_useDefault;
    QButtonGroup *m_size, *m_colors;
    QWidget *m_sizeBox, *m_colorBox;
    QCheckBox *m_transparent, *m_thumbnails;
};

class CEnvEtcPage : public ui::PropertyPage
{
public:
    explicit CEnvEtcPage(EnvSettings &s);
    bool OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;
    // False (after the range or code page message) when a value is refused.
    bool UpdateData(bool save);
    void UpdatePrintQuality();
    void OnClickDuplex();
    void OnBrowseFolder();
    // The folder browser; false on Cancel.
    std::function<bool(const QString &title, QString &folder)> browse;

    EnvSettings &m_s;
    QLineEdit *m_undo;
    QSpinBox *m_undoSpin;
    QCheckBox *m_polyStyle, *m_labelReverse, *m_ime, *m_dclick, *m_pageLine, *m_printCheck, *m_bitmap, *m_duplex;
    QRadioButton *m_normalQuality, *m_fineQuality, *m_enterDown, *m_enterRight;
    QLabel *m_qualityInfo;
    QLineEdit *m_folder;
};

class CEnvSheet : public ui::PropertySheet
{
public:
    explicit CEnvSheet(QWidget *parent = nullptr);
    // The palette every colour button of the pages offers.
    void SetPalette(PaletteColors *palette);
    EnvSettings m_settings;
    CEnvDispPage *m_disp;
    CEnvImagePage *m_image;
    CEnvEtcPage *m_etc;
    // Run on OK once the pages gave their values: false (the settings could
    // not be written; it tells the user) keeps the sheet open.
    std::function<bool()> m_store;

protected:
    bool OnPagesApplied() override { return !m_store || m_store(); }
};
