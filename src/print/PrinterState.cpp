/*
 * Decides which of three driver settings speaks for the chosen printer and puts the sheet's tray,
 * media and paper on them. SetSheet records what the sheet needs; SyncWithCurrentSheet opens the
 * queue, finds its family and applies the record when queue or sheet differ from what MarkSynced
 * last noted. The methods that read or switch settings turn to the family's open extension first
 * and to the standard settings otherwise.
 */
#include "print/PrinterState.h"

#include "app/VeskPrintApp.h"
#include "sheets/FormData.h"
#include "sheets/MediaTable.h"

#include <QDir>

#include <cmath>
#include <cstdlib>

using namespace printing;

namespace {

std::vector<int32_t> CodesOf(const MediaTable &media, const std::string &mediaText)
{
    // The media number is the first three characters of the sheet's text.
    if (mediaText.empty())
        return {};
    // "012 abc" gives 12; text that does not start with a number gives 0.
    const int id = std::atoi(mediaText.substr(0, 3).c_str());
    const std::vector<int32_t> *codes = FindMediaEntry(media, id);
    return codes ? *codes : std::vector<int32_t>{};
}

} // namespace

CPrinterState::CPrinterState() = default;

bool CPrinterState::IsPdfFile(const QString &name)
{
    return printing::IsPdfFile(name);
}

QString CPrinterState::PrinterName() const
{
    return PrinterOrPdfFile(printer);
}

bool CPrinterState::LoadPrinterDefaults()
{
    const QString name = PrinterName();
    if (IsPdfFile(name))
        return true;
    if (name.isEmpty())
        return false;
    // Already open for this queue: opening it again would drop the user's choices.
    if (standard.IsOpen() && standard.DeviceName() == name)
        return true;
    if (standard.OpenFromSetup(name))
        return true;
    // A driverless queue: it still prints, with its own defaults.
    for (const PrinterInfo &p : ListPrinters())
        if (p.name == name) {
            // Just the model is known. DuplexCapable takes an empty paper list as the mark of a
            // driverless queue and asks for its capabilities instead.
            DriverOptions none;
            none.makeModel = p.makeModel;
            return standard.Open(name, none);
        }
    return false;
}

void CPrinterState::Redetect()
{
    const QString name = PrinterName();
    // An extension already open for this queue keeps its settings.
    if (DriverExt *ext = Extension(); ext && ext->IsOpen() && ext->DeviceName() == name)
        return;
    epson.Close();
    bj.Close();
    family = FamilyStandard;
    if (name.isEmpty() || IsPdfFile(name))
        return;
    DriverOptions options;
    if (ReadDriverOptions(name, options))
        family = DetectFamily(name, options, epson, bj);
}

int CPrinterState::DetectFamily(const QString &name, const DriverOptions &options, DriverExt &epsonExt,
                                DriverExt &bjExt) const
{
    // Epson is tried first and the first to open wins, so the caller must pass both closed.
    for (DriverExt *ext : {&epsonExt, &bjExt})
        if (ext->Open(name, options)) {
            ApplySheet(*ext);
            return ext->Family();
        }
    return FamilyStandard;
}

void CPrinterState::ApplySheet(DriverExt &ext) const
{
    const std::vector<int32_t> &codes = ext.Family() == FamilyEpson ? mediaCodesE : mediaCodesC;
    if (ext.Family() != FamilyStandard)
        ext.SetTrayAndMedia(cdSheet, codes.empty() ? nullptr : &codes);
    // Skipped for a disc, and while the code is still -1 because no sheet was taken.
    if (m_paperCode >= 0 && !cdSheet)
        ext.SetPaperSize(m_paperCode, m_orientation, m_paperWidth, m_paperLength);
}

void CPrinterState::SyncWithSheet(const FORMDATA &sheet, bool portrait)
{
    // The sheet must be recorded first: the sync compares that record with the last one.
    SetSheet(sheet, portrait);
    SyncWithCurrentSheet();
}

void CPrinterState::SyncWithCurrentSheet()
{
    const QString name = PrinterName();
    const SheetSettings current = CurrentSheetSettings();
    // The sheet's tray, media and paper go on the queue when the queue or
    // the sheet changed; else the settings stay as the user last left them
    // in the printer setup.
    const bool changed = !m_synced || m_syncedQueue != name || !(m_syncedSheet == current);
    // Has to be read before LoadPrinterDefaults, which may open the queue.
    const bool standardWasOpen = standard.IsOpen() && standard.DeviceName() == name;
    LoadPrinterDefaults();
    DriverExt *ext = Extension();
    // Three cases: an open extension of this queue gets the sheet if something changed; a change,
    // or a family whose extension is closed or serves another queue, leads to a new detection; an
    // unchanged standard printer is left alone.
    if (ext && ext->IsOpen() && ext->DeviceName() == name) {
        if (changed)
            ApplySheet(*ext);
    } else if (changed || family != FamilyStandard) {
        Redetect(); // an extension opened anew gets the sheet's settings
    }
    // Extension() is asked again because Redetect may have changed the family. Standard settings
    // opened just now need the sheet even if nothing changed.
    if (ext = Extension(); (!ext || !ext->IsOpen()) && standard.IsOpen() && (changed || !standardWasOpen))
        ApplySheet(standard);
    MarkSynced();
}

