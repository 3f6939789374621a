#pragma once
// The scanner's settings window: built from the options the device offers
// (resolution, mode, scan area and the others it shows to everyone), each
// change handed to the device at once; "スキャン" starts the scan.

#include "platform/ui/Dialog.h"

namespace scanner {
class ScanDevice;
}
class NumberDoubleSpinBox;
class QFormLayout;
class QScrollArea;
class QWidget;

class CScannerSettingsDlg : public ui::Dialog
{
public:
    CScannerSettingsDlg(scanner::ScanDevice &device, QWidget *parent = nullptr);
    // Makes the fields again from the device's options as they stand.
    void Rebuild();
    // The field of an option ("opt-resolution", ...), or null.
    QWidget *Field(const QByteArray &optionName) const;

    // Scans only when every number field holds a number its option takes.
    void OnOK() override;

protected:
    // The wheel over a field without the focus scrolls the form.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const QByteArray &name, const QVariant &value);
    // Tells why the field's text is no value of its option, its text kept
    // and selected; always false.
    bool Refuse(NumberDoubleSpinBox *field);
    scanner::ScanDevice &m_device;
    QScrollArea *m_pScroll = nullptr;
    QWidget *m_pForm = nullptr;
    bool m_rebuildPending = false;
};
