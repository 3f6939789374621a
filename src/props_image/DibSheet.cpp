#include "props_image/DibSheet.h"

CDibSheet::CDibSheet(const QString &caption, PaletteColors &palette, unsigned pages, QWidget *parent)
    : ui::PropertySheet(caption, parent), m_pages(palette, pages)
{
}

CDibSheet::~CDibSheet()
{
    DetachPages();
}

bool CDibSheet::OnInitDialog()
{
    // The host has set the picture by now: the preview is made from it.
    if (!m_added)
        m_pages.AddTo(*this);
    m_added = true;
    return ui::PropertySheet::OnInitDialog();
}
