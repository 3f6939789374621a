/*
 * Turns the record of a QR code into the text that gets encoded. BuildQRCodeText picks a builder
 * by kind, and the builder picks a format by mode: kModeDocomo gives tagged fields closed by
 * semicolons and protected by Escape, while the other modes give lines closed by CR LF and
 * protected by OneLine. Values lose their leading blanks first, except in a plain text, which is
 * taken as it stands.
 */
#include "codeparts/QRCodeData.h"

#include "platform/Archive.h"
#include "platform/Codepage.h"

namespace {

constexpr const char *kCrLf = "\r\n";

// Drops spaces and the control characters 9 to 13 (tab to carriage return) at the front only. A
// value made of nothing else becomes empty, which lets the callers leave its field out.
std::string StripLeading(const std::string &s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13)))
        ++i;
    return s.substr(i);
}

// Backslash first, so that the escapes added after it stay single; whole
// characters only, so a trail byte of a double-byte character is never taken
// for a sign.
std::string Escape(const std::string &s, bool comma)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const size_t n = codepage::charLength(s, i);
        if (n == 1) {
            const char c = s[i];
            // The comma is escaped on request only: with comma false "A,B;C" becomes "A,B\;C",
            // with comma true "A\,B\;C".
            if (c == '\\' || c == ';' || c == ':' || (comma && c == ','))
                out += '\\';
        }
        out.append(s, i, n);
        i += n;
    }
    return out;
}

// The line formats end each field with a line break and have no escape for
// one, so a line break inside a value (merge data, a pasted memo) would start
// a field of its own: it becomes a blank instead.
std::string OneLine(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = codepage::charLength(s, i);
        if (n == 1 && (s[i] == '\r' || s[i] == '\n')) {
            // A CR LF pair counts as one break and gives one blank, not two.
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            out += ' ';
            ++i;
            continue;
        }
        out.append(s, i, n);
        i += n;
    }
    return out;
}

std::string AddressBook(const CQRCodeData &d)
{
    using F = CQRCodeData::Field;
    auto field = [&](F f) { return StripLeading(d.m_str[f]); };
    std::string out;
    if (d.m_nMode == CQRCodeData::kModeDocomo) {
        out = "MECARD:";
        // Writes a field unless it is empty after stripping. Escape 2 covers the comma as well, 1
        // leaves it bare for the name and the reading. A number "12;3" comes out as "TEL:12\;3;".
        auto add = [&](const char *key, F f, int escape) {
            const std::string v = field(f);
            if (v.empty())
                return;
            out += key;
            out += Escape(v, escape == 2);
            out += ';';
        };
        add("N:", F::kName, 1);
        add("SOUND:", F::kReading, 1);
        // Telephone numbers from merge data may hold any sign: a bare ";"
        // would end the field and let the rest pass for fields of its own.
        add("TEL:", F::kTel1, 2);
        add("TEL:", F::kTel2, 2);
        add("EMAIL:", F::kMail1, 2);
        add("EMAIL:", F::kMail2, 2);
        add("NOTE:", F::kMemo, 2);
        // Closes the whole entry, so the text ends in two semicolons once a field has been
        // written.
        out += ';';
        return out;
    }
    // Written even without a memo, unlike the lines below, so this format has at least its
    // "MEMORY:" line.
    out = "MEMORY:" + OneLine(field(F::kMemo)) + kCrLf;
    auto line = [&](const char *key, F f) {
        const std::string v = OneLine(field(f));
        if (!v.empty())
            out += key + v + kCrLf;
    };
    line("NAME1:", F::kName);
    line("NAME2:", F::kReading);
    line("MAIL1:", F::kMail1);
    line("MAIL2:", F::kMail2);
    line("TEL1:", F::kTel1);
    line("TEL2:", F::kTel2);
    return out;
}

std::string Mail(const CQRCodeData &d)
{
    using F = CQRCodeData::Field;
    // Without a recipient there is no mail text at all, even if subject or body is filled.
    if (d.m_str[F::kMailTo].empty())
        return {};
    const std::string to = StripLeading(d.m_str[F::kMailTo]);
    const std::string subject = StripLeading(d.m_str[F::kSubject]);
    const std::string body = StripLeading(d.m_str[F::kBody]);
    std::string out;
    if (d.m_nMode == CQRCodeData::kModeDocomo) {
        out = "MATMSG:TO:" + Escape(to, true) + ";";
        if (!subject.empty())
            out += "SUB:" + Escape(subject, true) + ";";
        if (!body.empty())
            out += "BODY:" + Escape(body, true) + ";";
        return out + ";";
    }
    if (!to.empty())
        out += "MAILTO:" + OneLine(to) + kCrLf;
    // The body goes ahead of the subject here, the reverse of the tagged format above.
    if (!body.empty())
        out += "BODY:" + OneLine(body) + kCrLf;
    if (!subject.empty())
        out += "SUBJECT:" + OneLine(subject) + kCrLf;
    return out;
}

std::string Bookmark(const CQRCodeData &d)
{
    using F = CQRCodeData::Field;
    if (d.m_str[F::kUrl].empty())
        return {};
    const std::string url = StripLeading(d.m_str[F::kUrl]);
    // The title appears in the tagged format only; the line format is the bare address and a line
    // break. Escaping also applies to the address, so its colon is written as "\:".
    if (d.m_nMode == CQRCodeData::kModeDocomo) {
        const std::string title = StripLeading(d.m_str[F::kTitle]);
        std::string out = "MEBKM:";
        if (!title.empty())
            out += "TITLE:" + Escape(title, true) + ";";
        if (!url.empty())
            out += "URL:" + Escape(url, true) + ";";
        return out + ";";
    }
    return url.empty() ? std::string() : OneLine(url) + kCrLf;
}

} // namespace

void CQRCodeData::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        // Kind is stored ahead of mode, although the members are declared the other way round. The
        // strings follow without a count, so adding or reordering a Field value changes the stored
        // form.
        ar << m_nKind << m_nMode;
        for (const std::string &s : m_str)
            ar << s;
        return;
    }
    ar >> m_nKind >> m_nMode;
    for (std::string &s : m_str)
        ar >> s;
}

// No value means the field is free of such a limit; that covers names, memo, subject, body, title
// and plain text, and also numbers outside the enum.
std::optional<FieldAlphabet> QRFieldAlphabet(int field)
{
    switch (field) {
    case CQRCodeData::kReading: return FieldAlphabet::HalfWidthKana;
    case CQRCodeData::kTel1:
    case CQRCodeData::kTel2:
    case CQRCodeData::kMail1:
    case CQRCodeData::kMail2:
    case CQRCodeData::kMailTo:
    case CQRCodeData::kUrl: return FieldAlphabet::Ascii;
    default: return std::nullopt;
    }
}

std::string BuildQRCodeText(CQRCodeData data)
{
    switch (data.m_nKind) {
    case CQRCodeData::kAddressBook: return AddressBook(data);
    case CQRCodeData::kMail: return Mail(data);
    case CQRCodeData::kBookmark: return Bookmark(data);
    case CQRCodeData::kText: {
        const std::string &t = data.m_str[CQRCodeData::kTextBody];
        if (t.empty())
            return {};
        // Outside kModeDocomo the text passes byte for byte, line breaks included: "a:b" stays as
        // it is, while kModeDocomo makes it "a\:b".
        return data.m_nMode == CQRCodeData::kModeDocomo ? Escape(t, true) : t;
    }
    // A kind read from a document can be any int32; an unknown one gives empty text, which
    // DrawQRSymbol does not draw.
    default: return {};
    }
}
