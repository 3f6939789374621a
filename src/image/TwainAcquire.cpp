/*
 * Scans one picture and hands it over as a packed DIB with a plain header. AcquireTwainImage
 * drives the whole run on a TwainLink: it opens the library, then the device, marks it enabled,
 * takes the settings, reads the picture and closes everything in the reverse order. The flags in
 * the link guard that order, since each step refuses to run when the one before it has not been
 * done. Apart from this, ScannerPresence finds out on a thread of its own whether there is a
 * device, and SelectTwainSource stores the device name a later run opens.
 */
#include "image/TwainAcquire.h"

#include "foundation/DibBits.h"
#include "foundation/widgets/WaitDlg.h"
#include "image/ScannerSelectDlg.h"
#include "image/ScannerSettingsDlg.h"
#include "platform/Messages.h"
#include "platform/scanner/Scanner.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

TwainLink::TwainLink() = default;
TwainLink::~TwainLink()
{
    // The device goes before the library it came from.
    device.reset();
    library.reset();
}

// Gives a copy with a 40-byte header, a full colour table and then the rows, or a null block when
// the input is too short, compressed, of another depth or outside the size limits. A height of
// zero or less is refused, so top-down pictures do not pass.
MemBlock CopyNativeDib(const MemBlock &native)
{
    const uint8_t *p = native.data();
    const size_t size = native.size();
    if (!p || size < kDibHeaderSize)
        return {};
    BITMAPINFOHEADER h = BITMAPINFOHEADER::Read(p);
    // Drivers may send the longer header forms; the rows follow whatever
    // header came.
    const size_t headerSize = h.biSize;
    if (headerSize < kDibHeaderSize || headerSize > size || h.biCompression != BI_RGB)
        return {};
    if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kMaxDibSide || h.biHeight > kMaxDibSide ||
        int64_t(h.biWidth) * h.biHeight > kMaxPicturePixels)
        return {};
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return {};
    // 2, 16 or 256 entries for 1, 4 or 8 bits, and none for 24.
    const uint32_t full = bits == 24 ? 0 : (1u << bits);
    // The table the driver sent: its own count when given, else the full one.
    const uint64_t sent = h.biClrUsed ? h.biClrUsed : full;
    const uint64_t rowBytes = DibRowBytes(bits, h.biWidth);
    const uint64_t rowsAt = headerSize + sent * 4;
    // Reckoned in 64 bits so that a large count cannot wrap around. With a 40-byte header, 256
    // colours and 50 rows of 100 bytes, the rows start at 1064 and the block must hold at least
    // 6064 bytes.
    if (sent > 4096 || rowsAt + rowBytes * uint64_t(h.biHeight) > size)
        return {};

    BITMAPINFOHEADER out = h;
    out.biSize = kDibHeaderSize;
    // Zero stands for the full table of the depth, which is the layout written below whatever
    // count the driver gave.
    out.biClrUsed = 0;
    out.biClrImportant = 0;
    out.biSizeImage = uint32_t(rowBytes * uint64_t(h.biHeight));
    const uint64_t total = GetPackedDibSize(out);
    MemBlock copy = MemBlock::Alloc(size_t(total));
    if (!copy)
        return {};
    out.Write(copy.data());
    const size_t kept = size_t(std::min<uint64_t>(sent, full));
    std::memcpy(copy.data() + kDibHeaderSize, p + headerSize, kept * 4);
    // The rows go behind the full table even when fewer colours were sent: 16 colours at 8 bits
    // fill 64 bytes, yet the rows start 1024 bytes after the header.
    std::memcpy(copy.data() + kDibHeaderSize + size_t(full) * 4, p + rowsAt, size_t(out.biSizeImage));
    return copy;
}

bool IsTwainAvailable()
{
    scanner::Library library;
    return library.IsOpen();
}

ScannerPresence::ScannerPresence() = default;

