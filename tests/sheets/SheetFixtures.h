#pragma once
// Small sheets for the tests, built field by field.
#include "sheets/FormData.h"

#include "platform/Dc.h"

#include <QString>
#include <QWidget>

#include <vector>

inline FORMDATA_FIXED makeGrid(int shape, double w, double h, std::vector<double> columns, std::vector<double> rows)
{
    FORMDATA_FIXED b;
    b.shape = shape;
    b.labelWidth = w;
    b.labelHeight = h;
    b.columns = std::move(columns);
    b.rows = std::move(rows);
    return b;
}

// A sheet of fixed grids.
inline FORMDATA makeGridSheet(int unit, double width, double height, std::vector<FORMDATA_FIXED> blocks)
{
    FORMDATA fd;
    fd.unit = unit;
    fd.layoutKind = 1;
    fd.width = width;
    fd.height = height;
    fd.front.fixed = std::move(blocks);
    return fd;
}

// The sheet drawn upright into a frame of the device, as the paper dialogs do.
inline void drawInFrame(Dc &dc, const FORMDATA &fd, const IntRect &frame)
{
    fd.SetPreviewMapping(dc, nullptr, true, frame);
    fd.DrawPreview(dc, true, true, false);
}

// A dialog's control by its resource id (the dialogs name each control "id<number>").
template <typename W> W *child(QWidget &dlg, int id)
{
    return dlg.findChild<W *>(QStringLiteral("id%1").arg(id));
}
