#pragma once
// The text settings sheet: every attribute of a text on its pages, with one
// or two live previews beside them and a button that makes the current
// values the defaults.
//
// The sheet holds a copy of what it edits (its records). Whoever opens it
// fills the records and the attribute set (what the gathered parts agree
// on) first; after OK or Apply the records hold the values and the set
// names the attributes the pages hold definitely, which the opener applies
// (m_applyNow runs once the values are taken).
//
// Types: 0 the text being edited, 1 a date part (the date page first, one
// square preview), 2 text parts and the defaults.

#include "props_text/DatePageLink.h"
#include "props_text/FontDecoPage.h"
#include "props_text/FontOutlinePage.h"
#include "props_text/FontPaintPage.h"
#include "props_text/FontShadowPage.h"
#include "props_text/FontPreviewWnd.h"
#include "props_text/FontStylePage.h"
#include "platform/ui/PropertySheet.h"
#include "textparts/LbDateParts.h"
#include "textparts/TextAttrSet.h"

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
struct PaletteColors;

class CFontSheet : public ui::PropertySheet, public DatePreviewSink
{
public:
    // The date page comes from makeDatePage (none: the sheet opens
    // without it) loaded from `date`.
    CFontSheet(uint32_t captionId, int type, PaletteColors *palette, QWidget *parent = nullptr,
               const DatePageMaker &makeDatePage = {}, const DATEPARAM *date = nullptr);
    ~CFontSheet() override;

    CFontStylePage m_stylePage;
    CFontOutlinePage m_outlinePage;
    CFontDecoPage m_decoPage;
    CFontShadowPage m_shadowPage;
    // The box behind the text: on the sheet of text parts (type 2) only.
    CFontPaintPage m_paintPage;
    TextAttrRecords m_records;
    // The box's fill (ids 401 to 404 and its gradient's 201 to 206, kept in
    // a set of their own, apart from the characters' gradient), margin in
    // tenths of a millimetre and transparency.
    FILLPARAM m_boxFill;
    TEXTATTRSET m_boxSet;
    int m_nBoxMargin = 0;
    int m_nTransparency = 0;
    int m_bSeveralParts = 0;
    TEXTATTRSET m_attrSet;
    int m_bEditedText = 0;
    std::unique_ptr<FontSheetDatePage> m_datePage;
    int m_nDateMode = 0;
    DATEPARAM m_date;
    CFontPreviewWnd m_preview[2];
    int m_bActualSize = 0;
    // The design view's cut-line colour: a cut text previews in it.
    COLORREF m_cutColor = 0xC0C0C0;

    // OK and Apply, once the values are in the records.
    std::function<void()> m_applyNow;
    // The default button: the collected values become the defaults. The
    // button is hidden while this is not set.
    std::function<void(const TextAttrRecords &)> m_storeDefaults;
    // The records the default button starts from.
    TextAttrRecords m_defaults;

    bool OnInitDialog() override;
    void UpdatePreview() override;
    void SetPreviewText(const std::string &text) override;

    // The pages' values into the records and the set; 0 (the sheet stays
    // open) when a page refuses.
    int CollectValues();
    void OnDefault();
    void OnActualSize();

    QCheckBox *ActualSizeCheck() const { return m_actualSizeCheck; }
    QPushButton *DefaultButton() const { return m_defaultButton; }

protected:
    bool OnPagesApplied() override;

private:
    void LoadStylePage();
    // The fill pages' values into records and sets; 0 after a message.
    int CollectFillPages(TextAttrRecords &r, TEXTATTRSET &set, bool withBox);
    void LoadLayoutControls();
    void PlacePreviews();

    QCheckBox *m_actualSizeCheck = nullptr;
    QPushButton *m_defaultButton = nullptr;
};
