#pragma once
// Walking the characters of a laid-out text in the renderer: every line's
// characters up to its byte count or its newline, each with its code, style
// and face.

#include "textengine/TextRender.h"

#include <algorithm>

struct CTextRenderer::CharPlace {
    int line = 0;
    int byte = 0;
    int len = 1;
    uint32_t code = 0; // the byte, or lead * 256 + trail
    int style = 0;
    bool japanese = false;
};

struct CTextRenderer::Walker {
    const TEXTBUFF &b;
    explicit Walker(const TEXTBUFF &buff) : b(buff) {}

    // Calls f(place) for every character of the line; f answers false to
    // stop, and Line then answers false.
    template <class F> bool Line(int line, F &&f) const
    {
        const TEXTLINE &l = b.lines[size_t(line)];
        const int end = std::min<int>(l.first + l.count, b.nBytes);
        for (int i = l.first; i < end;) {
            if (b.text[size_t(i)] == 0x0A)
                break;
            CharPlace c;
            c.line = line;
            c.byte = i;
            c.len = b.CharLen(i, end);
            c.code = c.len == 2 ? uint32_t(b.text[size_t(i)]) << 8 | b.text[size_t(i) + 1] : b.text[size_t(i)];
            c.style = b.styleIndex[size_t(i)];
            c.japanese = IsJapaneseChar(uint16_t(c.code));
            if (!f(c))
                return false;
            i += c.len;
        }
        return true;
    }
    template <class F> void All(F &&f) const
    {
        for (int line = 0; line < b.nLines; ++line)
            if (!Line(line, f))
                return;
    }
};
