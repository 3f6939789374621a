#pragma once
// The image adjustment sheet as a sheet of its own, for hosts that adjust a
// picture outside a part's property sheet (the material browser, the page
// background): they fill its records and picture, run it, and read the
// records back after OK.

#include "platform/ui/PropertySheet.h"
#include "props_image/DibPages.h"

class CDibSheet : public ui::PropertySheet
{
public:
    // pages: the CDibPages::Page flags the host wants (the shadow page
    // only where there is a shadow record to edit).
    CDibSheet(const QString &caption, PaletteColors &palette, unsigned pages = CDibPages::ALL,
              QWidget *parent = nullptr);
    ~CDibSheet() override;

    DibSheetData &Data() { return m_pages.data; }
    CDibPages &Pages() { return m_pages; }

    bool OnInitDialog() override;

private:
    CDibPages m_pages;
    bool m_added = false;
};
