#pragma once
// Scanning: one scanner connection per link record, opened for the length of
// an acquisition. The scanner is reached through SANE; the device's settings
// window is our own, built from the options the device offers; the picture
// comes as a packed DIB the caller attaches to a CDIB.
//
// Steps of the connection, each refused while the step above it is still
// active: library opened (the "manager") → device opened (the "source") →
// enabled (its settings window is up) → picture transferred → disabled →
// device closed → library closed.

#include "platform/MemBlock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace scanner {
class Library;
class ScanDevice;
} // namespace scanner
class CWaitCancelDlg;

// TWAIN's results as the callers test them.
constexpr int TWRC_SUCCESS = 0;
constexpr int TWRC_FAILURE = 1;
constexpr int TWRC_CANCEL = 3;

struct TwainLink {
    TwainLink();
    ~TwainLink();
    TwainLink(const TwainLink &) = delete;
    TwainLink &operator=(const TwainLink &) = delete;

    bool managerOpen = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;
    bool imageTransferred = false;
    int loopState = 0;
    // The chosen device ("" until one is chosen: the first device found is
    // used then).
    QString sourceName;
    QPointer<QWidget> parent;
    MemBlock image; // the last transferred picture

    std::unique_ptr<scanner::Library> library;
    std::unique_ptr<scanner::ScanDevice> device;

    // In place of the settings window (tests): sets up the device and
    // answers true to scan, false to close without a picture.
    std::function<bool(scanner::ScanDevice &)> settings;
    // Called as the picture comes in, with the progress window shown.
    std::function<void(CWaitCancelDlg &, qint64 done, qint64 expected)> onProgress;
};

// True when the scanner library can be opened.
bool IsTwainAvailable();

// Whether a scanner is connected, asked of the scanner library once, on a
// thread of its own: with the library installed but nothing connected its
// backends probe ports and the network for seconds. Ask runs answer on the
// user-interface thread, at once when the answer is known, else when it
// comes; never once context is gone.
class ScannerPresence
{
public:
    ScannerPresence();
    ~ScannerPresence(); // waits for a question still being asked
    ScannerPresence(const ScannerPresence &) = delete;
    ScannerPresence &operator=(const ScannerPresence &) = delete;

    void Ask(QObject *context, std::function<void(bool present)> answer);
    bool Known() const { return m_state == Answered; }

private:
    enum State { NotAsked, Asking, Answered };
    QObject m_context; // owns the answer's delivery
    State m_state = NotAsked;
    bool m_present = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_waiting;
    std::thread m_thread;
};
void InitTwainIdentity(TwainLink &link, QWidget *parent);
bool OpenTwainSourceManager(TwainLink &link);
void CloseTwainSourceManager(TwainLink &link);
bool OpenTwainSource(TwainLink &link);
void CloseTwainSource(TwainLink &link);
bool EnableTwainSource(TwainLink &link);
void DisableTwainSource(TwainLink &link);
// Lets the user choose the scanner: TWRC_SUCCESS (the choice is kept),
// TWRC_CANCEL, or TWRC_FAILURE (also at once while a device is open).
int SelectTwainSource(TwainLink &link);
// Opens the chosen scanner, shows its settings and reads one picture into
// bits; false (bits empty) when there is none.
bool AcquireTwainImage(TwainLink &link, MemBlock &bits);
void ResetTwainImageHandle(TwainLink &link);

// A driver's picture as a packed DIB of the program's form: the full colour
// table for 1, 4 and 8 bits (biClrUsed 0; entries the driver did not send
// are black), none for 24 bits. Empty when the block is not a picture of
// those depths or ends before the table and rows its header announces.
MemBlock CopyNativeDib(const MemBlock &native);
