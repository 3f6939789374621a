/*
 * Keeps one page gradient, m_grad, in step with the widgets that display and edit it: the preset
 * grid, the stop editor, the optional sample strip and the modal dialogs. User edits arrive
 * through PickPreset, PickSample, EditorChanged, Detail and LoadSaved, which merge their result
 * into m_grad, update other widgets and finish with Changed() so that the page can store it. Load
 * and SetEndColours bring values in from the page and so report nothing back. The widgets start
 * hidden, and MakeEditor replaces the stop editor with a new one built from m_grad.
 */
#include "props_figure/GradientTools.h"

#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/GradColorDlg.h"
#include "props_figure/GradDetailDlg.h"
#include "props_figure/GradLibraryDialogs.h"
#include "props_figure/GradientTables.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

// Cuts towards zero, so 45.9 becomes 45 and -1.5 becomes -1. g is a copy, so the caller's gradient
// keeps its fractions.
GRADPARAM WholeNumberShape(GRADPARAM g)
{
    g.dAngle = std::trunc(g.dAngle);
    g.ptOffset = CPointD(std::trunc(g.ptOffset.x), std::trunc(g.ptOffset.y));
    return g;
}

CGradientTools::CGradientTools(QWidget *page, CGradPresetGrid::Layout layout, const Places &places,
                               PaletteColors *palette, QString libraryFolder)
    : m_page(page), m_palette(palette), m_folder(std::move(libraryFolder))
{
    auto *style = new QLabel(layout == CGradPresetGrid::Layout::Frame ? QStringLiteral("スタイル(&C)")
                                                                       : QStringLiteral("スタイル"),
                             page);
    ui::SetControlId(style, 1543);
    style->setGeometry(places.grid.left(), places.grid.top() - 18, 120, 16);
    m_grid = new CGradPresetGrid(page, layout, places.grid);
    style->setBuddy(m_grid);
    m_grid->SetStops(&m_grad);
    m_grid->onPicked = [this](int cell) { PickPreset(cell); };
    auto *anchor = new QFrame(page);
    anchor->setFrameShape(QFrame::StyledPanel);
    ui::SetControlId(anchor, 1648);
    anchor->setGeometry(places.editor);
    m_anchor = anchor;
    auto button = [&](const QString &text, unsigned id, int dx) {
        auto *b = new QPushButton(text, page);
        ui::SetControlId(b, id);
        b->setGeometry(places.buttons.x() + dx, places.buttons.y(), 84, 24);
        m_controls.push_back(b);
        return b;
    };
    QObject::connect(button(QStringLiteral("詳細設定"), 1937, 0), &QPushButton::clicked, page, [this] { Detail(); });
    QObject::connect(button(QStringLiteral("登録(&R)"), 1658, 90), &QPushButton::clicked, page,
                     [this] { Register(); });
    QObject::connect(button(QStringLiteral("読み込み(&L)"), 1659, 180), &QPushButton::clicked, page,
                     [this] { LoadSaved(); });
    // Show() switches exactly the widgets in this list, so a control added to the section must
    // join it to follow the section's visibility. The stop editor is left out because hiding
    // destroys it.
    m_controls.insert(m_controls.end(), {style, m_grid, m_grid->ScrollBar(), anchor});
    // Without a sample area m_strip stays null, which is why the other methods test it before use.
    if (!places.samples.isEmpty()) {
        auto *caption = new QLabel(QStringLiteral("カラーサンプル"), page);
        ui::SetControlId(caption, 1945);
        caption->setGeometry(places.samples.left(), places.samples.top() - 18, 120, 16);
        m_strip = new CGradSampleStrip(page, places.samples);
        m_strip->onPicked = [this](const GRADPARAM &s) { PickSample(s); };
        m_controls.insert(m_controls.end(), {caption, m_strip});
    }
    for (QWidget *w : m_controls)
        w->hide();
}

// Defined here because unique_ptr needs the complete CGradColorDlg to delete it, and the header
// only declares that class.
CGradientTools::~CGradientTools() = default;

