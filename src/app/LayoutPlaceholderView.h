#pragma once
// What the layout window shows until the design view takes its place: the
// desk and the sheet of the document, fitted to the window.

#include "platform/ui/View.h"

class CLayoutPlaceholderView : public ui::View
{
public:
    CLayoutPlaceholderView();
    void OnDraw(Dc &dc) override;
};
