/*
 * Keeps one table of texts by number in memory and answers lookups from it. The first call of any
 * public function fills it through parseInto from the built-in table files; loadFile later sends a
 * file from disk through the same parser into the same table, so a later entry replaces an earlier
 * one. The table has no lock, so loadFile must not run while another thread reads.
 */
#include "platform/Strings.h"

#include "platform/Codepage.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <unordered_map>

namespace strings {
namespace {

using Table = std::unordered_map<uint32_t, QString>;

QString unescape(QStringView s)
{
    // A backslash before any other character gives that character, so two give one; a lone
    // backslash at the end stays.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            QChar n = s[++i];
            if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

bool parseInto(Table &table, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString content = QString::fromUtf8(file.readAll());
    bool ok = true;
    for (QStringView line : QStringView(content).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A malformed line has no tab, starts with one, or has no unsigned 32-bit number before
        // it. It is skipped and the rest still loads.
        qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool numeric = false;
        uint32_t id = tab > 0 ? line.left(tab).toUInt(&numeric) : 0;
        if (!numeric) {
            ok = false;
            continue;
        }
        table[id] = unescape(line.mid(tab + 1));
    }
    return ok;
}

Table &stringTable()
{
    static Table t = [] {
        Table loaded;
        const QDir dir(QStringLiteral(":/strings"));
        // Sorted by name, so the order of overriding is fixed.
        for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            parseInto(loaded, dir.filePath(name));
        return loaded;
    }();
    return t;
}

} // namespace

QString text(uint32_t id)
{
    const Table &t = stringTable();
    auto it = t.find(id);
    return it == t.end() ? QString() : it->second;
}

std::string bytes(uint32_t id)
{
    return codepage::fromUnicodeLossy(text(id));
}

bool has(uint32_t id)
{
    return stringTable().count(id) != 0;
}

bool loadFile(const QString &path)
{
    return parseInto(stringTable(), path);
}

} // namespace strings
