#include "platform/spreadsheet/SheetReader.h"
#include "platform/File.h"
#include "platform/FileErrors.h"

#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace spreadsheet {

namespace {

const QString kDamaged = QStringLiteral("表計算ファイルが壊れているか、読み込めない形式です。");
const QString kTooLarge = QStringLiteral("表計算ファイルが大きすぎます。");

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
            e.crc = Le(bytes, at + 16, 4);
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

    // Where the packed bytes of a part stand; false when the part is
    // missing or its local header does not fit the container.
    struct Part {
        std::string_view packed;
        uint32_t method = 0, size = 0, crc = 0;
    };
    bool Find(const std::string &name, Part &part) const
    {
        auto it = m_entries.find(name);
        if (it == m_entries.end())
            return false;
        const Entry &e = it->second;
        if (e.local > m_bytes.size() || m_bytes.size() - e.local < 30 || Le(m_bytes, e.local, 4) != 0x04034b50)
            return false;
        const size_t dataAt = size_t(e.local) + 30 + Le(m_bytes, e.local + 26, 2) + Le(m_bytes, e.local + 28, 2);
        if (dataAt > m_bytes.size() || m_bytes.size() - dataAt < e.packed || e.size > kMaxPartBytes)
            return false;
        if (e.method != 0 && e.method != 8)
            return false;
        // Deflate packs at most about 1:1032: a size beyond that is a lie.
        if (e.method == 0 ? e.packed != e.size : e.size / 1032 > e.packed + 1)
            return false;
        part = {m_bytes.substr(dataAt, e.packed), e.method, e.size, e.crc};
        return true;
    }

private:
    struct Entry {
        uint32_t method = 0, packed = 0, size = 0, local = 0, crc = 0;
    };
    std::string_view m_bytes;
    std::map<std::string, Entry> m_entries;
};

// One part of the container as the XML reader pulls it: inflated a block
// at a time, so that a part that inflates to hundreds of megabytes never
// stands in memory whole. The part must give exactly the stated size and
// checksum; Whole() tells, once the reader is done, whether it did.
class PartDevice : public QIODevice
{
public:
    explicit PartDevice(const ZipArchive::Part &part) : m_part(part)
    {
        m_ok = part.method == 0 || inflateInit2(&m_z, -MAX_WBITS) == Z_OK;
        m_zlib = m_ok && part.method == 8;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~PartDevice() override
    {
        if (m_zlib)
            inflateEnd(&m_z);
    }
    PartDevice(const PartDevice &) = delete;
    PartDevice &operator=(const PartDevice &) = delete;

    bool isSequential() const override { return true; }

    // Reads what the XML reader left (a part may go on after its document)
    // and answers whether the part was whole and undamaged.
    bool Whole()
    {
        char sink[16384];
        while (readData(sink, sizeof sink) > 0) {
        }
        return m_ok && m_ended;
    }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (!m_ok || m_ended || maxlen <= 0)
            return m_ok ? 0 : -1;
        const uInt room = uInt(std::min<qint64>(maxlen, 1 << 20));
        size_t got = 0;
        if (m_part.method == 0) {
            got = std::min<size_t>(room, m_part.packed.size() - m_packedAt);
            std::memcpy(data, m_part.packed.data() + m_packedAt, got);
            m_packedAt += got;
            m_ended = m_packedAt == m_part.packed.size();
        } else {
            m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_part.packed.data() + m_packedAt));
            m_z.avail_in = uInt(m_part.packed.size() - m_packedAt);
            m_z.next_out = reinterpret_cast<Bytef *>(data);
            m_z.avail_out = room;
            // Goes on only while zlib takes input without giving output.
            int rc;
            do
                rc = inflate(&m_z, Z_NO_FLUSH);
            while (rc == Z_OK && m_z.avail_out == room && m_z.avail_in > 0);
            m_packedAt = m_part.packed.size() - m_z.avail_in;
            got = room - m_z.avail_out;
            if (rc == Z_STREAM_END)
                m_ended = true;
            else if (rc != Z_OK || got == 0)
                m_ok = false; // broken, or cut short
        }
        m_total += got;
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(got));
        if (m_total > m_part.size || (m_ended && (m_total != m_part.size || m_crc != m_part.crc)))
            m_ok = false;
        return m_ok ? qint64(got) : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ZipArchive::Part m_part;
    z_stream m_z{};
    bool m_zlib = false;
    bool m_ok = false;
    bool m_ended = false;
    size_t m_packedAt = 0;
    uint64_t m_total = 0;
    uLong m_crc = crc32(0, nullptr, 0);
};

