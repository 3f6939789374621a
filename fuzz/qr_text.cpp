// The QR text builder over records from documents and merged cells, and the
// symbol maker over what it builds. In the first phone format a text is
// escaped so that unescaping gives it back, whatever its bytes.
#include "codeparts/QRCodeData.h"
#include "codeparts/QRmakerPro.h"
#include "platform/Codepage.h"
#include "platform/qrcode/QrEncode.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = codepage::charLength(s, i);
        if (n == 1 && s[i] == '\\' && i + 1 < s.size()) {
            const size_t m = codepage::charLength(s, i + 1);
            out.append(s, i + 1, m);
            i += 1 + m;
            continue;
        }
        out.append(s, i, n);
        i += n;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    CQRCodeData d;
    d.m_nMode = data[0] % 3;
    d.m_nKind = data[1] % 5;
    // The strings, separated by zero bytes.
    size_t field = 0;
    for (size_t i = 2; i < size && field < d.m_str.size(); ++i) {
        if (data[i] == 0)
            ++field;
        else
            d.m_str[field] += char(data[i]);
    }
    const std::string text = BuildQRCodeText(d);
    if (d.m_nKind == CQRCodeData::kText && d.m_nMode == CQRCodeData::kModeDocomo &&
        Unescape(text) != d.m_str[CQRCodeData::kTextBody])
        std::abort();
    if (d.m_nKind == CQRCodeData::kText && d.m_nMode != CQRCodeData::kModeDocomo &&
        text != d.m_str[CQRCodeData::kTextBody])
        std::abort();

    std::vector<uint8_t> bytes;
    ParseHexByteList(d.m_str[0], bytes);
    if (bytes.empty())
        std::abort();
    if (!text.empty() && text.size() < 400) {
        qr::Symbol s;
        const int model = data[0] & 4 ? qr::kMicro : qr::kModel2;
        if (qr::Encode(text, false, model, data[1] & 3, 1, s) == qr::kOk &&
            (s.width != qr::ModuleCount(model, s.version) || s.dark.size() != size_t(s.width) * size_t(s.width)))
            std::abort();
    }
    return 0;
}
