#pragma once
// The recording backend of the device context: draws nothing and keeps every
// primitive in device units with the state it was drawn with, so that tests
// can check geometry exactly. Its surface has a size and a resolution, and it
// can pose as a printer.

#include "platform/Dc.h"

#include <vector>

class RecordingDc : public Dc
{
public:
    RecordingDc(int width = 2000, int height = 2000, int dpi = 96, bool printing = false)
        : m_size{width, height}, m_dpi(dpi)
    {
        SetPrinting(printing);
    }

    IntSize DeviceSize() const override { return m_size; }
    std::vector<DcOp> ops;

protected:
    void Render(const DcOp &op) override { ops.push_back(op); }
    int DpiX() const override { return m_dpi; }
    int DpiY() const override { return m_dpi; }

private:
    IntSize m_size;
    int m_dpi;
};
