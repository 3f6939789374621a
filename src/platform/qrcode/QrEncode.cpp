#include "platform/qrcode/QrEncode.h"

#include "platform/Codepage.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>
#include <string>

namespace qr {
namespace {

struct CodeDeleter {
    void operator()(QRcode *c) const { QRcode_free(c); }
};

struct InputDeleter {
    void operator()(QRinput *i) const { QRinput_free(i); }
};

// The ECI assignment number of UTF-8.
constexpr unsigned kEciUtf8 = 26;

// Whether a code page 932 text holds a double-byte character outside JIS X
// 0208 (NEC row 13 such as ① and ㈱, the IBM extensions such as 髙 and 﨑,
// user-defined characters). Readers decode Shift_JIS by JIS X 0208 and
// garble the whole symbol on such a character.
bool HasCharactersOutsideJis0208(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t n = codepage::charLength(text, i);
        if (n == 2) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            // Rows 9 to 15 (0x8540 to 0x889E) are empty in JIS X 0208, and
            // its last row ends at 0xEAA4.
            if ((lead >= 0x85 && lead <= 0x87) || (lead == 0x88 && trail < 0x9F) || (lead == 0xEA && trail > 0xA4) ||
                lead >= 0xEB)
                return true;
        }
        i += n ? n : 1;
    }
    return false;
}

// A model 2 symbol of the text in UTF-8 behind its ECI designator.
QRcode *EncodeUtf8WithEci(std::string_view cp932, int version, QRecLevel level)
{
    const std::string utf8 = codepage::toUtf8(cp932);
    std::unique_ptr<QRinput, InputDeleter> input(QRinput_new2(version, level));
    if (!input || QRinput_appendECIheader(input.get(), kEciUtf8) != 0 ||
        QRinput_append(input.get(), QR_MODE_8, int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.data())) !=
            0)
        return nullptr;
    return QRcode_encodeInput(input.get());
}

} // namespace

int MaxVersion(int model)
{
    return model == kModel2 ? 40 : model == kMicro ? 4 : 0;
}

int ModuleCount(int model, int version)
{
    return model == kMicro ? 2 * version + 9 : 4 * version + 17;
}

Result Encode(std::string_view data, bool binary, int model, int level, int version, Symbol &out)
{
    out = Symbol{};
    if (model != kModel2 && model != kMicro)
        return kBadModel;
    if (version < 1 || version > MaxVersion(model))
        return kBadVersion;
    if (level < 0 || level > 3 || data.empty())
        return kBadParameter;
    if (model == kMicro && (level == 3 || (level == 2 && version < 4)))
        return kBadParameter; // Micro QR has no level H, and Q only in M4
    const auto ec = static_cast<QRecLevel>(QR_ECLEVEL_L + level);
    // The text calls read up to a terminator: data holding a zero byte goes
    // in byte mode as it is.
    const bool bytes = binary || data.find('\0') != std::string_view::npos;
    const std::string text(data);
    const auto *raw = reinterpret_cast<const unsigned char *>(text.data());
    errno = 0;
    std::unique_ptr<QRcode, CodeDeleter> code;
    if (model == kMicro)
        code.reset(bytes ? QRcode_encodeDataMQR(int(text.size()), raw, version, ec)
                         : QRcode_encodeStringMQR(text.c_str(), version, ec, QR_MODE_KANJI, 1));
    else if (!bytes && HasCharactersOutsideJis0208(text))
        code.reset(EncodeUtf8WithEci(text, version, ec));
    else
        code.reset(bytes ? QRcode_encodeData(int(text.size()), raw, version, ec)
                         : QRcode_encodeString(text.c_str(), version, ec, QR_MODE_KANJI, 1));
    if (!code)
        return errno == ERANGE ? kTooLong : kBadParameter;
    out.version = code->version;
    out.width = code->width;
    out.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = code->data[i] & 1;
    return kOk;
}

} // namespace qr
