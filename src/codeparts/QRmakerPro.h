#pragma once
// The QR settings record of QR parts and merge QR parts, and what the QR
// page and the parts ask of the symbol maker: a trial that tells whether the
// settings can make a symbol of a text (and the version it needs), the error
// texts of its result codes, and the hexadecimal byte lists of binary data.
// Symbols are made in memory; no file is ever written.

#include <cstdint>
#include <string>
#include <vector>

class Archive;
class Dc;
class QrMaker;

struct QRCODEPARAM {
    int32_t m_bBinary = 0;
    int32_t m_nModel = 1; // 0 model 1, 1 model 2, 2 Micro QR
    int32_t m_nLevel = 1; // error correction 0 (L) to 3 (H)
    int32_t m_nVersion = 6;
    int32_t m_nSizePreset = 0;
    double m_dCellSize = 0.38; // mm
    int32_t m_nQuietZone = 3;  // cells
    int32_t m_bAutoAdjust = 1; // the part picks version and cell size
    int32_t m_bQuietZone = 0;  // the quiet zone is part of the symbol

    // Stored field by field in this order.
    void Serialize(Archive &ar);
    bool operator==(const QRCODEPARAM &) const = default;
};

// The page's size presets: cell size and version together, level 1.
void SetQRcodeKindParams(QRCODEPARAM &settings, int preset, int &presetValue, int &level);

// Sets the maker up from the settings (model, level, version, quiet zone
// when its flag is on) and the text or, with the binary flag, its bytes.
void PrepareQrMaker(QrMaker &maker, const QRCODEPARAM &settings, const std::string &text);

// A trial of the settings with a text: 0 when the symbol can be made as set;
// with auto-adjust off -11 when it needs another version; else the maker's
// negative result code.
int CreateQRCodeMetafile(const QRCODEPARAM &settings, Dc *dc, const std::string &text);
// The bytes of a comma-separated hexadecimal list ("1F,a0").
void ParseHexByteList(const std::string &text, std::vector<uint8_t> &bytes);
// The message text of a result code (code page 932); empty for others.
std::string GetQRCodeErrorText(int code);
