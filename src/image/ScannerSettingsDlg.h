#pragma once
// The scanner's settings window: built from the options the device offers
// (resolution, mode, scan area and the others it shows to everyone), each
// change handed to the device at once; "スキャン" starts the scan.

#include "platform/ui/Dialog.h"

namespace scanner {
class ScanDevice;
}
class QFormLayout;
class QWidget;

class CScannerSettingsDlg : public ui::Dialog
{
public:
    CScannerSettingsDlg(scanner::ScanDevice &device, QWidget *parent = nullptr);
    // Makes the fields again from the device's options as they stand.
    void Rebuild();
    // The field of an option ("opt-resolution", ...), or null.
    QWidget *Field(const QByteArray &optionName) const;

private:
    void apply(const QByteArray &name, const QVariant &value);
    scanner::ScanDevice &m_device;
    QWidget *m_pForm = nullptr;
    bool m_rebuildPending = false;
};
