// The font bar and the figure bar: a choice in a box or a colour picked on a
// button goes to the selection of the active design view, or to the
// document's defaults for new parts when nothing suitable is selected; the
// bars show the common values of what is selected.
#include "app/MainFrame.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "foundation/NumberText.h"
#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/PaletteDialog.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "platform/ui/CmdTarget.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr unsigned ID_TEXT_COLOR = 1150;
constexpr unsigned ID_JAPANESE_FACE = 1152;
constexpr unsigned ID_FONT_SIZE = 1153;
constexpr unsigned ID_FILL_COLOR = 1134;
constexpr unsigned ID_LINE_COLOR = 1260;
constexpr unsigned ID_LINE_STYLE = 1340;
constexpr unsigned ID_LINE_WIDTH = 1343;
constexpr unsigned ID_LATIN_FACE = 2240;
constexpr unsigned kFormatControls[] = {ID_JAPANESE_FACE, ID_LATIN_FACE, ID_FONT_SIZE,  ID_TEXT_COLOR,
                                        ID_LINE_STYLE,    ID_LINE_WIDTH, ID_LINE_COLOR, ID_FILL_COLOR};
constexpr COLORREF kMixed = COLORREF(-1);

// Face names fit a 32-byte field with its terminator.
constexpr size_t kMaxFaceBytes = 31;

std::string SizeText(int tenths)
{
    return tenths % 10 == 0 ? std::to_string(tenths / 10) : FixedText(tenths / 10.0, 1);
}

// The Latin face follows the Japanese one, with its bold and italic bits.
void LatinFollowsJapanese(TEXTSTYLE &style)
{
    style.SetEngFace(style.JpnFace());
    const uint16_t bits = style.DecoJpn() & 3;
    style.set<uint16_t>(ts::DecoEng, uint16_t((style.DecoEng() & ~3) | bits));
}

// The size box's field as the user leaves it: Return, Enter or Tab after
// typing hands the typed size to the frame (the keys kept from the box, which
// would otherwise also report a matching item); a click elsewhere after
// typing leaves the size as it is, and the box shows it again rather than a
// size nothing took.
class SizeBoxKeys : public QObject
{
public:
    SizeBoxKeys(QComboBox *box, std::function<void()> onEnter, std::function<void()> onLeave)
        : QObject(box), m_box(box), m_onEnter(std::move(onEnter)), m_onLeave(std::move(onLeave))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QLineEdit *field = m_box->lineEdit();
        const bool typed = field && field->isModified();
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || (tab && typed)) {
                m_onEnter();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && typed &&
                   static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
            m_onLeave();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox *m_box;
    std::function<void()> m_onEnter, m_onLeave;
};

// The keys go back to where the user works once a typed size is taken.
// The box's field, losing the focus, has its completer report the typed
// text once more as a choice: that would apply the size a second time, as
// a second undo step that changes nothing.
void HandBackFocus(QComboBox *box, QWidget *to)
{
    const QSignalBlocker quiet(box);
    to->setFocus();
}

} // namespace

void CMainFrame::RegisterFormatBarCommands()
{
    CFontBar &font = m_wndFontBar;
    CFigureEditBar &figure = m_wndFigureEditBar;
    if (font.m_faceJapanese) {
        QObject::connect(font.m_faceJapanese, &QComboBox::activated, this, [this](int) { OnJpnFontSelected(); });
        QObject::connect(font.m_faceLatin, &QComboBox::activated, this, [this](int) { OnLatinFontSelected(); });
        QObject::connect(font.m_size, &QComboBox::activated, this, [this](int) { OnFontSizeSelected(); });
        // Keys reach the box, which hands them to its field without asking
        // the field's filters: the box itself must be watched.
        font.m_size->installEventFilter(new SizeBoxKeys(
            font.m_size, [this] { OnFontSizeSelected(); }, [this] { RefreshFormatBars(); }));
        font.m_size->onDropDown = [this] { OnFontSizeDropDown(); };
    }
    if (figure.m_lineStyle) {
        QObject::connect(figure.m_lineStyle, &QComboBox::activated, this, [this](int) { OnLineStyleSelected(); });
        QObject::connect(figure.m_lineWidth, &QComboBox::activated, this, [this](int) { OnLineWidthSelected(); });
    }
    OnCommand(ID_TEXT_COLOR, [this](unsigned) { OnTextColor(); });
    OnCommand(ID_LINE_COLOR, [this](unsigned) { OnLineColor(); });
    OnCommand(ID_FILL_COLOR, [this](unsigned) { OnFillColor(); });
    for (unsigned id : kFormatControls)
        OnUpdate(id, [this](ui::CmdUI &ui) { OnUpdateFormatControls(ui); });
}

