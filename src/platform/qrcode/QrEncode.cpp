#include "platform/qrcode/QrEncode.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>
#include <string>

namespace qr {
namespace {

struct CodeDeleter {
    void operator()(QRcode *c) const { QRcode_free(c); }
};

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
