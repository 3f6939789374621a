#pragma once
// The printer the program prints on and its settings, as the print dialog,
// the printer setup and the print commands share them: the printer's name,
// its family and the family's driver extension, the settings of a standard
// printer, and the duplex value saved before a two-sided job switched the
// printer to duplex. A printer named by a path ending in ".pdf" is a PDF
// file: it has no driver and prints on the sheet's own paper.

#include "platform/print/DriverExt.h"
#include "sheets/MediaTable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FORMDATA;

class CPrinterState
{
public:
    CPrinterState();

    // The printer chosen (empty: the system's default printer, or the PDF
    // file on a machine without printers).
    QString printer;
    // The family of the printer (0 standard, 256 Epson, 512 BJ).
    int family = printing::FamilyStandard;
    printing::DriverExt epson{printing::FamilyEpson};
    printing::DriverExt bj{printing::FamilyBJ};
    // A standard printer's settings (also the settings of a family printer
    // whose extension is closed).
    printing::DriverExt standard{printing::FamilyStandard};
    // The duplex value saved before the print dialog switched duplex on
    // (-1: nothing saved).
    int savedDuplex = -1;
    // The media table's codes of the sheet printed, per family (set by the
    // print commands from the document's sheet).
    bool cdSheet = false;
    std::vector<int32_t> mediaCodesE, mediaCodesC;

    // The name printing uses: the chosen one, else the default printer,
    // else (no printer at all) the PDF file.
    QString PrinterName() const;
    static bool IsPdfFile(const QString &name);
    // Reads the printer's defaults (what the setup shows); false when there
    // is no such printer.
    bool LoadPrinterDefaults();
    // Finds the family of the printer now chosen: nothing changes when the
    // open extension already serves it; else Epson, then BJ (each with the
    // tray, media and paper of the sheet), else a standard printer.
    void Redetect();
    // Opens epson or bj for a queue whose driver options were read, with the
    // sheet's tray, media and paper size; the family found (standard when
    // neither takes the queue). The setup dialog passes its own objects.
    int DetectFamily(const QString &name, const printing::DriverOptions &options, printing::DriverExt &epsonExt,
                     printing::DriverExt &bjExt) const;
    // Matches the printer to a document before it prints: the sheet taken,
    // the family of the queue now chosen found, and the sheet's tray, media,
    // paper size and orientation set on the queue's settings, but only when
    // the queue or the sheet differs from the last match: what the user
    // chose in the printer setup since then holds for every later job of
    // the same sheet on the same queue.
    void SyncWithSheet(const FORMDATA &sheet, bool portrait);
    // The same with the sheet last taken (the printer setup opening).
    void SyncWithCurrentSheet();
    // The settings now held (the printer setup's, on OK) already carry the
    // sheet last taken on the queue now chosen, with the user's choices
    // over it.
    void MarkSynced();
    // The extension of the current family, or null for a standard printer.
    printing::DriverExt *Extension();
    const printing::DriverExt *Extension() const;
    // The settings a job gets.
    printing::DeviceMode CurrentMode() const;
    int CurrentDuplex() const { return CurrentMode().duplex; }
    // Switches the printer's duplex: by orientation, or to a given value.
    void SwitchDuplexOn(bool portrait);
    void SetDuplex(int duplex);
    // The printer can print both sides.
    bool DuplexCapable() const;
    // The maker and model of the printer's driver.
    QString DriverName() const;
    // The printer's paper as its driver reports it, in 0.1 mm in the
    // printer's orientation; false when it cannot tell.
    bool PhysicalPageSize(int &width, int &length) const;
    // The paper number (DEVMODE-style: 9 A4, ...) of the printer's paper, 0
    // for any other size.
    int PaperCode() const;

    // Takes the disc flag, the media codes (from the media table of
    // dataFolder, read the first time; its cache is kept in cacheFolder) and
    // the paper of a sheet.
    void SetSheet(const FORMDATA &sheet, bool portrait);
    QString dataFolder;
    QString cacheFolder;

    // The sheet's tray and media, and its paper unless it is a disc (whose
    // paper comes with the disc tray), on one queue's settings.
    void ApplySheet(printing::DriverExt &ext) const;

private:
    // What the sheet puts on a queue, to tell a change of sheet.
    struct SheetSettings {
        std::string name;
        bool cd = false;
        std::vector<int32_t> codesE, codesC;
        int paperCode = -1, orientation = 1, width = 0, length = 0;
        bool operator==(const SheetSettings &) const = default;
    };
    SheetSettings CurrentSheetSettings() const;
    // The queue and sheet of the last match (none yet: an empty queue).
    QString m_syncedQueue;
    SheetSettings m_syncedSheet;
    bool m_synced = false;
    std::string m_sheetName;

    // The paper of the sheet: its paper code, orientation and size (0.1 mm,
    // turned with the orientation); code -1 before a sheet was taken.
    int m_paperCode = -1, m_orientation = 1, m_paperWidth = 0, m_paperLength = 0;
    MediaTable m_media;
    bool m_mediaLoaded = false;
};
