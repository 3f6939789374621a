#pragma once
// Scanners through SANE: the library opened once per process while someone
// needs it, the devices it finds, one device's options (resolution, mode,
// scan area and whatever else the device offers) and the reading of one
// picture. The picture comes back as a packed DIB the way scanner drivers
// hand theirs over: 1 bit with a two-entry table for line art, 8 bits with a
// grey table, or 24 bits.
//
// A device is outside the program: every parameter it reports is checked
// before it sizes anything, and a picture is never larger than
// kMaxPicturePixels.

#include "platform/MemBlock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <mutex>
#include <vector>

namespace scanner {

// Results: SANE's status numbers (0 good, 2 cancelled, 9 I/O error, 10 no
// memory, ...), and our own below.
constexpr int SCAN_GOOD = 0;
constexpr int SCAN_UNSUPPORTED = 1;
constexpr int SCAN_CANCELLED = 2;
constexpr int SCAN_INVALID = 4;
constexpr int SCAN_IO_ERROR = 9;
constexpr int SCAN_NO_MEMORY = 10;
constexpr int SCAN_NOT_OPEN = 100;     // the library or the device is not open
constexpr int SCAN_BAD_PICTURE = 101;  // the device described a picture we refuse

// SANE is not made for several threads at once. Whoever asks it something
// off the user-interface thread, or holds a conversation with a device,
// holds this lock meanwhile; the same thread may take it again. Opening and
// closing the library and listing the devices take it themselves.
std::unique_lock<std::recursive_mutex> LockLibrary();

// Holds the library open while it lives (nested holders share it).
class Library
{
public:
    Library();
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

struct Device {
    QString name; // what Open takes
    QString vendor;
    QString model;
    QString type;
};

// The devices found (empty when the library cannot open or finds none).
std::vector<Device> ListDevices();

enum class OptionType { Bool, Int, Fixed, String, Button, Group };
enum class Constraint { None, Range, List, Strings };

struct Option {
    int index = 0;
    QByteArray name; // "resolution", "mode", "tl-x", ...
    QString title;
    QString description;
    OptionType type = OptionType::Int;
    int unit = 0; // SANE's unit: 0 none, 1 pixel, 2 bit, 3 mm, 4 dpi, 5 percent, 6 microseconds
    bool active = true;
    bool settable = true;
    bool advanced = false;
    bool single = true; // one value (not an array)
    Constraint constraint = Constraint::None;
    double min = 0, max = 0, quant = 0; // Range
    std::vector<double> values;         // List
    QStringList strings;                // Strings
    QVariant value;                     // bool, double or QString
};

class ScanDevice
{
public:
    ScanDevice() = default;
    ~ScanDevice();
    ScanDevice(const ScanDevice &) = delete;
    ScanDevice &operator=(const ScanDevice &) = delete;

    int Open(const QString &name);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    const QString &Name() const { return m_name; }

    // The options as they stand now (values read from the device).
    std::vector<Option> Options() const;
    // Sets the named option (numbers as double, flags as bool, texts as
    // QString); the device may round the value. reload is set when other
    // options changed with it.
    int SetOption(const QByteArray &name, const QVariant &value, bool *reload = nullptr);
    QVariant GetOption(const QByteArray &name) const;
    bool HasOption(const QByteArray &name) const;

    // The usual settings, where the device offers them: dots per inch, the
    // mode by its kind (colour, grey or line art, matched against the
    // device's own names) and the area in millimetres from the top left.
    enum class Mode { Color, Gray, Lineart };
    int SetResolution(double dpi);
    int SetMode(Mode mode);
    int SetArea(double left, double top, double right, double bottom);

    // Reads one picture into a packed DIB. progress(bytesRead, bytesExpected)
    // is called after every block the device sends (bytesExpected 0 when
    // the device does not know its height); returning false cancels the
    // scan, which then answers SCAN_CANCELLED with no picture.
    int Scan(MemBlock &dib, const std::function<bool(qint64, qint64)> &progress = {});

private:
    int findOption(const QByteArray &name) const;
    void *m_handle = nullptr;
    QString m_name;
    Library m_library;
};

} // namespace scanner