ScannerPresence::~ScannerPresence()
{
    // Waits for a device search still running: destroying a joinable std::thread ends the program,
    // and the thread uses this object.
    if (m_thread.joinable())
        m_thread.join();
}

// The first call starts the search, calls during it only join the queue, and later ones are
// answered at once from the stored result. The state and the queue have no lock, so this must be
// called on the thread m_context belongs to, where the result is also delivered.
void ScannerPresence::Ask(QObject *context, std::function<void(bool present)> answer)
{
    if (m_state == Answered) {
        answer(m_present);
        return;
    }
    m_waiting.emplace_back(context, std::move(answer));
    if (m_state == Asking)
        return;
    m_state = Asking;
    m_thread = std::thread([this] {
        const bool present = !scanner::ListDevices().empty();
        QMetaObject::invokeMethod(
            &m_context,
            [this, present] {
                m_state = Answered;
                m_present = present;
                // The queue is emptied before the answers run, so an answer that calls Ask again
                // cannot change the list being walked; it gets its reply at once.
                auto waiting = std::move(m_waiting);
                m_waiting.clear();
                for (auto &[who, tell] : waiting)
                    if (who)
                        tell(present);
            },
            Qt::QueuedConnection);
    });
}

void InitTwainIdentity(TwainLink &link, QWidget *parent)
{
    link.parent = parent;
}

bool OpenTwainSourceManager(TwainLink &link)
{
    if (link.managerOpen)
        return true;
    auto library = std::make_unique<scanner::Library>();
    if (!library->IsOpen())
        return false;
    link.library = std::move(library);
    link.managerOpen = true;
    return true;
}

void CloseTwainSourceManager(TwainLink &link)
{
    // Does nothing while a source is open, so the device is never left without its library.
    // CloseTwainSource must come first, and that in turn needs DisableTwainSource.
    if (!link.managerOpen || link.sourceOpen)
        return;
    link.library.reset();
    link.managerOpen = false;
}

bool OpenTwainSource(TwainLink &link)
{
    if (!link.managerOpen || link.sourceOpen)
        return false;
    QString name = link.sourceName;
    // With no scanner chosen yet, the first device found is used; the link's own name stays empty,
    // so the next run looks again.
    if (name.isEmpty()) {
        const auto devices = scanner::ListDevices();
        if (devices.empty())
            return false;
        name = devices.front().name;
    }
    auto device = std::make_unique<scanner::ScanDevice>();
    if (device->Open(name) != scanner::SCAN_GOOD)
        return false;
    // The link takes the device only after it has opened, so a failed open leaves the link as it
    // was.
    link.device = std::move(device);
    link.sourceOpen = true;
    return true;
}

void CloseTwainSource(TwainLink &link)
{
    if (!link.sourceOpen || link.sourceEnabled)
        return;
    link.device.reset();
    link.sourceOpen = false;
}

bool EnableTwainSource(TwainLink &link)
{
    if (!link.sourceOpen || link.sourceEnabled)
        return false;
    link.sourceEnabled = true;
    return true;
}

void DisableTwainSource(TwainLink &link)
{
    link.sourceEnabled = false;
}

int SelectTwainSource(TwainLink &link)
{
    // The choice cannot change while a device is open.
    if (link.sourceOpen)
        return TWRC_FAILURE;
    const auto lock = scanner::LockLibrary();
    scanner::Library library;
    if (!library.IsOpen()) {
        messageBox(QStringLiteral("TWAINアクセスエラー"), MB_OK, link.parent);
        return TWRC_FAILURE;
    }
    CScannerSelectDlg dlg(scanner::ListDevices(), link.sourceName, link.parent);
    if (dlg.DoModal() != 1)
        return TWRC_CANCEL;
    // Reached only after OK; a cancel keeps the earlier choice.
    link.sourceName = dlg.m_strName;
    return TWRC_SUCCESS;
}

