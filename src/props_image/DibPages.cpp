/*
 * Builds the wanted pages over one DibSheetData and hands them to a sheet. The pages refer to that
 * data, so the host can still fill in the picture and records after they are made; AddTo then
 * makes the preview before it adds the first page. Pages alone fixes the order, and CropPageIndex
 * counts in the same list.
 */
#include "props_image/DibPages.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "props_image/DibBokashi.h"
#include "props_image/DibBright.h"
#include "props_image/DibCheck.h"
#include "props_image/DibEffect.h"
#include "props_image/DibFilter.h"
#include "props_image/DibFrame.h"
#include "props_image/DibKirinuki.h"
#include "props_image/DibPreview.h"
#include "props_image/DibStyle.h"
#include "props_image/DibTrans.h"
#include "props_image/ImageAdjustRules.h"
#include "view/PositionPage.h"

#include <QLineEdit>

IMAGESHADOW DefaultSheetShadow()
{
    IMAGESHADOW s;
    s.nOn = 0;
    s.crColor = 0;
    s.nOffsetX = 10;
    s.nOffsetY = 10;
    s.nDirection = 3;
    s.nDistance = 1;
    s.nBlur = 5;
    s.nLinked = 0;
    return s;
}

// The preview stays the source itself when the picture is empty, already has the preview size or
// cannot be copied. The smaller copy is owned by reduced, so a preview pointer taken earlier may
// no longer be valid after another call.
void DibSheetData::MakePreview()
{
    preview = source;
    reduced.reset();
    if (!source || source->IsEmpty())
        return;
    const QSize size = imageadjust::PreviewSize(source->GetWidth(), source->GetHeight());
    if (size == QSize(source->GetWidth(), source->GetHeight()))
        return;
    reduced = ResizedCopy(*source, size);
    if (reduced)
        preview = reduced.get();
}

// Tenths of a millimetre are written as millimetres: a width of 1234 becomes 123.4.
void DibSheetData::UpdatePositionSize(double left, double top, double right, double bottom)
{
    if (!position)
        return;
    position->m_strWidth = QString::asprintf("%.1f", (right - left) / 10);
    position->m_strHeight = QString::asprintf("%.1f", (bottom - top) / 10);
    // A page already shown takes its texts from its edits.
    if (position->IsInitialized()) {
        if (auto *w = ui::FindControl<QLineEdit>(position, 1128))
            w->setText(position->m_strWidth);
        if (auto *h = ui::FindControl<QLineEdit>(position, 1113))
            h->setText(position->m_strHeight);
    }
}

// data is declared before the page pointers, so it is built before the pages that refer to it and
// destroyed after them.
CDibPages::CDibPages(PaletteColors &palette, unsigned pages) : data(palette)
{
    if (pages & BORDER)
        style = std::make_unique<CDibStyle>(data);
    if (pages & TRANSPARENCY)
        trans = std::make_unique<CDibTrans>(data);
    if (pages & DIE_CUT)
        frame = std::make_unique<CDibFrame>(data);
    if (pages & CROP)
        crop = std::make_unique<CDibKirinuki>(data);
    if (pages & QUALITY)
        bright = std::make_unique<CDibBright>(data);
    if (pages & EFFECT)
        filter = std::make_unique<CDibFilter>(data);
    if (pages & SHADOW)
        shadow = std::make_unique<CDibEffect>(data);
    if (pages & FADE)
        fade = std::make_unique<CDibBokashi>(data);
    if (pages & CHECK)
        check = std::make_unique<CDibCheck>(data);
}

// The pages go before the sheet they were added to (they are its
// children until deleted); hosts detach them from it first.
CDibPages::~CDibPages() = default;

std::vector<ui::PropertyPage *> CDibPages::Pages() const
{
    std::vector<ui::PropertyPage *> out;
    for (ui::PropertyPage *p : std::initializer_list<ui::PropertyPage *>{
             style.get(), trans.get(), frame.get(), crop.get(), bright.get(), filter.get(), shadow.get(), fade.get(),
             check.get()})
        if (p)
            out.push_back(p);
    return out;
}

// With only the border and crop pages wanted, the result is 1. Without a crop page crop.get() is
// null, which matches nothing because Pages leaves null pages out.
int CDibPages::CropPageIndex() const
{
    const std::vector<ui::PropertyPage *> pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == crop.get())
            return int(i);
    return -1;
}

void CDibPages::AddTo(ui::PropertySheet &sheet)
{
    data.MakePreview();
    for (ui::PropertyPage *p : Pages())
        sheet.AddPage(p);
}
