#include "platform/PdfTextMap.h"

#include <QRegularExpression>

#include <optional>

PdfTextMap::PdfTextMap(QIODevice *file) : m_file(file)
{
    open(QIODevice::WriteOnly);
}

void PdfTextMap::Note(const QRawFont &face, uint32_t glyph, char32_t ch)
{
    // Only characters of the basic plane: the writer's maps name no others.
    if (glyph == 0 || ch == 0 || ch > 0xFFFF || (ch >= 0xD800 && ch <= 0xDFFF) || !face.isValid())
        return;
    // Every glyph of a job passes here: the faces met are looked up by
    // identity first (a cheap comparison), by name only when new.
    size_t at = m_faces.size();
    for (const auto &[font, index] : m_seen)
        if (font == face) {
            at = index;
            break;
        }
    if (at == m_faces.size()) {
        for (size_t i = 0; i < m_faces.size(); ++i) {
            const QRawFont &f = m_faces[i].font;
            if (f.familyName() == face.familyName() && f.styleName() == face.styleName() &&
                f.weight() == face.weight() && f.style() == face.style()) {
                at = i;
                break;
            }
        }
        if (at == m_faces.size())
            m_faces.push_back({face, {}});
        m_seen.emplace_back(face, at);
    }
    m_faces[at].shows.try_emplace(glyph, ch);
}

namespace {

// The glyph the face shows for a character of the basic plane (0: none).
uint32_t GlyphOfChar(const QRawFont &font, char16_t ch)
{
    const QList<quint32> g = font.glyphIndexesForString(QString(QChar(ch)));
    return g.size() == 1 ? g[0] : 0;
}

struct CMapEntry {
    qsizetype at; // offset of the four hex digits in the map
    char16_t code;
};

// Every destination of the map that names one glyph's character in four hex
// digits: the members of "<first> <last> [<u> ...]" and the single-glyph
// ranges "<g> <g> <u>". Ranges over several glyphs name consecutive
// characters and cannot change one of them in place.
std::vector<CMapEntry> CMapEntries(const QByteArray &cmap)
{
    std::vector<CMapEntry> out;
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression section(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(QStringLiteral(
        "<([0-9A-Fa-f]{4})>\\s*<([0-9A-Fa-f]{4})>\\s*(?:\\[([^\\]]*)\\]|<([0-9A-Fa-f]{4})>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const auto sm = s.next();
        for (auto r = range.globalMatch(text, sm.capturedStart(1)); r.hasNext();) {
            const auto rm = r.next();
            if (rm.capturedEnd() > sm.capturedEnd(1))
                break;
            const int first = rm.captured(1).toInt(nullptr, 16);
            const int last = rm.captured(2).toInt(nullptr, 16);
            if (first == 0)
                continue; // the missing glyph
            if (rm.capturedLength(3) > 0 || rm.captured(0).contains('[')) {
                for (auto h = hex.globalMatch(text, rm.capturedStart(3)); h.hasNext();) {
                    const auto hm = h.next();
                    if (hm.capturedEnd() > rm.capturedEnd(3))
                        break;
                    out.push_back({hm.capturedStart(1), char16_t(hm.captured(1).toInt(nullptr, 16))});
                }
            } else if (first == last) {
                out.push_back({rm.capturedStart(4), char16_t(rm.captured(4).toInt(nullptr, 16))});
            }
        }
    }
    return out;
}

} // namespace

QByteArray PdfTextMap::Mended(const QByteArray &cmap) const
{
    const std::vector<CMapEntry> entries = CMapEntries(cmap);
    if (entries.empty() || m_faces.empty())
        return cmap;
    // The map belongs to a face that has a glyph for every character it
    // names and drew some of them; a map that fits several faces changes
    // only where they all agree.
    std::vector<const Face *> faces;
    for (const Face &f : m_faces) {
        bool fits = true, drew = false;
        for (const CMapEntry &e : entries) {
            const uint32_t g = e.code ? GlyphOfChar(f.font, e.code) : 0;
            if (e.code && g == 0) {
                fits = false;
                break;
            }
            drew = drew || f.shows.count(g);
        }
        if (fits && drew)
            faces.push_back(&f);
    }
    if (faces.empty())
        return cmap;
    QByteArray out = cmap;
    for (const CMapEntry &e : entries) {
        if (!e.code)
            continue;
        std::optional<char32_t> named;
        bool agree = true;
        for (const Face *f : faces) {
            const auto it = f->shows.find(GlyphOfChar(f->font, e.code));
            if (it == f->shows.end())
                continue;
            if (named && *named != it->second)
                agree = false;
            named = it->second;
        }
        if (!agree || !named || *named == e.code)
            continue;
        const QByteArray digits = QByteArray::number(uint(*named), 16).toUpper().rightJustified(4, '0');
        out.replace(e.at, 4, digits);
    }
    return out;
}

qint64 PdfTextMap::writeData(const char *data, qint64 len)
{
    // The writer hands each character map over in one piece.
    static const QByteArray start("/CIDInit /ProcSet findresource begin");
    const QByteArray chunk = QByteArray::fromRawData(data, len);
    const QByteArray shown = chunk.startsWith(start) ? Mended(chunk) : chunk;
    const qint64 written = m_file->write(shown.constData(), shown.size());
    return written == shown.size() ? len : -1;
}