namespace {

// Reads the picture with the progress window up; the picture (in the
// program's form) lands in the link.
void TransferImage(TwainLink &link)
{
    CWaitCancelDlg progress(link.parent);
    progress.m_strMessage = QStringLiteral("スキャンしています。");
    progress.UpdateData(false);
    progress.show();
    MemBlock native;
    // The callback runs during the scan, and returning false asks for it to stop.
    const int rc = link.device->Scan(native, [&](qint64 done, qint64 expected) {
        // An unknown total leaves the message without a percentage and avoids dividing by zero.
        // More data than expected stays at 100: 1500 of 1000 would otherwise show 150%.
        if (expected > 0) {
            progress.m_strMessage =
                QStringLiteral("スキャンしています。 %1%").arg(int(std::min<qint64>(100, done * 100 / expected)));
            progress.UpdateData(false);
        }
        if (link.onProgress)
            link.onProgress(progress, done, expected);
        // Lets the progress window repaint and take the click on its cancel button, which the next
        // line reads.
        QCoreApplication::processEvents();
        return !progress.m_bCancel;
    });
    progress.hide();
    // Cleared before the result is looked at, so the early returns below leave no picture from
    // before.
    link.imageTransferred = false;
    link.image.reset();
    // The user's cancel (here or on the device) needs no word; anything
    // else that ends the scan without a picture does.
    if (rc == scanner::SCAN_CANCELLED)
        return;
    if (rc != scanner::SCAN_GOOD) {
        messageBox(rc == scanner::SCAN_NO_MEMORY      ? QStringLiteral("メモリが足りません")
                   : rc == scanner::SCAN_BAD_PICTURE ? QStringLiteral("スキャナーの画像の形式には対応していません。")
                                                     : QStringLiteral("スキャナーから画像を読み込めませんでした。"),
                   MB_OK | MB_ICONEXCLAMATION, link.parent);
        return;
    }
    link.image = CopyNativeDib(native);
    link.imageTransferred = !link.image.isNull();
    if (!link.imageTransferred)
        messageBox(QStringLiteral("メモリが足りません"), MB_OK | MB_ICONEXCLAMATION, link.parent);
}

// The order matters: each close does nothing while the step after it is still in force.
void CloseAll(TwainLink &link)
{
    DisableTwainSource(link);
    CloseTwainSource(link);
    CloseTwainSourceManager(link);
}

} // namespace

bool AcquireTwainImage(TwainLink &link, MemBlock &bits)
{
    // A question asked in the background waits until the device is let go.
    const auto lock = scanner::LockLibrary();
    bits.reset();
    link.imageTransferred = false;
    link.loopState = 0;
    if (!OpenTwainSourceManager(link)) {
        messageBox(QStringLiteral("TWAINソースマネージャーオープンエラー"), MB_OK, link.parent);
        return false;
    }
    if (!OpenTwainSource(link)) {
        CloseTwainSourceManager(link);
        messageBox(QStringLiteral("TWAINソースオープンエラー"), MB_OK, link.parent);
        return false;
    }
    if (!EnableTwainSource(link)) {
        CloseAll(link);
        messageBox(QStringLiteral("TWAINソースアクセスエラー"), MB_OK, link.parent);
        return false;
    }
    link.loopState = 1;
    bool scan = false;
    // A settings callback in the link takes the place of the dialog and decides whether to scan.
    if (link.settings) {
        scan = link.settings(*link.device);
    } else {
        CScannerSettingsDlg dlg(*link.device, link.parent);
        scan = dlg.DoModal() == 1;
    }
    if (scan)
        TransferImage(link);
    link.loopState = 0;
    CloseAll(link);
    // Also the way out when the user cancelled the settings: the flag is still false from the
    // start of the run, and no message is shown.
    if (!link.imageTransferred)
        return false;
    // The picture is a copy of its own, so it outlasts the device closed above. Moving it out and
    // clearing the flag leaves the link ready for another run.
    bits = std::move(link.image);
    link.imageTransferred = false;
    return true;
}

void ResetTwainImageHandle(TwainLink &link)
{
    link.image.reset();
    link.imageTransferred = false;
}