// The first stop at position 0 in array order wins; without one the first entry's colour serves.
// Clamping the count keeps the loop inside the stop arrays.
COLORREF CGradientTools::FirstColour() const
{
    for (int i = 0; i < std::clamp(m_grad.nColorCount, 0, kGradMaxStops); ++i)
        if (m_grad.nPositions[i] == 0)
            return m_grad.crColors[i];
    return m_grad.crColors[0];
}

// Starts from the last stop in use and lets later matches overwrite earlier ones. With stops at 0,
// 50 and 90 none sits at 100, so crColors[2] is returned; a count of 0 falls back to entry 0.
COLORREF CGradientTools::LastColour() const
{
    COLORREF c = m_grad.crColors[std::clamp(m_grad.nColorCount - 1, 0, kGradMaxStops - 1)];
    for (int i = 0; i < std::clamp(m_grad.nColorCount, 0, kGradMaxStops); ++i)
        if (m_grad.nPositions[i] == 100)
            c = m_grad.crColors[i];
    return c;
}

void CGradientTools::Load(const GRADPARAM &g)
{
    m_grad = WholeNumberShape(g);
    m_grid->Match(m_grad);
    if (m_strip) {
        m_strip->Rebuild(m_grad);
        m_strip->Match(m_grad);
    }
    m_grid->Refresh();
    if (m_shown)
        MakeEditor();
}

void CGradientTools::Show(bool on)
{
    // Set before MakeEditor(), which builds nothing while the flag is false.
    m_shown = on;
    for (QWidget *w : m_controls)
        w->setVisible(on);
    if (on) {
        MakeEditor();
        m_grid->SetSelected(m_grid->Selected());
        EnableLoadGradientButton(m_page, m_folder);
    } else {
        m_editor.reset();
    }
}

void CGradientTools::MakeEditor()
{
    // The old editor goes first, so two never share the anchor, and a call while hidden leaves
    // none.
    m_editor.reset();
    if (!m_shown)
        return;
    m_editor = std::make_unique<CGradColorDlg>(m_page, m_palette);
    m_editor->paletteRun = paletteRun;
    // The gradient is set before onChanged is hooked up, so filling the editor cannot come back
    // through EditorChanged() as a user edit.
    m_editor->SetGradient(m_grad);
    m_editor->onChanged = [this] { EditorChanged(); };
    m_editor->CreateAt(m_anchor);
}

void CGradientTools::Refresh()
{
    m_grid->Refresh();
    if (m_strip)
        m_strip->Rebuild(m_grad);
}

void CGradientTools::Changed()
{
    if (onChanged)
        onChanged();
}

// Recolours each stop exactly at 0 or 100; with stops at 0, 50 and 100 the middle one keeps its
// colour. The editor is rebuilt because its stops were changed from outside.
void CGradientTools::SetEndColours(COLORREF first, COLORREF last)
{
    for (int i = 0; i < std::clamp(m_grad.nColorCount, 0, kGradMaxStops); ++i) {
        if (m_grad.nPositions[i] == 0)
            m_grad.crColors[i] = first;
        if (m_grad.nPositions[i] == 100)
            m_grad.crColors[i] = last;
    }
    Refresh();
    if (m_strip)
        m_strip->Match(m_grad);
    if (m_shown)
        MakeEditor();
}

void CGradientTools::PickPreset(int cell)
{
    if (cell < 0 || cell >= grad::kPresetCount)
        return;
    grad::ApplyPreset(m_grad, grad::ShapePresets()[size_t(cell)]);
    if (m_grid->Selected() != cell)
        m_grid->SetSelected(cell);
    if (m_strip)
        m_strip->Rebuild(m_grad);
    Changed();
}

// Takes over the stops only; shape, angle and offsets stay as they are. The copying comes before
// Refresh(), because sample is a reference and Refresh() rebuilds the strip that reported it.
void CGradientTools::PickSample(const GRADPARAM &sample)
{
    m_grad.nColorCount = sample.nColorCount;
    std::copy(std::begin(sample.nPositions), std::end(sample.nPositions), m_grad.nPositions);
    std::copy(std::begin(sample.crColors), std::end(sample.crColors), m_grad.crColors);
    MakeEditor();
    if (m_strip)
        m_strip->Match(m_grad);
    Refresh();
    Changed();
}

