#include "platform/CodepageWidth.h"

#include <array>

namespace codepage {
namespace {

// Full-width forms of 0x20 to 0x7E. The quotation marks take the closing
// typographic quotes, as Japanese text does; backslash and tilde take the
// full-width forms of the characters this code page maps them to.
constexpr uint16_t kAscii[0x5F] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, // sp ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // 0-7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // @ A-G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // H-O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // P-W
    0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x814F, 0x8151, // X Y Z [ \ ] ^ _
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // ` a-g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // h-o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // p-w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,         // x y z { | } ~
};

// Full-width forms of the half-width katakana 0xA1 to 0xDF.
constexpr uint16_t kKana[0x3F] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, // ｡ ｢ ｣ ､ ･ ｦ ｧ ｨ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, // ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, // ｱ ｲ ｳ ｴ ｵ ｶ ｷ ｸ
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, // ｹ ｺ ｻ ｼ ｽ ｾ ｿ ﾀ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, // ﾁ ﾂ ﾃ ﾄ ﾅ ﾆ ﾇ ﾈ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, // ﾉ ﾊ ﾋ ﾌ ﾍ ﾎ ﾏ ﾐ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, // ﾑ ﾒ ﾓ ﾔ ﾕ ﾖ ﾗ ﾘ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,         // ﾙ ﾚ ﾛ ﾜ ﾝ ﾞ ﾟ
};

constexpr uint16_t kVu = 0x8394; // ヴ
constexpr unsigned char kHalfU = 0xB3;

// Reverse table over the double-byte range 0x8140 to 0x83FF, built once from
// the two tables above plus the voiced and semi-voiced katakana.
struct Reverse {
    static constexpr uint16_t kBase = 0x8140;
    std::array<unsigned char, 0x83FF - kBase + 1> half{};

    constexpr Reverse()
    {
        for (int i = 0; i < 0x5F; ++i)
            half[kAscii[i] - kBase] = static_cast<unsigned char>(0x20 + i);
        for (int i = 0; i < 0x3F; ++i)
            half[kKana[i] - kBase] = static_cast<unsigned char>(0xA1 + i);
        // ｶ to ﾄ have a voiced form right after the plain one, ﾊ to ﾎ a voiced
        // and a semi-voiced one.
        for (int c = 0xB6; c <= 0xC4; ++c)
            half[kKana[c - 0xA1] + 1 - kBase] = static_cast<unsigned char>(c);
        for (int c = 0xCA; c <= 0xCE; ++c) {
            half[kKana[c - 0xA1] + 1 - kBase] = static_cast<unsigned char>(c);
            half[kKana[c - 0xA1] + 2 - kBase] = static_cast<unsigned char>(c);
        }
        half[kVu - kBase] = kHalfU;
    }
};

constexpr Reverse kReverse;

} // namespace

uint16_t toFullWidthChar(unsigned char c)
{
    if (c >= 0x20 && c <= 0x7E)
        return kAscii[c - 0x20];
    if (c >= 0xA1 && c <= 0xDF)
        return kKana[c - 0xA1];
    return 0;
}

uint16_t hiraganaToKatakana(uint16_t c)
{
    if (c < 0x829F || c > 0x82F1)
        return c;
    // Katakana run in the same order from 0x8340 but skip the trail byte 0x7F.
    uint16_t k = static_cast<uint16_t>(0x8340 + (c - 0x829F));
    return k >= 0x837F ? static_cast<uint16_t>(k + 1) : k;
}

unsigned char toHalfWidthChar(uint16_t c)
{
    c = hiraganaToKatakana(c);
    if (c < Reverse::kBase || c > 0x83FF)
        return 0;
    return kReverse.half[c - Reverse::kBase];
}

} // namespace codepage
