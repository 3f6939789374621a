#pragma once
// The printer settings a queue's driver publishes, and the two printer
// families whose drivers carry paper trays, disc trays, media types and
// quality settings that a plain paper size does not reach.
//
// Everything comes from the queue's PPD through libcups (InputSlot,
// MediaType, StpQuality, Duplex, StpFullBleed, StpInkType, PageSize). An
// object reads the PPD once when it opens and keeps plain copies of what it
// needs: it holds no handle, file or buffer that another object could free,
// so the application's objects and the printer setup's own can be opened,
// copied and closed in any order.

#include "platform/print/Printers.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace printing {

// Printer family codes.
enum Family { FamilyStandard = 0, FamilyEpson = 256, FamilyBJ = 512 };

// The family a queue's maker and driver name (make-and-model and the PPD's
// manufacturer) belong to; FamilyStandard for any other printer.
int FamilyOfDriver(const QString &makeModel, const QString &manufacturer);

// One entry of a capability list: the driver's keyword and the text shown.
struct Choice {
    QString id;
    QString name;
};

// One paper size of the driver, in 0.1 mm.
struct DriverPaper {
    QString id;   // PPD keyword ("A4", "CD5Inch", ...)
    QString name; // the driver's text
    int width = 0, length = 0;
};

// The settings of one printer as a job takes them (what a device mode holds
// elsewhere): paper, orientation, duplex and the driver's own options.
struct DeviceMode {
    QString printer;
    QString paper;                  // PageSize keyword, or "Custom.WxLmm"
    int paperWidth = 0, paperLength = 0; // 0.1 mm
    int orientation = 1;            // 1 portrait, 2 landscape
    int duplex = DuplexNone;
    std::map<QString, QString> options; // PPD keyword -> choice
    QString Option(const QString &key) const
    {
        const auto it = options.find(key);
        return it == options.end() ? QString() : it->second;
    }
};

// The job options of a device mode: paper source, media type, duplex and the
// driver's other chosen options.
JobOptions JobOptionsOf(const DeviceMode &mode);

// What a queue's PPD offers, as plain data.
struct DriverOptions {
    QString makeModel, manufacturer;
    std::vector<DriverPaper> papers;
    std::map<QString, std::vector<Choice>> choices; // per PPD option
    std::map<QString, QString> defaults;            // per PPD option
    bool customSize = false;
    int minWidth = 0, maxWidth = 0, minLength = 0, maxLength = 0; // 0.1 mm
    const std::vector<Choice> &Of(const QString &key) const;
    bool Has(const QString &key, const QString &value) const;
};

// Reads the PPD of a queue of the current scheduler; false when the queue
// has none (a driverless queue) or does not exist.
bool ReadDriverOptions(const QString &printer, DriverOptions &out);
// Reads a PPD file (tests, and the queue reader above).
bool ReadPpdFile(const QString &path, DriverOptions &out);

// The paper a job's media names on a queue: its size and unprintable
// margins (0.1 mm, upright as the driver lists it). The media is the queue's
// own page-size keyword ("CD5Inch", "Custom.120x120mm") or a PWG name
// ("iso_a4_210x297mm", "custom_120.0x120.0mm"). False when neither the
// queue's PPD, the scheduler nor the name itself tells its size.
bool FindJobPaper(const QString &printer, const QString &media, PaperInfo &out);

// Paper codes of SetPaperSize: DEVMODE paper numbers below 256, 256 a user
// size, 259 a postcard sheet, 260 a return-postcard sheet.
enum PaperCode { PaperUser = 256, PaperPostcard = 259, PaperReturnPostcard = 260 };

// The paper number (below 256: 9 A4, 43 postcard, ...) of a paper size in
// 0.1 mm either way round, within a millimetre; 0 for any other size.
int PaperCodeOfSize(int width, int length);

// The driver extension of one family (or of a standard printer, family 0,
// which opens any queue: the setup dialog edits it the same way).
class DriverExt
{
public:
    explicit DriverExt(int family) : m_family(family) {}

