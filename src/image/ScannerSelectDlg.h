#pragma once
// The choice of the scanner: the devices found, the present choice selected.

#include "platform/scanner/Scanner.h"
#include "platform/ui/Dialog.h"

#include <vector>

class QListWidget;

class CScannerSelectDlg : public ui::Dialog
{
public:
    CScannerSelectDlg(std::vector<scanner::Device> devices, const QString &current, QWidget *parent = nullptr);
    // The device chosen (its name as the library takes it).
    QString m_strName;
    void OnOK() override;

private:
    std::vector<scanner::Device> m_devices;
    QListWidget *m_pList;
};