// Runs parse over the XML of a part; false when the part is missing,
// damaged, not well-formed, or parse refuses it.
template <class Parse> bool ReadPart(const ZipArchive &zip, const std::string &name, Parse parse)
{
    ZipArchive::Part part;
    if (!zip.Find(name, part))
        return false;
    PartDevice device(part);
    QXmlStreamReader xml(&device);
    const bool parsed = parse(xml);
    // A document that stopped early is damaged, whatever the reader made of
    // it so far; one that ends well must still be the whole, intact part.
    return parsed && !xml.hasError() && device.Whole();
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

// The shared strings; false when the part is damaged or holds more strings
// than a sheet has cells (tooLarge set).
bool ReadSharedStrings(const ZipArchive &zip, std::vector<QString> &strings, bool &tooLarge)
{
    return ReadPart(zip, "xl/sharedStrings.xml", [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                if (strings.size() >= kMaxCells) {
                    tooLarge = true;
                    return false;
                }
                strings.push_back(ItemText(xml));
            }
        }
        return true;
    });
}

// The part name of the workbook's first sheet, through the workbook and its
// relationships; empty when they cannot be read or do not name a part that
// is there.
std::string FirstSheetPart(const ZipArchive &zip)
{
    QString id;
    const bool workbook = ReadPart(zip, "xl/workbook.xml", [&](QXmlStreamReader &wb) {
        while (!wb.atEnd()) {
            wb.readNext();
            if (id.isEmpty() && wb.isStartElement() && wb.name() == QLatin1String("sheet")) {
                for (const auto &a : wb.attributes())
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        id = a.value().toString();
                if (id.isEmpty())
                    return false;
            }
        }
        return !id.isEmpty();
    });
    if (!workbook)
        return {};
    std::string name;
    const bool rels = ReadPart(zip, "xl/_rels/workbook.xml.rels", [&](QXmlStreamReader &rel) {
        while (!rel.atEnd()) {
            rel.readNext();
            if (name.empty() && rel.isStartElement() && rel.name() == QLatin1String("Relationship") &&
                rel.attributes().value(QLatin1String("Id")) == id) {
                const QString target = rel.attributes().value(QLatin1String("Target")).toString();
                name = target.startsWith(QLatin1Char('/')) ? target.mid(1).toStdString()
                                                           : "xl/" + target.toStdString();
            }
        }
        return true;
    });
    return rels && zip.Has(name) ? name : std::string();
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

bool ReadSheetPart(QXmlStreamReader &xml, const std::vector<QString> &shared, Sheet &sheet)
{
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
            // No spreadsheet has more rows: what goes on is no sheet of one,
            // and reading it to its end could take minutes.
            if (row >= kMaxRows) {
                sheet.tooLarge = true;
                return false;
            }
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
    return true;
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
    std::vector<QString> shared;
    bool tooLarge = false;
    if (zip.Has("xl/sharedStrings.xml") && !ReadSharedStrings(zip, shared, tooLarge)) {
        error = tooLarge ? kTooLarge : kDamaged;
        return false;
    }
    Sheet sheet{rows};
    const std::string name = FirstSheetPart(zip);
    if (name.empty() ||
        !ReadPart(zip, name, [&](QXmlStreamReader &xml) { return ReadSheetPart(xml, shared, sheet); })) {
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
    // The library opens the path itself: a pipe would hold it there.
    if (IsSpecialFile(path) || freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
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
    if (!OpenForReading(file)) {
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
