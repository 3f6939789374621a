// "属性コピー": the selected text parts take chosen groups of attributes
// (font, size, decoration) from the text part selected last.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "platform/ui/CmdTarget.h"
#include "textparts/LbTextParts.h"
#include "textparts/TextAttrSet.h"
#include "view/CopyFontAttrDlg.h"
#include "view/ViewServices.h"

namespace {

// Copies attribute groups from the first entry of SelectedTextParts to the texts after it. The
// command handler turns the dialog's three choices into a bit mask, CopyTextAttributes gathers the
// reference's style, layout and gradients, and MarkCopiedTextAttributes lists the attribute ids to
// take from them. The list depends on the reference's own state, so the records must be gathered
// before the set is marked.
constexpr unsigned ID_COPY_TEXT_ATTRIBUTES = 32992;

} // namespace

void CVeskView::MarkCopiedTextAttributes(TEXTATTRSET &set, int groups, const TEXTSTYLE &style,
                                         const TEXTLAYOUT &layout)
{
    InitTextAttributeSetNone(set);
    auto add = [&set](std::initializer_list<int> ids) {
        for (int id : ids)
            set.Add(id);
    };
    if (groups & kCopyFont)
        add({1, 15, 7, 16, 8, 17, 9});
    if (groups & kCopySize) {
        // A size the frame fits (size mode 1) is not the reference's to give.
        const int mode = layout.AutoFit();
        // Mode 0 with shape 1 gives ids 2, 3, 4 and 106, mode 2 gives 2 and 106, and mode 1 leaves
        // 106 alone.
        if (mode == 0 || mode == 2)
            add({2});
        if (mode == 0) {
            add({3});
            if (style.Shape() == 1)
                add({4});
            else if (style.Shape() == 2)
                add({5});
        }
        add({106});
    }
    if (groups & kCopyDecoration) {
        add({21});
        // Ids 23, 24 and 22 are added only as far as the reference's fill kind calls for them; the
        // shadow fill below follows the same pattern with 46, 47 and 45.
        const int32_t fill = style.get<int32_t>(ts::DecoFill);
        if (fill == 1)
            add({23, 24});
        else if (fill == 2)
            add({23, 24, 22});
        for (int id = 60; id <= 87; ++id)
            add({id});
        add({201, 202, 203, 204, 205, 206, 500, 501, 41, 42, 43, 44});
        const int32_t shadow = style.get<int32_t>(ts::ShadFill);
        if (shadow == 1)
            add({46, 47});
        else if (shadow == 2)
            add({46, 47, 45});
        add({301, 302, 303, 304, 305, 306, 600, 601});
    }
}

bool CVeskView::CopyTextAttributes(int groups)
{
    CVeskDoc *doc = GetDocument();
    const std::vector<CLbTextParts *> texts = SelectedTextParts();
    if (SheetView || !doc || texts.size() < 2 || groups == 0)
        return false;
    // The text part selected last gives its attributes, locked or not.
    CLbTextParts *reference = texts.front();
    TextAttrRecords records{reference->FirstCharStyle(), reference->m_layout, reference->m_fillGrad,
                            reference->m_shadowGrad};
    TEXTATTRSET set;
    MarkCopiedTextAttributes(set, groups, records.style, records.layout);
    TextAttrContext context;
    context.page = CurPage;
    context.host = &Host;
    context.set = &set;
    context.metrics = AppServices::Get().GetTextMetrics();
    // Pushed after the guards, so a refused call leaves no undo step, and before the loop, so one
    // undo covers all the targets.
    Host.PushUndo();
    // Starts at 1 because entry 0 is the reference itself.
    for (size_t i = 1; i < texts.size(); ++i) {
        CLbTextParts *t = texts[i];
        if (t->IsLocked(1))
            continue;
        // Each text keeps its own writing direction.
        TextAttrRecords own = records;
        own.layout.SetDirection(t->m_layout.Direction());
        // Invalidated before and after the change, since new attributes can alter the area the
        // text covers.
        static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
        ApplyTextAttributesToPart(*t, context, own);
        static_cast<CLbParts *>(t)->Invalidate(&Host, 1);
    }
    doc->SetModifiedFlag(true);
    ViewServices::Get().RefreshFormatBars();
    return true;
}

void CVeskView::OnCopyTextAttributes()
{
    CCopyFontAttrDlg dlg(this);
    if (dlg.DoModal() != 1)
        return;
    // With no group chosen the mask is 0, and CopyTextAttributes returns before it pushes an undo
    // step.
    CopyTextAttributes((dlg.m_bFont ? kCopyFont : 0) | (dlg.m_bSize ? kCopySize : 0) |
                       (dlg.m_bDecoration ? kCopyDecoration : 0));
}

void CVeskView::RegisterTextAttrCopyCommands()
{
    OnCommand(ID_COPY_TEXT_ATTRIBUTES, [this](unsigned) { OnCopyTextAttributes(); });
    CmdTarget::OnUpdate(ID_COPY_TEXT_ATTRIBUTES, [this](ui::CmdUI &ui) {
        const std::vector<CLbTextParts *> texts = SelectedTextParts();
        bool enable = !SheetView && texts.size() >= 2;
        // Stricter than the copy itself: one locked target greys the command, while
        // CopyTextAttributes would just skip it.
        for (size_t i = 1; enable && i < texts.size(); ++i)
            enable = !texts[i]->IsLocked(1);
        ui.Enable(enable);
    });
}
