#pragma once
// A sample layout shared by the view's tests, its benchmark and the window
// pictures: an A4 sheet of 12 labels (2 columns of 6, 86.4 x 42.3 mm), each
// label with its own page of figures and lines, some of them turned and
// some see-through (drawn through their render caches).

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "codeparts/QRCodeData.h"
#include "document/VeskDoc.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "textengine/TextDefaults.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"

#include <memory>

namespace sample {

inline FORMDATA TwelveLabelSheet()
{
    FORMDATA fd;
    fd.productName = "A4 12";
    fd.layoutKind = 1;
    fd.width = 2100;
    fd.height = 2970;
    FORMDATA_FIXED block;
    block.labelWidth = 864;
    block.labelHeight = 423;
    block.shape = SHAPE_ROUNDRECT;
    block.cornerRadius = 30;
    block.columns = {186, 1050};
    for (int r = 0; r < 6; ++r)
        block.rows.push_back(215 + r * 423);
    fd.front.fixed.push_back(block);
    fd.back = fd.front;
    return fd;
}

// A QR code of the text, side x side, its top-left corner at the point.
inline CLbQRcodeParts *QrCode(const std::string &text, CPointD at, double side)
{
    auto *qr = new CLbQRcodeParts;
    qr->m_data.m_nMode = CQRCodeData::kModeGeneral;
    qr->m_data.m_nKind = CQRCodeData::kText;
    qr->m_data.m_str[CQRCodeData::kTextBody] = text;
    qr->AddPoint(at);
    qr->SetSize(nullptr, side, side, at);
    return qr;
}

// The JAN-13 code 490123456789 at the page's defaults and its natural size,
// its top-left corner at the point.
inline CLbBarcodeParts *Jan13(CPointD at)
{
    auto *bar = new CLbBarcodeParts;
    bar->m_nType = 1; // JAN-13
    bar->m_strData = "490123456789";
    bar->m_strBarHeight = "2.54";
    bar->m_strNarrow = "0.33";
    bar->m_strRatio = "1.0";
    bar->AddPoint(at);
    const IntSize natural = bar->CalcSymbolSize(nullptr);
    bar->m_nBoxWidth = natural.cx;
    bar->m_nBoxHeight = natural.cy;
    bar->FitToContent(nullptr, nullptr);
    return bar;
}

inline CLbFigParts *Figure(int kind, double l, double t, double r, double b, COLORREF face)
{
    auto *fig = new CLbFigParts();
    fig->AddPoint({l, t});
    fig->MoveHandle(nullptr, 4, r - l, b - t);
    fig->SetKind(kind);
    SHAPEPARAM shape = fig->GetShape();
    shape.ptRound = {20, 20};
    fig->SetShape(shape);
    fig->Look().pen = {1, 5, RGB(30, 30, 90)};
    fig->Look().fill.nFillMode = 1;
    fig->Look().fill.crFace = face;
    return fig;
}

// A table of rows x cols with its top-left corner at (l, t), w x h.
inline CLbHyouParts *Table(int rows, int cols, double l, double t, double w, double h)
{
    auto *table = new CLbHyouParts;
    table->AddPoint({l, t});
    table->SetTableSize(w, h);
    HYOUHEADER header = table->Header();
    header.SetCounts(rows, cols);
    table->ApplyHeader(header);
    return table;
}

inline CLbLineParts *Line(double x1, double y1, double x2, double y2)
{
    auto *line = new CLbLineParts();
    line->AddPoint({x1, y1});
    line->MoveHandle(nullptr, 1, x2 - x1, y2 - y1);
    line->Look().pen = {1, 5, RGB(120, 30, 30)};
    return line;
}

// A text part with the new-text defaults holding the text (code page 932)
// in the frame, its size in 0.1 pt, in the face when one is given.
inline CLbTextParts *Text(const std::string &cp932, const CRectD &frame, int size, const std::string &face = {})
{
    const TextDefaults defaults;
    TEXTCONTENT content;
    content.rect = frame;
    content.layout = defaults.layout;
    content.fillGrad = defaults.gradation;
    content.shadowGrad = defaults.shadowGradation;
    content.style = defaults.style;
    content.style.SetSize(uint16_t(size));
    if (!face.empty()) {
        content.style.SetJpnFace(face);
        content.style.SetEngFace(face);
    }
    auto *text = new CLbTextParts();
    text->SetContent(nullptr, &content);
    text->ReplaceText(cp932);
    return text;
}

// n parts on a label of 864 x 423 centred on the origin: a 6 x 5 grid of
// small figures and lines; every fifth turned, every third see-through.
inline void FillPage(CLbPage &page, int n, int seed)
{
    static const COLORREF faces[] = {RGB(250, 210, 120), RGB(150, 200, 250), RGB(180, 230, 160), RGB(240, 170, 200),
                                     RGB(210, 210, 210)};
    static const int kinds[] = {CLbFigParts::RECTANGLE, CLbFigParts::ROUND_RECT, CLbFigParts::ELLIPSE};
    for (int i = 0; i < n; ++i) {
        const int col = i % 6, row = (i / 6) % 5;
        const double x = -400 + col * 135, y = -190 + row * 78;
        CLbParts *part = nullptr;
        if ((i + seed) % 4 == 3)
            part = Line(x, y, x + 110, y + 60);
        else
            part = Figure(kinds[(i + seed) % 3], x, y, x + 115, y + 62, faces[(i + seed) % 5]);
        if (i % 5 == 4)
            part->Rotate(25, nullptr);
        if (i % 3 == 2) {
            BLOCKEFFECT effect;
            effect.nTransparency = 40;
            part->SetBlockEffect(effect);
        }
        page.AddPart(part);
    }
}

// The document's paper becomes the sheet of 12 labels, one page a label,
// every page with n parts.
inline void MakeTwelveLabels(CVeskDoc &doc, int partsPerLabel)
{
    doc.ChangePaper(TwelveLabelSheet(), 1, 0, false);
    int seed = 0;
    for (auto &page : doc.FrontPages)
        FillPage(*page, partsPerLabel, seed++);
}

// A numbering part "No.0###" counting from 7 by 5, its face IPAGothic of
// the size (tenths of a point), its box fitted to the number at (-300, -60).
inline CLbNumberingParts *Numbering(uint16_t size)
{
    auto *part = new CLbNumberingParts;
    part->m_strFormat = "No.0###";
    part->m_strStart = "7";
    part->m_strStep = "5";
    part->m_font.SetFaceName("IPAGothic");
    part->m_font.set<uint16_t>(NUMFONTPARAM::Size, size);
    part->AddPoint({-300, -60});
    const IntSize s = part->PrepareInsert(nullptr);
    part->m_nBoxWidth = s.cx;
    part->m_nBoxHeight = s.cy;
    part->FitToContent(nullptr, nullptr);
    return part;
}

// A sheet of two CD labels (116 mm discs), one above the other.
inline FORMDATA CdSheet()
{
    FORMDATA fd;
    fd.productName = "CD";
    fd.layoutKind = 1;
    fd.width = 2100;
    fd.height = 2970;
    FORMDATA_FIXED disc;
    disc.labelWidth = 1160;
    disc.labelHeight = 1160;
    disc.shape = SHAPE_DISC;
    disc.columns = {470};
    disc.rows = {200, 1500};
    fd.front.fixed.push_back(disc);
    fd.back = fd.front;
    return fd;
}

} // namespace sample
