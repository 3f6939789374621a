/*
 * Drives scanners through SANE: lists devices, reads and sets the options of an open one, and
 * scans a page into a bottom-up DIB in memory. Library objects share one initialised SANE through
 * a user count, so the first starts it and the last shuts it down. A ScanDevice must be opened
 * before its options or a scan are of use; options are then found by name and converted by the
 * type their descriptor gives. Scan starts the device, checks the announced format, collects the
 * raw rows, ends the scan and only then builds the DIB.
 */
#include "platform/scanner/Scanner.h"
#include "platform/ui/TerminationRequests.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>

namespace scanner {

namespace {

// Number of Library objects that are open; read and changed only under LibraryMutex.
int g_libraryUsers = 0;

// Recursive because ListDevices holds the lock while the Library it creates takes it again on the
// same thread.
std::recursive_mutex &LibraryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

SANE_Handle H(void *p)
{
    return static_cast<SANE_Handle>(p);
}

QString SaneText(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The longest side of a scanned picture we take, and the most bytes of one
// line a device may announce.
constexpr int kMaxSide = 1 << 16;
// Six bytes a pixel is RGB at 16 bits a sample: 65536 * 6 = 393216 bytes.
constexpr qint64 kMaxLineBytes = qint64(kMaxSide) * 6;

// Fills the 40-byte BITMAPINFOHEADER. The height is stored positive, which means the bottom row
// comes first, so Scan has to write its rows in reverse.
void PutHeader(uint8_t *p, int width, int height, int bitCount, uint32_t colours, uint32_t imageBytes)
{
    PutLE32(p, 40);
    PutLE32(p + 4, uint32_t(width));
    PutLE32(p + 8, uint32_t(height));
    PutLE16(p + 12, 1);
    PutLE16(p + 14, uint16_t(bitCount));
    PutLE32(p + 16, 0);
    PutLE32(p + 20, imageBytes);
    PutLE32(p + 24, 0);
    PutLE32(p + 28, 0);
    PutLE32(p + 32, colours);
    PutLE32(p + 36, 0);
}

// Ends a scan: after sane_cancel the backend wants to be read until it
// reports the cancellation, so that its reader lets go of its buffers.
void CancelScan(SANE_Handle h)
{
    sane_cancel(h);
    std::vector<SANE_Byte> sink(32 * 1024);
    // What is read here is thrown away. The count bounds the loop should a backend go on answering
    // GOOD after the cancel.
    for (int i = 0; i < 100000; ++i) {
        SANE_Int got = 0;
        if (sane_read(h, sink.data(), SANE_Int(sink.size()), &got) != SANE_STATUS_GOOD)
            break;
    }
}

// A backend may take the process's signal handling over (the test
// backend's reader thread sets SIGTERM to its default): whatever the
// library was asked, the program's handling is back when the call returns.
struct SignalsPutBack {
    SignalsPutBack() = default;
    SignalsPutBack(const SignalsPutBack &) = delete;
    SignalsPutBack &operator=(const SignalsPutBack &) = delete;
    // Runs on every way out of the scope. Where a lock is declared before this object, the
    // handlers are restored while the lock is still held.
    ~SignalsPutBack() { ui::TerminationRequests::Restore(); }
};

} // namespace

// The caller has to keep the returned object: the library is locked only as long as it lives.
std::unique_lock<std::recursive_mutex> LockLibrary()
{
    return std::unique_lock<std::recursive_mutex>(LibraryMutex());
}

// When sane_init fails, the count stays as it was and m_open is not set, so the destructor knows
// it has nothing to give back.
Library::Library()
{
    const auto lock = LockLibrary();
    const SignalsPutBack back;
    if (g_libraryUsers == 0) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return;
    }
    ++g_libraryUsers;
    m_open = true;
}

// Only an object that was counted lowers the count; the one that brings it to 0 calls sane_exit.
Library::~Library()
{
    if (!m_open)
        return;
    const auto lock = LockLibrary();
    const SignalsPutBack back;
    if (--g_libraryUsers == 0)
        sane_exit();
}

std::vector<Device> ListDevices()
{
    std::vector<Device> out;
    const auto lock = LockLibrary();
    Library library;
    if (!library.IsOpen())
        return out;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    // The list belongs to SANE and ends with a null entry. Its texts are copied here because they
    // may not outlive the library object above.
    for (int i = 0; list[i] && i < 1000; ++i)
        out.push_back({SaneText(list[i]->name), SaneText(list[i]->vendor), SaneText(list[i]->model), SaneText(list[i]->type)});
    return out;
}

ScanDevice::~ScanDevice()
{
    Close();
}

// Closes the earlier device first, so one object holds at most one handle. A refusal by SANE is
// returned as its own status, and the object then stays closed.
int ScanDevice::Open(const QString &name)
{
    Close();
    if (!m_library.IsOpen())
        return SCAN_NOT_OPEN;
    SANE_Handle handle = nullptr;
    const SignalsPutBack back;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        return status;
    m_handle = handle;
    m_name = name;
    return SCAN_GOOD;
}

// Can be called with nothing open; clearing the handle keeps a second call from closing it twice.
void ScanDevice::Close()
{
    const SignalsPutBack back;
    if (m_handle)
        sane_close(H(m_handle));
    m_handle = nullptr;
    m_name.clear();
}

std::vector<Option> ScanDevice::Options() const
{
    std::vector<Option> out;
    if (!m_handle)
        return out;
    // Option 0 holds the number of options, itself included, so the real ones run from 1 to count
    // - 1.
    SANE_Int count = 0;
    if (sane_control_option(H(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return out;
    // Bounds the loop whatever number the backend reports.
    count = std::clamp<SANE_Int>(count, 0, 1000);
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
        if (!d)
            continue;
        Option o;
        o.index = i;
        o.name = QByteArray(d->name ? d->name : "");
        o.title = SaneText(d->title);
        o.description = SaneText(d->desc);
        switch (d->type) {
        case SANE_TYPE_BOOL: o.type = OptionType::Bool; break;
        case SANE_TYPE_INT: o.type = OptionType::Int; break;
        case SANE_TYPE_FIXED: o.type = OptionType::Fixed; break;
        case SANE_TYPE_STRING: o.type = OptionType::String; break;
        case SANE_TYPE_BUTTON: o.type = OptionType::Button; break;
        // Group headings land here, as does a type not known above; neither gets a value.
        default: o.type = OptionType::Group; break;
        }
        o.unit = d->unit;
        o.active = SANE_OPTION_IS_ACTIVE(d->cap);
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        o.advanced = (d->cap & SANE_CAP_ADVANCED) != 0;
        const bool number = o.type == OptionType::Int || o.type == OptionType::Fixed;
        // The size is in bytes, so a number option larger than one word is an array, such as a
        // gamma table, and its value is not read below.
        o.single = !number || d->size == SANE_Int(sizeof(SANE_Word));
        // Fixed values are 16.16 numbers: a word of 65536 becomes 1.0.
        const auto num = [&](SANE_Word w) { return o.type == OptionType::Fixed ? SANE_UNFIX(w) : double(w); };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range && number) {
            o.constraint = Constraint::Range;
            o.min = num(d->constraint.range->min);
            o.max = num(d->constraint.range->max);
            o.quant = num(d->constraint.range->quant);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list && number) {
            o.constraint = Constraint::List;
            // The first word of the list is the count of the values that follow it, hence the loop
            // from 1 to n.
            const SANE_Int n = std::clamp<SANE_Int>(d->constraint.word_list[0], 0, 1000);
            for (SANE_Int k = 1; k <= n; ++k)
                o.values.push_back(num(d->constraint.word_list[k]));
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list &&
                   o.type == OptionType::String) {
            o.constraint = Constraint::Strings;
            for (int k = 0; d->constraint.string_list[k] && k < 1000; ++k)
                o.strings << SaneText(d->constraint.string_list[k]);
        }
        // Inactive options have no valid value at present, and buttons and groups have none at
        // all. The lookup goes by name, so an option without a name is left without a value.
        if (o.active && o.single && o.type != OptionType::Button && o.type != OptionType::Group)
            o.value = GetOption(o.name);
        out.push_back(std::move(o));
    }
    return out;
}

// Searches the device's descriptors on each call and keeps no index between calls. Gives -1 for an
// empty name, a closed device or no match; the first match wins.
int ScanDevice::findOption(const QByteArray &name) const
{
    if (!m_handle || name.isEmpty())
        return -1;
    SANE_Int count = 0;
    if (sane_control_option(H(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    count = std::clamp<SANE_Int>(count, 0, 1000);
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
        if (d && d->name && name == d->name)
            return i;
    }
    return -1;
}

// An option that exists but is inactive or read-only counts as missing, so callers can use this to
// ask whether a set is worth trying.
bool ScanDevice::HasOption(const QByteArray &name) const
{
    const int i = findOption(name);
    if (i < 0)
        return false;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

// Gives an empty QVariant when the option is missing, inactive, of an unusable size or refused by
// the device. Int and Fixed both come back as double; of an array only the first word is returned.
QVariant ScanDevice::GetOption(const QByteArray &name) const
{
    const int i = findOption(name);
    if (i < 0)
        return {};
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0 || d->size > 4096)
        return {};
    // The spare zero byte ends a string even when the device fills all d->size bytes.
    QByteArray buffer(d->size + 1, '\0');
    if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    SANE_Word w = 0;
    // Copied rather than cast, and never more than the option's own size. For a string the word is
    // meaningless and goes unused.
    std::memcpy(&w, buffer.constData(), std::min<size_t>(sizeof w, size_t(d->size)));
    switch (d->type) {
    case SANE_TYPE_BOOL: return bool(w);
    case SANE_TYPE_INT: return double(w);
    case SANE_TYPE_FIXED: return SANE_UNFIX(w);
    case SANE_TYPE_STRING: return QString::fromUtf8(buffer.constData());
    default: return {};
    }
}

// Converts the value to the type the descriptor names, so callers need not know whether a device
// takes integers or fixed numbers. With reload set to true on return, options or scan parameters
// may have changed and what was read before is stale.
int ScanDevice::SetOption(const QByteArray &name, const QVariant &value, bool *reload)
{
    if (reload)
        *reload = false;
    const int i = findOption(name);
    if (i < 0)
        return SCAN_UNSUPPORTED;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(H(m_handle), i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap) || d->size <= 0 || d->size > 4096)
        return SCAN_INVALID;
    QByteArray buffer(d->size + 1, '\0');
    SANE_Word w = 0;
    switch (d->type) {
    case SANE_TYPE_BOOL: w = value.toBool() ? SANE_TRUE : SANE_FALSE; break;
    // The limits keep the conversion inside a 32-bit word; a fraction is dropped, so 2.9 is sent
    // as 2.
    case SANE_TYPE_INT: w = SANE_Word(std::clamp(value.toDouble(), -2.0e9, 2.0e9)); break;
    // A 16.16 word ends just below 32768; 32000 * 65536 = 2097152000 still fits.
    case SANE_TYPE_FIXED: w = SANE_FIX(std::clamp(value.toDouble(), -32000.0, 32000.0)); break;
    case SANE_TYPE_STRING: {
        // The option's size counts the terminator, so one byte is left free for it and longer text
        // is cut.
        const QByteArray s = value.toString().toUtf8().left(d->size - 1);
        std::memcpy(buffer.data(), s.constData(), size_t(s.size()));
        break;
    }
    default: return SCAN_INVALID;
    }
    if (d->type != SANE_TYPE_STRING)
        std::memcpy(buffer.data(), &w, std::min<size_t>(sizeof w, size_t(d->size)));
    SANE_Int info = 0;
    const SANE_Status status = sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    if (reload)
        *reload = (info & (SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS)) != 0;
    return status;
}

// A resolution of 300 goes out as the word 300 on an Int option and as 19660800 (300 * 65536) on a
// Fixed one.
int ScanDevice::SetResolution(double dpi)
{
    return SetOption(SANE_NAME_SCAN_RESOLUTION, dpi);
}

// Picks one of the device's own mode names, first by whole name, then by its beginning, and sends
// it in the device's spelling. Line art can fall back to grey at one bit.
int ScanDevice::SetMode(Mode mode)
{
    const int i = findOption(SANE_NAME_SCAN_MODE);
    if (i < 0)
        return SCAN_UNSUPPORTED;
    for (const Option &o : Options()) {
        if (o.index != i)
            continue;
        // Devices name their modes freely; the usual names first.
        const QStringList wanted = mode == Mode::Color  ? QStringList{"Color", "Colour", "RGB", "24bit Color"}
                                   : mode == Mode::Gray ? QStringList{"Gray", "Grey", "Grayscale", "8bit Gray"}
                                                        : QStringList{"Lineart", "Binary", "Black & White", "Halftone"};
        // The outer loop runs over our names, so their order decides, not the order in which the
        // device lists its modes.
        for (const QString &w : wanted)
            for (const QString &s : o.strings)
                if (s.compare(w, Qt::CaseInsensitive) == 0)
                    return SetOption(SANE_NAME_SCAN_MODE, s);
        // Short stems catch variants: "gr" finds both Gray and Grey with anything after them,
        // "colo" both Color and Colour.
        const QString stem = mode == Mode::Color ? "colo" : mode == Mode::Gray ? "gr" : "line";
        for (const QString &s : o.strings)
            if (s.startsWith(stem, Qt::CaseInsensitive))
                return SetOption(SANE_NAME_SCAN_MODE, s);
    }
    // The call below asks for Gray, which cannot reach this branch again, so the recursion is one
    // level deep.
    if (mode == Mode::Lineart && HasOption(SANE_NAME_BIT_DEPTH)) {
        // Devices without a line-art mode may scan grey at one bit.
        if (const int rc = SetMode(Mode::Gray); rc != SCAN_GOOD)
            return rc;
        return SetOption(SANE_NAME_BIT_DEPTH, 1.0);
    }
    return SCAN_UNSUPPORTED;
}

// Sides the device does not offer are skipped. A refusal does not stop the remaining sides from
// being set; the last one is returned.
int ScanDevice::SetArea(double left, double top, double right, double bottom)
{
    // The far corner first and again last, so that the near one is never
    // refused for lying beyond it.
    int rc = SCAN_GOOD;
    for (const auto &[name, v] : {std::pair{SANE_NAME_SCAN_BR_X, right}, std::pair{SANE_NAME_SCAN_BR_Y, bottom},
                                  std::pair{SANE_NAME_SCAN_TL_X, left}, std::pair{SANE_NAME_SCAN_TL_Y, top},
                                  std::pair{SANE_NAME_SCAN_BR_X, right}, std::pair{SANE_NAME_SCAN_BR_Y, bottom}}) {
        if (!HasOption(name))
            continue;
        if (const int r = SetOption(name, v); r != SCAN_GOOD)
            rc = r;
    }
    return rc;
}

// The block is emptied at the start and allocated only after all rows are in, so a failed or
// cancelled scan leaves it empty. Once sane_start has been called, each way out passes through
// CancelScan, which leaves the device ready for another scan.
int ScanDevice::Scan(MemBlock &dib, const std::function<bool(qint64, qint64)> &progress)
{
    dib.reset();
    if (!m_handle)
        return SCAN_NOT_OPEN;
    SANE_Handle h = H(m_handle);
    const SignalsPutBack back;
    SANE_Status status = sane_start(h);
    if (status != SANE_STATUS_GOOD) {
        CancelScan(h);
        return status;
    }
    SANE_Parameters p{};
    // Asked after sane_start, since before it the parameters are only an estimate.
    status = sane_get_parameters(h, &p);
    if (status != SANE_STATUS_GOOD) {
        CancelScan(h);
        return status;
    }
    // What we take: one frame of grey (1, 8 or 16 bits) or RGB (8 or 16).
    const bool gray = p.format == SANE_FRAME_GRAY;
    const bool rgb = p.format == SANE_FRAME_RGB;
    const int channels = rgb ? 3 : 1;
    const bool depthOk = p.depth == 8 || p.depth == 16 || (gray && p.depth == 1);
    // The least a line can take, rounded up to bytes: 1001 pixels at one bit need (1001 + 7) / 8 =
    // 126. Devices may announce more as padding, but less would make the conversion read past a
    // row.
    const qint64 needBytes = (qint64(p.pixels_per_line) * channels * p.depth + 7) / 8;
    // A frame that is not the last means the colours come in separate passes, which are not taken.
    // A line count of -1, for a height not known beforehand, passes.
    if (!(gray || rgb) || !p.last_frame || !depthOk || p.pixels_per_line <= 0 || p.pixels_per_line > kMaxSide ||
        p.lines > kMaxSide || p.bytes_per_line < needBytes || p.bytes_per_line > kMaxLineBytes) {
        CancelScan(h);
        return SCAN_BAD_PICTURE;
    }
    const int width = p.pixels_per_line;
    const qint64 lineBytes = p.bytes_per_line;
    // Both the side limit and the pixel limit hold, so a wide picture is allowed fewer lines.
    const qint64 maxLines = std::min<qint64>(kMaxSide, kMaxPicturePixels / width);
    if (p.lines > maxLines) {
        CancelScan(h);
        return SCAN_BAD_PICTURE;
    }
    // Stays 0 when the device does not know its height; progress then receives 0 as the total, and
    // the limit below comes from maxLines.
    const qint64 expected = p.lines > 0 ? qint64(p.lines) * lineBytes : 0;
    const qint64 limit = expected > 0 ? expected : maxLines * lineBytes;

    // The rows as the device sends them, top line first.
    QByteArray raw;
    try {
        // With the height unknown, room for 64 lines is a start and the array grows as data
        // arrives.
        raw.reserve(expected > 0 ? expected : lineBytes * 64);
    } catch (const std::bad_alloc &) {
        CancelScan(h);
        return SCAN_NO_MEMORY;
    }
    std::vector<SANE_Byte> chunk(size_t(std::max<qint64>(lineBytes, 32 * 1024)));
    // Counts the reads from the one that fills the limit on; the 65th ends the loop. Up to then
    // the device has the chance to report its own end.
    int overrun = 0;
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &got);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            CancelScan(h);
            return status;
        }
        // A count outside the buffer must not reach append, which would read beyond the chunk.
        got = std::clamp<SANE_Int>(got, 0, SANE_Int(chunk.size()));
        // More than the device announced: keep what fits.
        got = SANE_Int(std::min<qint64>(got, limit - raw.size()));
        try {
            raw.append(reinterpret_cast<const char *>(chunk.data()), got);
        } catch (const std::bad_alloc &) {
            CancelScan(h);
            return SCAN_NO_MEMORY;
        }
        if (progress && !progress(raw.size(), expected)) {
            CancelScan(h);
            return SCAN_CANCELLED;
        }
        // A device that keeps sending beyond what it announced is cut off.
        if (raw.size() >= limit && ++overrun > 64)
            break;
    }
    CancelScan(h); // ends the scan after its only frame