void CMainFrame::OnUpdateFormatControls(ui::CmdUI &ui)
{
    CVeskView *view = ActiveDesignView();
    bool on = view && !view->SheetView && !view->SelectionLocked();
    if (on && ui.m_nID == ID_FONT_SIZE) {
        // A size fitted to the frame is not the user's to choose.
        if (TextPaneActive()) {
            CLbParts *edited = view->CurPage->m_pInPlaceEditPart;
            int fit = 0;
            edited->GetProperty(8, &fit, nullptr);
            on = fit < 1 || fit > 3;
        } else {
            on = !view->SelectionHasAutoFitText();
        }
    }
    ui.Enable(on);
}

void CMainFrame::OnFaceSelected(bool latin)
{
    CFontComboBox *box = latin ? m_wndFontBar.m_faceLatin : m_wndFontBar.m_faceJapanese;
    CVeskView *view = ActiveDesignView();
    if (!view || !box)
        return;
    const int index = box->currentIndex();
    if (index < 0 || index >= box->count() || !box->GetItemFont(index))
        return;
    std::string face = box->GetItemFaceName(index);
    const int kind = box->GetItemKind(index);
    // The text being typed takes the face itself; an object edited in
    // place takes nothing.
    if (TextPaneActive()) {
        if (CVeskTextView *pane = TypingPane()) {
            pane->setFocus();
            pane->ApplyFontSelection(face, kind);
        }
        return;
    }
    if (view->SelectionHasTextParts(true, true, true)) {
        view->SetFontNameOfSelection(face, kind);
    } else if (CVeskDoc *doc = view->GetDocument()) {
        TEXTSTYLE &style = doc->DefaultAttributes.textStyle;
        if (face.size() > kMaxFaceBytes)
            face.resize(kMaxFaceBytes);
        if (kind == 0) {
            const bool follows = style.EngFace() == style.JpnFace();
            style.SetJpnFace(face);
            if (follows)
                LatinFollowsJapanese(style);
        } else if (kind == 1) {
            style.SetEngFace(face);
        } else {
            LatinFollowsJapanese(style);
        }
    }
    view->setFocus();
}

CVeskTextView *CMainFrame::TypingPane() const
{
    CVeskView *view = TextPaneActive() ? ActiveDesignView() : nullptr;
    return view ? view->TextPane : nullptr;
}

void CMainFrame::OnJpnFontSelected()
{
    OnFaceSelected(false);
}

void CMainFrame::OnLatinFontSelected()
{
    OnFaceSelected(true);
}

