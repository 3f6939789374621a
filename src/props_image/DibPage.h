#pragma once
// What every page of the image sheet has: the shared records, a preview
// frame, and the refusal that keeps a page in front with its culprit.

#include "platform/ui/PropertySheet.h"
#include "props_image/DibPages.h"

class DibPreview;
class QLineEdit;

class CDibPage : public ui::PropertyPage
{
public:
    CDibPage(const QString &caption, DibSheetData &data, QWidget *parent = nullptr);

    DibSheetData &Data() const { return m_data; }
    IMAGEEFFECT &Record() const { return m_data.effect; }
    DibPreview *Preview() const { return m_preview; }

    // Previews share one size so the pages line up.
    static QSize PreviewSize() { return {242, 182}; }

protected:
    // Tells the user why the page stays, selects the edit and focuses it.
    bool Refuse(const QString &message, QLineEdit *culprit);
    // Handlers of controls run only while the page is shown, so that
    // filling the controls does not count as the user's change.
    bool Live() const { return isVisible() && IsInitialized(); }
    void Redraw();
    // How many times smaller a copy of the picture is than the picture
    // that prints: the factor for the pixel measures shown on that copy.
    double PreviewScale(const CDIB &shown) const;

    DibSheetData &m_data;
    DibPreview *m_preview = nullptr;
};