    // Only whole lines count: 2500 bytes at 1000 a line give 2 rows, and the rest is dropped. The
    // height comes from what arrived, so a page that ends early is kept at its shorter length.
    const int height = int(raw.size() / lineBytes);
    if (height <= 0)
        return SCAN_BAD_PICTURE;
    // 16-bit samples are cut to 8, so grey ends up at 8 bits and RGB at 24.
    const int bitCount = rgb ? 24 : p.depth == 1 ? 1 : 8;
    const uint32_t colours = bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0;
    // DIB rows are padded to a multiple of 4 bytes: 1001 pixels at 24 bits fill 3003 bytes and
    // take 3004.
    const qint64 rowBytes = ((qint64(bitCount) * width + 31) / 32) * 4;
    // The pixels follow the header and a palette of 4 bytes a colour: offset 48 for one bit, 1064
    // for grey, 40 for RGB.
    const qint64 bitsOffset = 40 + qint64(colours) * 4;
    dib = MemBlock::Alloc(size_t(bitsOffset + rowBytes * height));
    if (!dib)
        return SCAN_NO_MEMORY;
    uint8_t *block = dib.data();
    PutHeader(block, width, height, bitCount, colours, uint32_t(rowBytes * height));
    if (bitCount == 1) {
        // SANE's line art marks black with 1.
        PutLE32(block + 40, 0x00FFFFFF);
        // Entry 0 is white and entry 1 black, so the device's bits can be copied without inverting
        // them.
        PutLE32(block + 44, 0x00000000);
    } else if (bitCount == 8) {
        // Entry i is the grey with i in all three colours, so a sample serves directly as its
        // palette index.
        for (uint32_t i = 0; i < 256; ++i)
            PutLE32(block + 40 + 4 * i, i | (i << 8) | (i << 16));
    }
    const bool wide = p.depth == 16;
    for (int y = 0; y < height; ++y) {
        const auto *src = reinterpret_cast<const uint8_t *>(raw.constData()) + qint64(y) * lineBytes;
        uint8_t *dst = block + bitsOffset + qint64(height - 1 - y) * rowBytes;
        // 16-bit samples come in the host's byte order; the high byte is kept.
        const auto sample = [&](qint64 k) -> uint8_t {
            if (!wide)
                return src[k];
            uint16_t v;
            // Copied because a sample need not be aligned for a 16-bit read; 0xABCD then yields
            // 0xAB.
            std::memcpy(&v, src + 2 * k, 2);
            return uint8_t(v >> 8);
        };
        if (bitCount == 1) {
            // Both formats put the leftmost pixel in the highest bit, so whole bytes are copied,
            // without the device's padding.
            std::memcpy(dst, src, size_t((width + 7) / 8));
        } else if (bitCount == 8) {
            for (int x = 0; x < width; ++x)
                dst[x] = sample(x);
        } else {
            for (int x = 0; x < width; ++x) {
                // SANE sends red, green, blue; a DIB stores blue, green, red, so the outer two
                // change places.
                dst[3 * x] = sample(3 * x + 2);
                dst[3 * x + 1] = sample(3 * x + 1);
                dst[3 * x + 2] = sample(3 * x);
            }
        }
    }
    return SCAN_GOOD;
}

} // namespace scanner