    int Family() const { return m_family; }
    bool IsOpen() const { return m_open; }
    const QString &DeviceName() const { return m_mode.printer; }

    // Opens the extension for a queue (empty: the default printer), with the
    // given settings or the driver's defaults. False, and closed, when the
    // queue is not of this object's family or publishes no driver options.
    bool OpenFromSetup(const QString &printer, const DeviceMode *given = nullptr);
    // Opens for the queue the driver options were read from (tests and the
    // family detection, which has read them already).
    bool Open(const QString &printer, const DriverOptions &options, const DeviceMode *given = nullptr);
    // Reopens this object for the other's printer with a copy of its
    // settings; without one (or a closed one), for the default printer.
    bool CopyFrom(const DriverExt *other);
    void Close();

    // A copy of the held settings; none when closed.
    std::optional<DeviceMode> GetDevModeCopy() const;
    const DriverOptions &Options() const { return m_options; }

    // Chooses the disc tray, the disc paper and the disc media for a disc
    // sheet; else the media type of the sheet: the first of the family's
    // media codes (from the media table) that the driver offers.
    bool SetTrayAndMedia(bool cdSheet, const std::vector<int32_t> *mediaCodes);
    // Chooses the driver paper of a paper code or a user size clamped to the
    // driver's range, and the orientation (1 portrait, 2 landscape).
    bool SetPaperSize(int code, int orientation, int width, int length);
    // Duplex by orientation (long edge for portrait, short edge for
    // landscape) or a given mode; only when the driver offers duplex.
    bool EnableDuplex();
    bool SetDuplex(int duplex);
    bool DuplexSupported() const;

    // The lists the setup dialog shows.
    std::vector<Choice> Papers() const;
    const std::vector<Choice> &Sources() const { return m_options.Of(QStringLiteral("InputSlot")); }
    const std::vector<Choice> &MediaTypes() const { return m_options.Of(QStringLiteral("MediaType")); }
    const std::vector<Choice> &Cartridges() const { return m_options.Of(QStringLiteral("StpInkType")); }
    // The program's quality names the driver can give ("きれい", "標準",
    // "はやい" or, for the Epson family, the modes "きれい", "速い").
    QStringList QualityNames() const;
    bool BorderlessSupported() const;

    // Current values as names of the lists above (empty when unknown).
    QString CurrentPaper() const;
    QString CurrentSource() const { return NameOf(QStringLiteral("InputSlot")); }
    QString CurrentMediaType() const { return NameOf(QStringLiteral("MediaType")); }
    QString CurrentCartridge() const { return NameOf(QStringLiteral("StpInkType")); }
    QString CurrentQuality() const;
    bool Borderless() const { return m_mode.Option(QStringLiteral("StpFullBleed")) == QLatin1String("True"); }
    int Orientation() const { return m_mode.orientation; }

    // Setters by the names shown; a name the driver does not offer leaves
    // the setting as it is (false).
    bool SetPaperByName(const QString &name);
    bool SetSourceByName(const QString &name) { return SetByName(QStringLiteral("InputSlot"), name); }
    bool SetMediaTypeByName(const QString &name) { return SetByName(QStringLiteral("MediaType"), name); }
    bool SetCartridgeByName(const QString &name) { return SetByName(QStringLiteral("StpInkType"), name); }
    bool SetQualityByName(const QString &name);
    bool SetBorderless(bool on);
    void SetOrientation(int orientation) { m_mode.orientation = orientation == 2 ? 2 : 1; }

    // The family's media codes (the numbers the media table gives) and the
    // driver media keywords they stand for, for the tests and the data file.
    static QString MediaKeywordOfCode(int family, int32_t code);

private:
    QString NameOf(const QString &key) const;
    bool SetByName(const QString &key, const QString &name);
    bool SetOption(const QString &key, const QString &value);
    const DriverPaper *FindPaperBySize(int width, int length) const;

    int m_family;
    bool m_open = false;
    DriverOptions m_options;
    DeviceMode m_mode;
};

} // namespace printing