void CMainFrame::OnFontSizeSelected()
{
    CVeskView *view = ActiveDesignView();
    QComboBox *box = m_wndFontBar.m_size;
    if (!view || !box)
        return;
    const std::optional<double> typed = ReadNumber(box->currentText());
    const double points = typed.value_or(0.0);
    const double tenths = std::trunc(points * 10.0);
    if (!typed || tenths < 10 || tenths > 9990) {
        // Said, not dropped in silence: the box shows the size in force
        // again, its text selected to be typed over.
        // A text that is no number ("12a") is told so, not given the range.
        messageBox(NumberRefusalMessage(box->currentText(),
                                        QStringLiteral("文字サイズは %1 ～%2 の間で指定してください。").arg(1).arg(999)),
                   MB_OK | MB_ICONEXCLAMATION, this);
        RefreshFormatBars();
        box->setFocus();
        if (QLineEdit *field = box->lineEdit())
            field->selectAll();
        return;
    }
    if (TextPaneActive()) {
        if (CVeskTextView *pane = TypingPane()) {
            HandBackFocus(box, pane);
            pane->ApplyFontSize(points);
            box->setEditText(QString::fromStdString(SizeText(int(tenths))));
        }
        return;
    }
    if (view->SelectionHasTextParts(true, true, true))
        view->SetFontSizeOfSelection(points);
    else if (CVeskDoc *doc = view->GetDocument())
        doc->DefaultAttributes.textStyle.SetSize(uint16_t(tenths));
    box->setEditText(QString::fromStdString(SizeText(int(tenths))));
    HandBackFocus(box, view);
}

void CMainFrame::OnFontSizeDropDown()
{
    // The opened list marks the size the box shows.
    if (QComboBox *box = m_wndFontBar.m_size) {
        // A size not in the list marks nothing, and stays shown.
        const QString text = box->currentText();
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
    }
}

bool CMainFrame::PickBarColor(CColorToolButton *button, COLORREF &color)
{
    if (!button)
        return false;
    CPaletteDialog popup(m_app.Palette(), button);
    popup.m_rcAnchor = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    popup.m_color = button->m_crColor;
    const int result = runPalette ? (popup.OnInitDialog(), runPalette(popup)) : popup.DoModal();
    if (result != 1 || popup.m_color == button->m_crColor)
        return false;
    color = popup.m_color;
    return true;
}

void CMainFrame::OnTextColor()
{
    CVeskView *view = ActiveDesignView();
    COLORREF color = 0;
    if (!view || (TextPaneActive() && !TypingPane()) || !PickBarColor(m_wndFontBar.m_textColor, color))
        return;
    if (CVeskTextView *pane = TypingPane())
        pane->ApplyTextColour(color);
    else if (view->SelectionHasTextParts(true, true, true))
        view->SetTextColorOfSelection(color);
    else if (CVeskDoc *doc = view->GetDocument())
        doc->DefaultAttributes.textStyle.set<uint32_t>(ts::FaceColor, color);
    m_wndFontBar.m_textColor->SetColor(color);
}

void CMainFrame::OnLineStyleSelected()
{
    CVeskView *view = ActiveDesignView();
    const int style = m_wndFigureEditBar.m_lineStyle ? m_wndFigureEditBar.m_lineStyle->currentIndex() : -1;
    if (!view || style < 0)
        return;
    if (view->SelectionHasFigureParts())
        view->SetLineTypeOfSelection(style);
    else if (CVeskDoc *doc = view->GetDocument())
        doc->DefaultAttributes.pen.nLineType = style;
    view->setFocus();
}

void CMainFrame::OnLineWidthSelected()
{
    CVeskView *view = ActiveDesignView();
    const int index = m_wndFigureEditBar.m_lineWidth ? m_wndFigureEditBar.m_lineWidth->currentIndex() : -1;
    if (!view || index < 0 || index >= int(std::size(LineWidthTable)))
        return;
    const int width = LineWidthTable[index];
    if (view->SelectionHasFigureParts())
        view->SetLineWidthOfSelection(width);
    else if (CVeskDoc *doc = view->GetDocument())
        doc->DefaultAttributes.pen.dWidth = double(width);
    view->setFocus();
}

namespace {

// A colour picked on a figure bar button: the selected figures take it, or
// the document's default when none is selected. Only a design view takes
// it; the button shows it either way.
template <class ToSelection, class ToDefault>
void ApplyFigureColor(CVeskView *view, COLORREF color, ToSelection toSelection, ToDefault toDefault)
{
    if (!view)
        return;
    if (view->SelectionHasFigureParts())
        toSelection(*view, color);
    else if (CVeskDoc *doc = view->GetDocument())
        toDefault(doc->DefaultAttributes, color);
}

} // namespace

