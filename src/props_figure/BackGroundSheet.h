#pragma once
// The background sheet: a fill page, a frame page and a check page over a
// working copy of the label's background, and "背景無し", which ends the
// sheet asking the opener to remove the background. The opener owns the
// working copy and takes it over on OK (the sheet never deletes it).

#include "platform/Types.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/BackGroundPreview.h"

#include <QString>

#include <functional>
#include <memory>

class CBackGroundColorPage;
class CBackGroundFramePage;
class CLbBackGround;
class CLbImageItem;
class CPaletteDialog;
class QPushButton;
struct PaletteColors;

// What the pages need from around them.
struct BackgroundSheetContext {
    BackgroundLabel label;
    QString gradientFolder;             // where the saved gradients are
    PaletteColors *palette = nullptr;   // the palette pop-up's colours
    COLORREF desk = 0xC0C0C0;           // the workspace colour around the check page's label
    // A new picture for the fill or the frame (pdf: the first page of a
    // PDF), use count 1; null when the user chose nothing.
    std::function<CLbImageItem *(QWidget *parent, bool pdf)> choosePicture;
    // The image adjustment sheet over the background's picture; true when
    // the user confirmed it.
    std::function<bool(CLbBackGround &background, QWidget *parent)> adjustImage;
    // Stands in for the palette pop-up's modal run in tests.
    std::function<int(CPaletteDialog &)> paletteRun;
};

// The base of the program's property sheets with the default caption.
class CPSheet : public ui::PropertySheet
{
public:
    explicit CPSheet(QWidget *parent = nullptr, const QString &caption = QStringLiteral("背景の詳細設定"))
        : ui::PropertySheet(caption, parent, 0)
    {
    }
};

class CBackGroundCheckPage : public ui::PropertyPage
{
public:
    CBackGroundCheckPage(CLbBackGround *&bg, const BackgroundSheetContext &context);
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    CLbBackGround *&m_bg;
    CBackGroundPreview *m_preview;
};

class CBackGroundSheet : public CPSheet
{
public:
    CBackGroundSheet(BackgroundSheetContext context, QWidget *parent = nullptr);
    ~CBackGroundSheet() override;

    // The background the pages edit; set before the sheet runs.
    CLbBackGround *m_pBackGround = nullptr;
    // Set by "背景無し": the opener removes the background.
    int m_nRemove = 0;

    bool OnInitDialog() override;
    void RemoveBackground();

    CBackGroundColorPage &FillPage() { return *m_fill; }
    CBackGroundFramePage &FramePage() { return *m_frame; }
    CBackGroundCheckPage &CheckPage() { return *m_check; }

private:
    BackgroundSheetContext m_context;
    std::unique_ptr<CBackGroundColorPage> m_fill;
    std::unique_ptr<CBackGroundFramePage> m_frame;
    std::unique_ptr<CBackGroundCheckPage> m_check;
    QPushButton *m_remove = nullptr;
};
