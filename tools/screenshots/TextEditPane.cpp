// The edit window over a text part, horizontal and vertical, with text typed,
// a selection and the caret.
#include "Screenshots.h"

#include "parts/LbEventDefine.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/LbTextParts.h"
#include "textparts/TextEditPane.h"

#include <QWidget>

namespace {

// A host without a view whose text view class is the edit pane.
class PaneHost : public CLbEventDefine
{
public:
    const RuntimeClass *GetTextViewClass() override { return &m_cls; }
    QWidget parent;
    // Null until the factory below has run, which is how Shoot can tell that the pane was really
    // made.
    CTextEditPane *pane = nullptr;

private:
    // The factory captures this host by address, so a host must stay where it was constructed. The
    // pane becomes a child of the parent widget and is deleted with it.
    RuntimeClass m_cls{"CTextEditPane", 0, nullptr, [this]() -> CObject * {
                           pane = new CTextEditPane(&parent);
                           return pane;
                       }};
};

void Shoot(screenshots::Shooter &shoot, bool vertical)
{
    FontTextMetrics fonts;
    PaneHost host;
    host.parent.resize(vertical ? 260 : 560, vertical ? 460 : 200);
    CLbPage page;
    CLbTextParts part;
    part.m_pMetrics = &fonts;
    part.m_layout.SetDirection(vertical ? 0 : 1);
    part.SetTextFrame(vertical ? CRectD(20, 20, 220, 420) : CRectD(20, 20, 520, 160));
    part.ReplaceText(codepage::fromUtf8("その場で編集する文字\n二行目").value_or(""));
    if (!part.BeginInPlaceEdit(&page, &host) || !host.pane)
        return;
    part.BeginEdit(host.pane);
    part.m_nCaretLine = 0;
    part.m_nCaretCol = 4;
    // The key follows the direction of the text, down a vertical line and right along a horizontal
    // one. Three presses from column 4 build the selection.
    const int next = vertical ? CLbTextParts::VK_DOWN : CLbTextParts::VK_RIGHT;
    for (int i = 0; i < 3; ++i)
        part.OnKeyDown(next, true, host.pane);
    shoot.Save(vertical ? "text-edit-pane-vertical" : "text-edit-pane", &host.parent);
    // Editing ends in the reverse order of its start, while the pane, the page and the host all
    // still exist.
    part.EndEdit();
    part.EndInPlaceEdit(&page);
}

void ShootTextEditPane(screenshots::Shooter &shoot)
{
    Shoot(shoot, false);
    Shoot(shoot, true);
}

const screenshots::Registrar reg{"text-edit", &ShootTextEditPane};

} // namespace