void CMainFrame::OnLineColor()
{
    COLORREF color = 0;
    if (!PickBarColor(m_wndFigureEditBar.m_lineColor, color))
        return;
    ApplyFigureColor(
        ActiveDesignView(), color, [](CVeskView &v, COLORREF c) { v.SetLineColorOfSelection(c); },
        [](DocDefaultAttributes &d, COLORREF c) { d.pen.crColor = c; });
    m_wndFigureEditBar.m_lineColor->SetColor(color);
}

void CMainFrame::OnFillColor()
{
    COLORREF color = 0;
    if (!PickBarColor(m_wndFigureEditBar.m_fillColor, color))
        return;
    ApplyFigureColor(
        ActiveDesignView(), color, [](CVeskView &v, COLORREF c) { v.SetFillColorOfSelection(c); },
        [](DocDefaultAttributes &d, COLORREF c) { CVeskView::SetFillFaceColor(d.fill, c); });
    m_wndFigureEditBar.m_fillColor->SetColor(color);
}

void CMainFrame::RefreshFormatBars()
{
    CVeskView *view = ActiveDesignView();
    CFontBar &bar = m_wndFontBar;
    if (!view || !bar.m_faceJapanese || !view->GetDocument())
        return;
    CVeskView::CommonTextAttributes common;
    if (!view->GetCommonTextAttributes(common)) {
        // Only art text and merge frames selected: their own values alone;
        // nothing of the kind: the defaults for new text.
        common = {};
        if (!view->SelectionHasTextParts(false, true, true)) {
            const TEXTSTYLE &style = view->GetDocument()->DefaultAttributes.textStyle;
            common.japanese = style.JpnFace();
            common.latin = style.EngFace();
            common.size = style.Size();
            common.color = style.get<uint32_t>(ts::FaceColor);
            common.facesEqual = style.JpnFace() == style.EngFace();
        }
    }
    const bool gathered = common.japanese || common.latin || common.size || common.color;
    const bool withOthers = view->SelectionHasTextParts(false, true, true) && !TextPaneActive();

    // Art text and merge frames join in: a value they do not share with the
    // text parts leaves the field empty.
    auto mergeFace = [&](std::optional<std::string> &slot, int kind) {
        if (!withOthers)
            return;
        if (gathered && !slot)
            return;
        std::string face = slot.value_or(std::string());
        view->GetCommonFontName(face, kind);
        slot = face.empty() ? std::nullopt : std::optional<std::string>(face);
    };
    mergeFace(common.japanese, 0);
    if (withOthers && (!gathered || common.facesEqual)) {
        std::string follows = gathered ? codepage::fromUnicodeLossy(strings::text(42149)) : std::string();
        view->GetCommonFontName(follows, 2);
        common.facesEqual = !follows.empty();
    }
    mergeFace(common.latin, 1);
    if (withOthers && (!gathered || common.size)) {
        std::string size = common.size ? SizeText(*common.size) : std::string();
        view->GetCommonFontSize(size);
        if (size.empty())
            common.size.reset();
        else
            common.size = ClampedTrunc(LeadingNumber(size) * 10.0 + 0.5);
    }
    if (withOthers && (!gathered || common.color)) {
        COLORREF color = common.color.value_or(kMixed);
        view->GetCommonTextColor(color);
        common.color = color == kMixed ? std::nullopt : std::optional<COLORREF>(color);
    }

    CFontBar::ShowFace(bar.m_faceJapanese, common.japanese.value_or(std::string()), true);
    if (common.facesEqual && (gathered || withOthers))
        bar.m_faceLatin->setCurrentIndex(0);
    else
        CFontBar::ShowFace(bar.m_faceLatin, common.latin.value_or(std::string()), false);
    bar.m_size->setEditText(common.size ? QString::fromStdString(SizeText(*common.size)) : QString());
    bar.m_textColor->SetColor(common.color.value_or(kMixed));
}

