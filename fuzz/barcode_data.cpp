// Barcode data from documents and merged cells: the character checks, the
// encoders, the extent and the layout of every symbology over any bytes.
// The bars of a symbol that can be made must lie inside the extent the parts
// size their frames by (to the rounding of the extent), and the customer barcode must always come out as 67
// bars of the four kinds.
#include "codeparts/BarcodeCheckSub.h"
#include "platform/DcRecording.h"
#include "platform/barcode/BarcodeDraw.h"
#include "platform/barcode/BarcodeEncode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // type, flags, narrow (hundredths of a mm), ratio (tenths), special count,
    // then up to four special codes, then the data.
    if (size < 5)
        return 0;
    const int type = data[0] % 10; // 9 is no symbology
    const uint8_t flags = data[1];
    const double narrow = (data[2] + 1) / 100.0;
    const double ratio = 1.0 + data[3] / 25.0;
    const int count = int(int8_t(data[4]));
    size_t at = 5;
    int32_t special[BARCODEPARAM::kSpecialSlots] = {};
    for (int i = 0; i < 4 && at < size; ++i, ++at)
        special[i] = int32_t(int8_t(data[at])) % 100;
    const std::string text(reinterpret_cast<const char *>(data + at), size - at);

    CBarcodeCheckSub check;
    check.IsNumeric(text);
    check.IsCode39(text);
    check.IsCode128(text, count);
    check.IsNW7(text, 0);
    check.IsCustomerCode(text.c_str());

    BARCODEPARAM p;
    p.setType(type);
    p.setData(text);
    p.setBarHeightCm(0.5 + (flags >> 5));
    p.setNarrowMm(narrow);
    p.setRatio(ratio);
    p.setCheckDigit(flags & 1);
    p.setMargins(flags & 2);
    p.setTextLine(0); // fonts are the font layer's harness's business
    p.setBearer(flags & 4);
    p.setSpecialCount(count);
    for (int i = 0; i < 4; ++i)
        p.setSpecial(i, special[i]);

    const barcode::Extent e = barcode::SymbolExtent(p, flags & 8, 600);
    barcode::Layout l;
    if (barcode::LayoutBarcode(p, flags & 8, 600, l) == barcode::kOk) {
        if (l.width != e.width || l.height != e.height)
            std::abort();
        // The extent is the rounded length less one unit: the bars may reach
        // half a unit past the rounded length.
        for (const QRectF &r : l.bars)
            if (r.left() < -1e-6 || r.top() < -1e-6 || r.right() > l.width + 1.5 + 1e-6 ||
                r.bottom() > l.height + 1.5 + 1e-6)
                std::abort();
        if (type == barcode::kCustomer && l.bars.size() != 67)
            std::abort();
    }
    if (type == barcode::kCustomer) {
        barcode::CustomerBars bars;
        if (barcode::EncodeCustomer(p.data(), bars) == barcode::kOk)
            for (uint8_t b : bars)
                if (b < 1 || b > 4)
                    std::abort();
        // What the check lets through, the encoder takes.
        if (!p.data().empty() && check.IsCustomerCode(p.data().c_str()) &&
            barcode::EncodeCustomer(p.data(), bars) != barcode::kOk)
            std::abort();
    }
    RecordingDc dc(2000, 2000, 600, flags & 16);
    barcode::DrawBarcode(&dc, flags & 8, &p, 10, 10, flags & 32, flags & 64, int(int8_t(data[3])) * 15);
    return 0;
}
