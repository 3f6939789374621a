#include "platform/spreadsheet/SheetReader.h"
#include "platform/FileErrors.h"

#include <QFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace spreadsheet {

namespace {

const QString kDamaged = QStringLiteral("表計算ファイルが壊れているか、読み込めない形式です。");

uint32_t Le(std::string_view b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
    return v;
}

// The entries of a zip container that the reader needs.
class ZipArchive
{
public:
    bool Open(std::string_view bytes)
    {
        m_bytes = bytes;
        // The end record stands in the last 22 bytes plus a comment of up
        // to 64 KiB.
        if (bytes.size() < 22)
            return false;
        size_t end = std::string_view::npos;
        const size_t lowest = bytes.size() > 22 + 0xFFFF ? bytes.size() - 22 - 0xFFFF : 0;
        for (size_t at = bytes.size() - 22 + 1; at-- > lowest;) {
            if (Le(bytes, at, 4) == 0x06054b50) {
                end = at;
                break;
            }
        }
        if (end == std::string_view::npos)
            return false;
        const uint32_t count = Le(bytes, end + 10, 2);
        const uint32_t dirSize = Le(bytes, end + 12, 4);
        const uint32_t dirAt = Le(bytes, end + 16, 4);
        if (dirAt > end || dirSize > end - dirAt)
            return false;
        size_t at = dirAt;
        for (uint32_t n = 0; n < count; ++n) {
            if (end - at < 46 || Le(bytes, at, 4) != 0x02014b50)
                return false;
            Entry e;
            e.method = Le(bytes, at + 10, 2);
            e.packed = Le(bytes, at + 20, 4);
            e.size = Le(bytes, at + 24, 4);
            const size_t nameLen = Le(bytes, at + 28, 2);
            const size_t extraLen = Le(bytes, at + 30, 2);
            const size_t commentLen = Le(bytes, at + 32, 2);
            e.local = Le(bytes, at + 42, 4);
            if (end - at - 46 < nameLen + extraLen + commentLen)
                return false;
            m_entries[std::string(bytes.substr(at + 46, nameLen))] = e;
            at += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }

    bool Has(const std::string &name) const { return m_entries.count(name) != 0; }

    // The inflated part; false when it is missing, damaged or too large.
    bool Read(const std::string &name, std::string &out) const
    {
        out.clear();
        auto it = m_entries.find(name);
        if (it == m_entries.end())
            return false;
        const Entry &e = it->second;
        if (e.local > m_bytes.size() || m_bytes.size() - e.local < 30 || Le(m_bytes, e.local, 4) != 0x04034b50)
            return false;
        const size_t dataAt = size_t(e.local) + 30 + Le(m_bytes, e.local + 26, 2) + Le(m_bytes, e.local + 28, 2);
        if (dataAt > m_bytes.size() || m_bytes.size() - dataAt < e.packed || e.size > kMaxPartBytes)
            return false;
        const std::string_view packed = m_bytes.substr(dataAt, e.packed);
        if (e.method == 0) {
            if (e.packed != e.size)
                return false;
            out.assign(packed);
            return true;
        }
        if (e.method != 8)
            return false;
        // Deflate packs at most about 1:1032: a size beyond that is a lie.
        if (e.size / 1032 > packed.size() + 1)
            return false;
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
        z.avail_in = uInt(packed.size());
        // The output grows as it comes, so a stated size never allocates
        // more than the stream really holds; one byte beyond the stated size
        // shows a stream that is longer than it says.
        int rc = Z_OK;
        size_t have = 0;
        while (rc == Z_OK && have <= e.size) {
            out.resize(std::min<size_t>(size_t(e.size) + 1, std::max<size_t>(have * 2, 0x10000)));
            z.next_out = reinterpret_cast<Bytef *>(out.data() + have);
            z.avail_out = uInt(out.size() - have);
            rc = inflate(&z, Z_NO_FLUSH);
            have = out.size() - z.avail_out;
        }
        out.resize(have);
        const bool whole = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        return whole;
    }

private:
    struct Entry {
        uint32_t method = 0, packed = 0, size = 0, local = 0;
    };
    std::string_view m_bytes;
    std::map<std::string, Entry> m_entries;
};

QByteArray Raw(const std::string &s)
{
    return QByteArray::fromRawData(s.data(), qsizetype(s.size()));
}

// The text of a string item (<si>, <is>): its <t> elements, the runs' ones
// included, without the phonetic guides (<rPh>) that Japanese cells carry.
QString ItemText(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == end)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("rPh") || xml.name() == QLatin1String("phoneticPr"))
            xml.skipCurrentElement();
        else if (xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return text;
}

std::vector<QString> SharedStrings(const std::string &part)
{
    std::vector<QString> strings;
    QXmlStreamReader xml(Raw(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.push_back(ItemText(xml));
    }
    return strings;
}

// The part name of the workbook's first sheet.
std::string FirstSheetPart(const ZipArchive &zip)
{
    std::string workbook, rels;
    if (zip.Read("xl/workbook.xml", workbook) && zip.Read("xl/_rels/workbook.xml.rels", rels)) {
        QString id;
        QXmlStreamReader wb(Raw(workbook));
        while (!wb.atEnd() && id.isEmpty()) {
            wb.readNext();
            if (wb.isStartElement() && wb.name() == QLatin1String("sheet")) {
                for (const auto &a : wb.attributes())
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        id = a.value().toString();
            }
        }
        QXmlStreamReader rel(Raw(rels));
        while (!rel.atEnd() && !id.isEmpty()) {
            rel.readNext();
            if (rel.isStartElement() && rel.name() == QLatin1String("Relationship") &&
                rel.attributes().value(QLatin1String("Id")) == id) {
                QString target = rel.attributes().value(QLatin1String("Target")).toString();
                std::string name =
                    target.startsWith(QLatin1Char('/')) ? target.mid(1).toStdString() : "xl/" + target.toStdString();
                if (zip.Has(name))
                    return name;
                break;
            }
        }
    }
    return "xl/worksheets/sheet1.xml";
}

// Column and row (zero-based) of a reference such as "AB12"; false when it
// is not one.
bool ParseReference(QStringView ref, int &row, int &column)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z') && c <= kMaxColumns) {
        c = c * 26 + (ref[i].unicode() - 'A' + 1);
        ++i;
    }
    int r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i].isDigit() && r <= kMaxRows) {
        r = r * 10 + ref[i].digitValue();
        ++i;
    }
    if (c == 0 || i == digits || i != ref.size() || r == 0)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// The rows being filled, with the cell slots they hold so far: a sheet
