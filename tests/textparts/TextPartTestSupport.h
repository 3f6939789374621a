#pragma once
// Shared by the text part tests: code page 932 from UTF-8, parts with text,
// archives of a chosen document version, and a host whose text view is the
// small edit pane.

#include "../support/ArchiveBytes.h"
#include "parts/LbEventDefine.h"
#include "parts/LbRectParts.h"
#include "platform/Codepage.h"
#include "textparts/LbTextParts.h"
#include "textparts/TextEditPane.h"
#include "../support/Sjis.h"

#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline std::string Utf8(const std::string &cp932)
{
    return codepage::toUtf8(cp932);
}

// A text part of frame 500 x 100 (100 x 500 when vertical) holding the text.
inline std::unique_ptr<CLbTextParts> TextPart(const std::string &cp932, int direction = 1)
{
    auto p = std::make_unique<CLbTextParts>();
    p->m_layout.SetDirection(direction);
    p->SetTextFrame(direction == 0 ? CRectD(0, 0, 100, 500) : CRectD(0, 0, 500, 100));
    p->ReplaceText(cp932);
    return p;
}

inline QByteArray StoreObject(CObject &obj, uint32_t version = 0xF00)
{
    ArchiveDocument doc;
    doc.fileVersion = version;
    return storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &doc;
        ar.WriteObject(&obj);
    });
}

template <class T> std::unique_ptr<T> LoadObject(const QByteArray &bytes, uint32_t version = 0xF00)
{
    ArchiveDocument doc;
    doc.fileVersion = version;
    ArchiveOverBytes in(bytes);
    in.ar->m_pDocument = &doc;
    CObject *obj = in.ar->ReadObject();
    auto *t = dynamic_cast<T *>(obj);
    if (!t)
        delete obj;
    return std::unique_ptr<T>(t);
}

// The bytes of an object of class cls (a 12-letter part class name) in an
// older stored form: a rectangle part's data, then what tail writes.
inline QByteArray OldForm(const char *cls, const std::function<void(Archive &)> &tail)
{
    CLbRectParts r(CRectD(0, 0, 300, 100));
    QByteArray bytes = storeToBytes([&](Archive &ar) {
        ar.WriteObject(&r);
        tail(ar);
    });
    bytes.replace("CLbRectParts", cls);
    return bytes;
}

// The text tail of an older form: "AB" in one style and one line, in the
// layout, gradient and style forms of version v.
inline void WriteOldText(Archive &ar, uint32_t v, const TEXTSTYLE &style, int autoFit = 2)
{
    ar << int32_t(7) << 254.0;
    TEXTLAYOUT layout = DefaultTextLayout();
    layout.SetAutoFit(autoFit);
    layout.SetStackOrder(1);
    ar.Write(layout.data(), v <= 0x601 ? 16 : v <= 0xB00 ? 20 : 24);
    if (v > 0x400) {
        TEXTGRAD g;
        g.set<uint16_t>(0, 1);
        ar.Write(g.data(), 112);
        ar.Write(g.data(), 112);
    } else {
        uint8_t old[104] = {};
        old[0] = 1;                  // on
        old[32] = 2;                 // colour count
        old[36 + 4] = 100;           // second position
        old[68] = 0x11;              // first colour
        ar.Write(old, sizeof old);
    }
    ar << uint16_t(2) << uint16_t(1) << uint16_t(1);
    ar.Write("AB", 2);
    const uint8_t idx[2] = {0, 0};
    ar.Write(idx, 2);
    const size_t styleSize = v < 0x701 ? 136 : v < 0xA01 ? 184 : v < 0xC00 ? 288 : 296;
    std::vector<uint8_t> st(styleSize);
    if (styleSize == 136) {
        std::memcpy(st.data(), style.data(), 32);
        textrec::storeLE<uint16_t>(st.data() + 36, style.Size());
    } else {
        std::memcpy(st.data(), style.data(), styleSize);
    }
    ar.Write(st.data(), styleSize);
    TEXTLINE line;
    line.count = 2;
    line.thickness = 40;
    line.length = 50;
    uint8_t rec[48];
    line.Store(rec);
    ar.Write(rec, 48);
    for (double d : {25.0, 25.0, 0.0, 25.0})
        ar << d;
    ar << int32_t(3) << uint16_t(1); // reserved flag, outline-only
}

// A host with no window whose text view is the edit pane (or none).
class PaneHost : public CLbEventDefine
{
public:
    explicit PaneHost(bool withView = true)
    {
        if (withView)
            m_cls = {"CTextEditPane", 0, nullptr, [this]() -> CObject * {
                         auto *pane = new CTextEditPane(&parent);
                         lastPane = pane;
                         return pane;
                     }};
    }
    const RuntimeClass *GetTextViewClass() override { return m_cls.create ? &m_cls : nullptr; }

    QWidget parent;
    CTextEditPane *lastPane = nullptr;

private:
    RuntimeClass m_cls{"", 0, nullptr, nullptr};
};