void CPrinterState::MarkSynced()
{
    m_synced = true;
    // The resolved name is kept, so a new system default counts as another queue when none was
    // chosen.
    m_syncedQueue = PrinterName();
    m_syncedSheet = CurrentSheetSettings();
}

CPrinterState::SheetSettings CPrinterState::CurrentSheetSettings() const
{
    // The order must follow the fields of SheetSettings; a field left out here would keep its
    // default and its changes would go unnoticed.
    return {m_sheetName, cdSheet, mediaCodesE, mediaCodesC, m_paperCode, m_orientation, m_paperWidth, m_paperLength};
}

DriverExt *CPrinterState::Extension()
{
    return family == FamilyEpson ? &epson : family == FamilyBJ ? &bj : nullptr;
}

const DriverExt *CPrinterState::Extension() const
{
    return family == FamilyEpson ? &epson : family == FamilyBJ ? &bj : nullptr;
}

DeviceMode CPrinterState::CurrentMode() const
{
    // SetDuplex follows the same order, so a value it sets is looked up where it was stored.
    if (const DriverExt *ext = Extension(); ext && ext->IsOpen())
        return *ext->GetDevModeCopy();
    if (auto mode = standard.GetDevModeCopy())
        return *mode;
    DeviceMode none;
    none.printer = PrinterName();
    return none;
}

void CPrinterState::SwitchDuplexOn(bool portrait)
{
    SetDuplex(portrait ? DuplexLongEdge : DuplexShortEdge);
}

void CPrinterState::SetDuplex(int duplex)
{
    if (DriverExt *ext = Extension(); ext && ext->IsOpen())
        ext->SetDuplex(duplex);
    else if (standard.IsOpen())
        standard.SetDuplex(duplex);
}

bool CPrinterState::DuplexCapable() const
{
    if (const DriverExt *ext = Extension(); ext && ext->IsOpen())
        return ext->DuplexSupported();
    // A queue with a driver tells by its Duplex option; a driverless queue
    // by its IPP attributes.
    if (standard.IsOpen() && !standard.Options().papers.empty())
        return standard.DuplexSupported();
    PrinterCaps caps;
    const QString name = PrinterName();
    return !IsPdfFile(name) && !name.isEmpty() && GetCapabilities(name, caps) && caps.duplex;
}

QString CPrinterState::DriverName() const
{
    if (const DriverExt *ext = Extension(); ext && ext->IsOpen())
        return ext->Options().makeModel;
    return standard.Options().makeModel;
}

bool CPrinterState::PhysicalPageSize(int &width, int &length) const
{
    const DeviceMode mode = CurrentMode();
    const DriverExt *ext = Extension();
    const DriverOptions &options = ext && ext->IsOpen() ? ext->Options() : standard.Options();
    width = mode.paperWidth;
    length = mode.paperLength;
    // The driver's size for the paper number takes precedence over the size in the mode.
    for (const DriverPaper &p : options.papers)
        if (p.id == mode.paper) {
            width = p.width;
            length = p.length;
        }
    if (width <= 0 || length <= 0) {
        width = length = 0;
        return false;
    }
    // Sizes are held upright: 2100 x 2970 with orientation 2 comes out as 2970 x 2100.
    if (mode.orientation == 2)
        std::swap(width, length);
    return true;
}

int CPrinterState::PaperCode() const
{
    int w = 0, l = 0;
    if (!PhysicalPageSize(w, l))
        return 0;
    return PaperCodeOfSize(w, l);
}

void CPrinterState::SetSheet(const FORMDATA &sheet, bool portrait)
{
    // Loaded once. The flag is set before loading, so a failed load is not repeated, while an
    // empty folder leaves it for a later sheet.
    if (!m_mediaLoaded && !dataFolder.isEmpty()) {
        m_mediaLoaded = true;
        LoadMediaTable(QDir::cleanPath(dataFolder).toStdString(), m_media, cacheFolder.toLocal8Bit().toStdString());
    }
    // The line break keeps the parts apart: "AB" with "C" differs from "A" with "BC".
    m_sheetName = sheet.groupName + '\n' + sheet.productName;
    cdSheet = sheet.sheetUse == sheetnames::kCdSheetUse;
    mediaCodesE = CodesOf(m_media, sheet.FormatMediaTypeE());
    mediaCodesC = CodesOf(m_media, sheet.FormatMediaTypeC());
    m_paperCode = CVeskPrintApp::PaperIdOfSheetType(sheet.paperKind);
    m_orientation = portrait ? 1 : 2;
    // The size is stored upright: a landscape sheet 2970 wide and 2100 high becomes width 2100,
    // length 2970.
    m_paperWidth = int(std::lround(portrait ? sheet.width : sheet.height));
    m_paperLength = int(std::lround(portrait ? sheet.height : sheet.width));
}
