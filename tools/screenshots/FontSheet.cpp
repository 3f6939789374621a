// The text settings sheet: each page, the face list open on the Japanese
// faces, the outline page with rings, and a date part's sheet.
#include "Screenshots.h"

#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/PaletteColors.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "props_parts/PartPageSheets.h"
#include "props_text/FontSheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

// Opens the text settings sheet on a made-up style and saves a picture of it in one state after
// another. SampleRecords supplies the style: both faces alike, two outline rings, and two default
// gradients. ShootFontSheet then drives one sheet through its shots, each starting from the page,
// ring and mode the last one left, so the order of steps matters. A second sheet, given a date
// record, starts from the same sample. Both get their records before OnInitDialog. The registrar
// at the end ties the function to its name when the static objects are built.
TextAttrRecords SampleRecords()
{
    TextAttrRecords r{DefaultTextStyle(), DefaultTextLayout(), DefaultTextGrad(), DefaultTextGrad()};
    r.style.SetJpnFace(codepage::fromUtf8("IPAゴシック").value_or(""));
    r.style.SetEngFace(codepage::fromUtf8("IPAゴシック").value_or(""));
    r.style.SetSize(120);
    r.style.set<uint16_t>(ts::Outline, 2);
    r.style.set<uint16_t>(ts::OtlLineNum, 2);
    r.style.set<uint16_t>(ts::ringWidth(0), 80);
    r.style.set<uint32_t>(ts::ringColor(0), 0xFFFFFF);
    r.style.set<uint16_t>(ts::ringWidth(1), 120);
    r.style.set<uint32_t>(ts::ringColor(1), 0x7A3A00);
    r.style.set<uint32_t>(ts::FaceColor, 0x0000C0);
    r.layout.SetColumnSpacing(10);
    r.layout.SetLineSpacing(10);
    return r;
}

void ShootFontSheet(screenshots::Shooter &shoot)
{
    MessagesToErrorOutput quiet;
    PaletteColors palette;
    CFontSheet sheet(42055, 2, &palette);
    sheet.m_records = SampleRecords();
    sheet.m_defaults = sheet.m_records;
    // An empty callback, so the sheet has something to call and no defaults are kept.
    sheet.m_storeDefaults = [](const TextAttrRecords &) {};
    sheet.SetApplyButtonVisible(true);
    sheet.m_stylePage.m_bCutDisabled = 1;
    sheet.OnInitDialog();
    shoot.Save(QStringLiteral("font-sheet-style"), &sheet);

    // The Japanese face list open over the sheet.
    CFontComboBox *faces = sheet.m_stylePage.JapaneseFaces();
    faces->showPopup();
    QApplication::processEvents();
    QImage shot = sheet.grab().toImage();
    {
        // The popup is a window of its own, so grabbing the sheet leaves it out. Its position is
        // in screen coordinates: with the sheet's corner at (100, 100), a popup at (140, 300) is
        // drawn at (40, 200).
        QWidget *popup = faces->view()->window();
        QPainter p(&shot);
        p.drawPixmap(sheet.mapFromGlobal(popup->pos()), popup->grab());
    }
    faces->hidePopup();
    shoot.SaveImage(QStringLiteral("font-sheet-face-list"), shot);

    sheet.SetActivePage(1);
    sheet.m_outlinePage.SelectRing(1);
    shoot.Save(QStringLiteral("font-sheet-outline"), &sheet);
    sheet.m_outlinePage.ChooseMode(1);
    shoot.Save(QStringLiteral("font-sheet-outline-single"), &sheet);
    sheet.OnActualSize();
    shoot.Save(QStringLiteral("font-sheet-actual-size"), &sheet);
    sheet.hide();

    DATEPARAM date;
    // Years are counted from 1900, so 126 is stored here.
    date.Set(DATEPARAM::Year, 2026 - 1900);
    date.Set(DATEPARAM::Month, 12);
    date.Set(DATEPARAM::Day, 15);
    date.Set(DATEPARAM::Format, 2);
    CFontSheet dateSheet(42214, 1, &palette, nullptr, DatePageMakerOfParts(), &date);
    dateSheet.m_records = SampleRecords();
    dateSheet.m_stylePage.m_bCutDisabled = 1;
    dateSheet.OnInitDialog();
    // Page 1 exists for certain only when there are several pages; with one or two the sheet stays
    // on page 0.
    dateSheet.SetActivePage(dateSheet.GetPageCount() > 2 ? 1 : 0);
    shoot.Save(QStringLiteral("font-sheet-date"), &dateSheet);
}

const screenshots::Registrar reg{"fontsheet", &ShootFontSheet};

} // namespace
