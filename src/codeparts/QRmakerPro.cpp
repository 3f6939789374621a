/*
 * Stores the QR settings, fills them from size presets and carries them over to the symbol maker.
 * PrepareQrMaker is the shared set-up step: it only configures, and the caller then generates or
 * draws. Result codes below zero can be turned into messages by GetQRCodeErrorText.
 */
#include "codeparts/QRmakerPro.h"

#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/qrcode/QrMaker.h"

#include <algorithm>
#include <cctype>

void QRCODEPARAM::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ar << m_bBinary << m_nModel << m_nLevel << m_nVersion << m_nSizePreset << m_dCellSize << m_nQuietZone
           << m_bAutoAdjust << m_bQuietZone;
        return;
    }
    ar >> m_bBinary >> m_nModel >> m_nLevel >> m_nVersion >> m_nSizePreset >> m_dCellSize >> m_nQuietZone >>
        m_bAutoAdjust >> m_bQuietZone;
}

void SetQRcodeKindParams(QRCODEPARAM &s, int preset, int &presetValue, int &level)
{
    switch (preset) {
    case 1: s.m_dCellSize = 0.46, s.m_nVersion = 7; break;
    case 2: s.m_dCellSize = 0.52, s.m_nVersion = 8; break;
    case 3: s.m_dCellSize = 0.75, s.m_nVersion = 2; break;
    // An unknown preset gets these values too, but its number is still recorded below. Model,
    // quiet zone and automatic fitting are left alone.
    default: s.m_dCellSize = 0.38, s.m_nVersion = 6; break;
    }
    presetValue = preset;
    level = 1;
    s.m_nSizePreset = preset;
    s.m_nLevel = 1;
}

void PrepareQrMaker(QrMaker &maker, const QRCODEPARAM &s, const std::string &text)
{
    maker.SetLevel(s.m_nLevel);
    // The settings count models from 0, the maker from 1.
    maker.SetModel(s.m_nModel + 1);
    maker.SetVersion(s.m_nVersion);
    // Documents can hold any width; more than a symbol's worth is damage.
    maker.SetQuietZone(s.m_bQuietZone ? std::clamp(s.m_nQuietZone, 0, 100) : 0);
    if (s.m_bBinary) {
        std::vector<uint8_t> bytes;
        ParseHexByteList(text, bytes);
        maker.SetBytes(std::move(bytes));
    } else {
        maker.SetText(text);
    }
}

int CreateQRCodeMetafile(const QRCODEPARAM &s, Dc *, const std::string &text)
{
    QrMaker maker;
    PrepareQrMaker(maker, s, text);
    maker.SetResolution(254);
    // Millimetres become thousandths of an inch: 0.46 gives 18.11, cut to 18. The floor of 1 below
    // keeps a zero cell size from reaching the maker.
    const double thousandths = std::clamp(s.m_dCellSize, 0.0, 1000.0) * 1000 / 25.4;
    maker.SetCellSize(std::max(1, int(thousandths)));
    const int result = maker.Generate();
    // The maker raises the version the data needs: with the version fixed by
    // the user that is a setting to change.
    if (!s.m_bAutoAdjust && result == 0 && maker.Version() != s.m_nVersion)
        return -11;
    return result;
}

// Appends to bytes without clearing them. Each character shifts in four bits, so "1F,A" gives 0x1F
// and 0x0A, and of more than two digits the last two count. The final value has no comma after it
// and is pushed at the end, so empty text yields a single zero byte.
void ParseHexByteList(const std::string &text, std::vector<uint8_t> &bytes)
{
    uint8_t running = 0;
    for (char raw : text) {
        const char c = char(std::toupper(static_cast<unsigned char>(raw)));
        if (c == ',') {
            bytes.push_back(running);
            running = 0;
            continue;
        }
        running = uint8_t(running << 4);
        if (c >= '0' && c <= '9')
            running = uint8_t(running + (c - '0'));
        else if (c >= 'A' && c <= 'F')
            running = uint8_t(running + (c - 'A' + 10));
    }
    bytes.push_back(running);
}

std::string GetQRCodeErrorText(int code)
{
    // The order is tied to the codes: -1 is the first text and -11, which CreateQRCodeMetafile
    // returns for a fixed version that is too small, the last.
    static const char *const kTexts[] = {
        "文字数がオーバーです。",
        "文字モードの変化数オーバーです。",
        "不正な分割情報です。",
        "不正なコードモデル番号です。",
        "ファイル作成エラーです。",
        "ＱＲバージョン番号指定エラーです。",
        "不正なファイルフォーマット指定です。",
        "パラメータエラーです。",
        "セルサイズを変更してください。",
        "サイズを変更してください。",
        "バージョンを変更して下さい",
    };
    if (code > -1 || code < -11)
        return {};
    return codepage::fromUtf8(kTexts[-code - 1]).value_or(std::string());
}