void CMainFrame::RefreshFigureBar()
{
    CVeskView *view = ActiveDesignView();
    CFigureEditBar &bar = m_wndFigureEditBar;
    if (!view || !bar.m_lineStyle || !view->GetDocument())
        return;
    const DocDefaultAttributes &d = view->GetDocument()->DefaultAttributes;
    std::optional<PENPARAM> pen;
    std::optional<FILLPARAM> fill;
    bool styleSame = true, widthSame = true, colorSame = true, fillSame = true, anyFill = false;
    if (view->SelectionHasFigureParts()) {
        for (CLbParts *p : view->CurPage->GetSelection()) {
            if (p->IsLocked(1))
                continue;
            PENPARAM pp;
            if (p->GetProperty(20, &pp, nullptr)) {
                if (!pen) {
                    pen = pp;
                } else {
                    styleSame &= pen->nLineType == pp.nLineType;
                    widthSame &= int(pen->dWidth) == int(pp.dWidth);
                    colorSame &= pen->crColor == pp.crColor;
                }
            }
            FILLPARAM fp;
            if (p->GetProperty(10, &fp, nullptr)) {
                if (!anyFill)
                    fill = fp;
                else
                    fillSame &= fill->crFace == fp.crFace;
                anyFill = true;
            }
        }
    }
    if (!pen)
        pen = d.pen;
    // Straight lines have no fill: the bar shows the default one.
    if (!anyFill)
        fill = d.fill;
    const int style = pen->nLineType;
    bar.m_lineStyle->setCurrentIndex(styleSame && style >= 0 && style < bar.m_lineStyle->count() ? style : -1);
    int widthIndex = -1;
    for (int i = 0; widthSame && i < int(std::size(LineWidthTable)); ++i)
        if (LineWidthTable[i] == int(pen->dWidth))
            widthIndex = i;
    bar.m_lineWidth->setCurrentIndex(widthIndex);
    bar.m_lineColor->SetColor(colorSame ? pen->crColor : kMixed);
    bar.m_fillColor->SetColor(fillSame ? fill->crFace : kMixed);
}

void CMainFrame::RefreshBarsOnSelectionChange()
{
    // What the bars depend on: the view, its label, the selection, the text
    // edited in place and the undo history (an undo puts other parts in
    // place).
    std::vector<const void *> state;
    CVeskView *view = ActiveDesignView();
    state.push_back(view);
    if (view) {
        state.push_back(view->CurPage);
        state.push_back(reinterpret_cast<const void *>(view->Host.UndoCount() * 2 + view->Host.RedoCount() * 7 + 1));
        if (view->CurPage) {
            state.push_back(view->CurPage->m_pInPlaceEditPart);
            for (CLbParts *p : view->CurPage->GetSelection())
                state.push_back(p);
        }
    }
    if (state == m_barState)
        return;
    m_barState = std::move(state);
    RefreshFormatBars();
    RefreshFigureBar();
}

void CMainFrame::CheckBarButton(bool on, unsigned id)
{
    if (id == 32910 || id == 32927 || id == 33023)
        m_wndZoomBar.SetButtonCheck(id, on);
}

void CMainFrame::CheckTextBarButton(bool on, unsigned id)
{
    switch (id) {
    case 32865:
    case 32868:
    case 32869:
    case 32871:
        m_wndTextAlignBar.SetButtonCheck(id, on);
        break;
    case 32876:
    case 32877:
    case 32878:
    case 32879:
    case 33007:
    case 33008:
        m_wndFontBar.SetButtonCheck(id, on);
        break;
    default:
        break;
    }
}

void CVeskPrintApp::DesignViewServices::RefreshFormatBars()
{
    if (CMainFrame *frame = m_app.MainFrame())
        frame->RefreshFormatBars();
}

void CVeskPrintApp::DesignViewServices::RefreshFigureBar()
{
    if (CMainFrame *frame = m_app.MainFrame())
        frame->RefreshFigureBar();
}

QRect CVeskPrintApp::DesignViewServices::ZoomPopupAnchor()
{
    QRect rect;
    if (CMainFrame *frame = m_app.MainFrame())
        frame->m_wndZoomBar.GetButtonRect(33034, rect);
    return rect;
}