// Runs inside the editor's own callback, so it must not call MakeEditor(): that would destroy the
// editor while its code is still running.
void CGradientTools::EditorChanged()
{
    if (!m_editor)
        return;
    GRADPARAM g;
    m_editor->GetGradient(g);
    // A negative count means there is no usable stop list, so the page gradient stays untouched.
    if (g.nColorCount < 0)
        return;
    m_grad.nColorCount = g.nColorCount;
    std::copy(std::begin(g.nPositions), std::end(g.nPositions), m_grad.nPositions);
    std::copy(std::begin(g.crColors), std::end(g.crColors), m_grad.crColors);
    if (m_strip)
        m_strip->Match(m_grad);
    Refresh();
    Changed();
}

void CGradientTools::Detail()
{
    CGradDetailDlg dlg(m_page);
    dlg.m_grad = m_grad;
    if ((runDetail ? runDetail(dlg) : dlg.DoModal()) != IDOK)
        return;
    const GRADPARAM g = WholeNumberShape(dlg.m_grad);
    m_grad.nShape = g.nShape;
    m_grad.dAngle = g.dAngle;
    m_grad.ptOffset = g.ptOffset;
    grad::SetExtraWords(m_grad, grad::ExtraWords(g));
    // Shape, angle and offsets are accepted on their own; the stops follow only as a complete
    // valid set, otherwise the page keeps its present ones.
    if (g.nColorCount >= 0 && grad::StopsValid(g)) {
        m_grad.nColorCount = g.nColorCount;
        std::copy(std::begin(g.nPositions), std::end(g.nPositions), m_grad.nPositions);
        std::copy(std::begin(g.crColors), std::end(g.crColors), m_grad.crColors);
    }
    m_grid->Match(m_grad);
    Refresh();
    if (m_strip)
        m_strip->Match(m_grad);
    Changed();
}

void CGradientTools::Register()
{
    // With no isGradientKind set, registering goes ahead.
    if (isGradientKind && !isGradientKind()) {
        messageBox(QStringLiteral("確定していないデータがあるため、登録できませんでした。"), MB_OK | MB_ICONEXCLAMATION,
                   m_page);
        return;
    }
    // The dialog works on a copy, so the bitmap size set for registering does not reach the page
    // gradient. The copy outlives the dialog's run, which the pointer in m_pGrad relies on.
    GRADPARAM g = m_grad;
    g.nBitmapSize = 512;
    CRegistGradDialog dlg(m_folder, m_page);
    dlg.m_pGrad = &g;
    runRegister ? runRegister(dlg) : dlg.DoModal();
    EnableLoadGradientButton(m_page, m_folder);
}

void CGradientTools::LoadSaved()
{
    CLoadGradDialog dlg(m_folder, m_page);
    if ((runLoad ? runLoad(dlg) : dlg.DoModal()) == IDOK) {
        const GRADPARAM g = dlg.Chosen();
        // A negative value in the chosen gradient leaves the page's own in place, separately for
        // shape, angle and each offset. An angle of -1 with an x offset of 30 keeps the old angle
        // and takes the 30.
        if (g.nShape >= 0)
            m_grad.nShape = g.nShape;
        const GRADPARAM whole = WholeNumberShape(g);
        if (whole.dAngle >= 0)
            m_grad.dAngle = whole.dAngle;
        if (whole.ptOffset.x >= 0)
            m_grad.ptOffset.x = whole.ptOffset.x;
        if (whole.ptOffset.y >= 0)
            m_grad.ptOffset.y = whole.ptOffset.y;
        grad::SetExtraWords(m_grad, grad::ExtraWords(g));
        if (g.nColorCount >= 0 && grad::StopsValid(g)) {
            m_grad.nColorCount = g.nColorCount;
            std::copy(std::begin(g.nPositions), std::end(g.nPositions), m_grad.nPositions);
            std::copy(std::begin(g.crColors), std::end(g.crColors), m_grad.crColors);
        }
        // The stops may have changed outside the editor, so it is built anew before the page is
        // told.
        MakeEditor();
        m_grid->Match(m_grad);
        Refresh();
        if (m_strip)
            m_strip->Match(m_grad);
        Changed();
    }
    // Done after a cancel too, so the button is set again from the folder however the dialog
    // ended.
    EnableLoadGradientButton(m_page, m_folder);
}
