#pragma once
// "設定" of the postal customer barcode: the postcode in its 3-digit and
// 4-digit parts, the address display number, and the base size in points
// (8.0 to 11.5 in steps of 0.1). Typing a full part moves on to the next.

#include "platform/ui/PropertySheet.h"

#include <string>

class QLineEdit;
class SpinButton;

class CBarcodeCustomPg : public ui::PropertyPage
{
public:
    static constexpr int kMinTenths = 80, kMaxTenths = 115;

    explicit CBarcodeCustomPg(QWidget *parent = nullptr);

    // Code page 932 texts; in before the sheet runs, out after OK.
    std::string m_strZip3, m_strZip4, m_strAddressNo;
    double m_dSize = 10.0;

    std::string GetZip3() const { return m_strZip3; }
    std::string GetZip4() const { return m_strZip4; }
    std::string GetAddressNo() const { return m_strAddressNo; }

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnTyped();
    void StepSize(int delta);

    QLineEdit *m_editZip3, *m_editZip4, *m_editAddress, *m_editSize;
    SpinButton *m_spinSize;

private:
    bool m_bInitialized = false;
};