// that names a far cell in every row must not make millions of empty ones.
struct Sheet {
    Rows &rows;
    size_t cellSlots = 0;
    bool tooLarge = false;

    void Put(int row, int column, QString text)
    {
        if (text.isEmpty() || row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
            return;
        if (rows.size() <= size_t(row))
            rows.resize(size_t(row) + 1);
        auto &cells = rows[size_t(row)];
        if (cells.size() <= size_t(column)) {
            cellSlots += size_t(column) + 1 - cells.size();
            if (cellSlots > kMaxCells) {
                tooLarge = true;
                return;
            }
            cells.resize(size_t(column) + 1);
        }
        cells[size_t(column)] = std::move(text);
    }
};

const QString kTooLarge = QStringLiteral("表計算ファイルが大きすぎます。");

bool ReadSheetPart(const std::string &part, const std::vector<QString> &shared, Sheet &sheet)
{
    QXmlStreamReader xml(Raw(part));
    int row = -1, column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            int r = row, c = column + 1;
            if (!ParseReference(xml.attributes().value(QLatin1String("r")), r, c)) {
                r = row;
                c = column + 1;
            }
            row = std::max(row, r);
            column = c;
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            QString value, inlineText;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v"))
                    value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                else if (xml.name() == QLatin1String("is"))
                    inlineText = ItemText(xml);
                else
                    xml.skipCurrentElement();
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qulonglong index = value.toULongLong(&ok);
                if (ok && index < shared.size())
                    text = shared[size_t(index)];
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else {
                text = value;
            }
            sheet.Put(r, c, std::move(text));
            if (sheet.tooLarge)
                return false;
        }
    }
    return !xml.hasError();
}

} // namespace

QString CellReference(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

bool ReadXlsx(std::string_view bytes, Rows &rows, QString &error)
{
    rows.clear();
    ZipArchive zip;
    if (!zip.Open(bytes)) {
        error = kDamaged;
        return false;
    }
    std::string part;
    std::vector<QString> shared;
    if (zip.Has("xl/sharedStrings.xml")) {
        if (!zip.Read("xl/sharedStrings.xml", part)) {
            error = kDamaged;
            return false;
        }
        shared = SharedStrings(part);
    }
    Sheet sheet{rows};
    if (!zip.Read(FirstSheetPart(zip), part) || !ReadSheetPart(part, shared, sheet)) {
        rows.clear();
        error = sheet.tooLarge ? kTooLarge : kDamaged;
        return false;
    }
    return true;
}

bool ReadXls(const QString &path, Rows &rows, QString &error)
{
    rows.clear();
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        error = kDamaged;
        return false;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    Sheet sheet{rows};
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
              freexl_worksheet_dimensions(handle, &rowCount, &columnCount) == FREEXL_OK;
    for (unsigned r = 0; ok && r < rowCount && r < unsigned(kMaxRows); ++r) {
        for (unsigned c = 0; c < columnCount && c < unsigned(kMaxColumns); ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &cell) != FREEXL_OK) {
                ok = false;
                break;
            }
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = QString::number(cell.value.double_value, 'g', 15);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            sheet.Put(int(r), int(c), std::move(text));
            ok = ok && !sheet.tooLarge;
        }
    }
    freexl_close(handle);
    if (!ok) {
        rows.clear();
        error = sheet.tooLarge ? kTooLarge : kDamaged;
    }
    return ok;
}

bool ReadFirstSheet(const QString &path, Rows &rows, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileerrors::describe(file);
        return false;
    }
    const QByteArray head = file.peek(4);
    if (head.startsWith("PK\x03\x04")) {
        if (file.size() > qint64(kMaxPartBytes)) {
            error = kDamaged;
            return false;
        }
        const QByteArray bytes = file.readAll();
        return ReadXlsx(std::string_view(bytes.constData(), size_t(bytes.size())), rows, error);
    }
    if (head == QByteArray("\xD0\xCF\x11\xE0", 4)) {
        file.close();
        return ReadXls(path, rows, error);
    }
    error = kDamaged;
    return false;
}

} // namespace spreadsheet
