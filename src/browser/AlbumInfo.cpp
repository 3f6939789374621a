/*
 * Turns the text of an album index into a tree of albums, finds albums in that tree by name, and
 * reads and writes the thumbnail cache in an album's folder. LoadAlbumIndex hands the file's bytes
 * and its folder to ParseAlbumIndex, which sets the folder, disc number and index location in the
 * leaves only. ReadAlbumThumbnails later joins those values into a path and passes the cache's
 * bytes to ParseThumbnailCache. BuildThumbnailCache writes the layout that parser expects, so the
 * two must change together.
 */
#include "browser/AlbumInfo.h"

#include "platform/Codepage.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kCacheHeaderSize = 284;
constexpr size_t kEntryHeaderSize = 284;
// The name field is followed by two 32-bit numbers, the thumbnail's size at 276 and a has-data
// flag at 280, which completes the 284 bytes of an entry header.
constexpr size_t kEntryNameSize = 276;
constexpr char kCacheSignature[] = "FPB Ver.2";
// An index file is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxIndexBytes = 4 << 20;
constexpr qint64 kMaxCacheBytes = 256 << 20;

QByteArray Sjis(const char *utf8)
{
    const std::optional<std::string> s = codepage::fromUtf8(utf8);
    return s ? QByteArray::fromStdString(*s) : QByteArray();
}

// Accepts both LF and CRLF ends, dropping at most one CR per line. Empty lines inside the text are
// kept, so the header lines stay at their fixed positions, but a final newline adds no extra line:
// "a\r\n\nb\n" gives "a", "" and "b".
std::vector<QByteArray> SplitLines(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::unique_ptr<CAlbumInfo> Leaf(const std::string &name, int disc, const QString &root, const std::string &folder)
{
    auto a = std::make_unique<CAlbumInfo>();
    a->name = name;
    a->discNumber = disc;
    a->rootFolder = root;
    a->folder = folder;
    return a;
}

std::unique_ptr<CAlbumInfo> Branch(const std::string &name)
{
    auto a = std::make_unique<CAlbumInfo>();
    a->name = name;
    return a;
}

// Inflates exactly n bytes into out; false when the stream or the input ends
// first or is damaged.
bool InflateExact(z_stream &zs, const QByteArray &input, qsizetype &inPos, uint8_t *out, size_t n)
{
    // zs and inPos carry over between calls, so one stream can be read in portions: input that
    // zlib has not used yet stays in avail_in and is taken first by the next call.
    zs.next_out = out;
    zs.avail_out = uInt(n);
    while (zs.avail_out > 0) {
        if (zs.avail_in == 0) {
            if (inPos >= input.size())
                return false;
            const qsizetype take = std::min<qsizetype>(input.size() - inPos, 0x20000);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData() + inPos));
            zs.avail_in = uInt(take);
            inPos += take;
        }
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            return zs.avail_out == 0;
        if (rc != Z_OK)
            return false;
    }
    return true;
}

} // namespace

CAlbumInfo *CAlbumInfo::FindChild(const std::string &childName) const
{
    for (const auto &c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

QString CAlbumInfo::AlbumFolder() const
{
    // An album of sub-albums names no folder: reading "its" cache would
    // look relative to whatever the current folder is.
    if (!children.empty() || rootFolder.isEmpty())
        return {};
    // Converted before the separators are replaced, since a backslash byte can be half of a
    // double-byte character. With root "/data", the folder "a\b" gives "/data/a/b".
    QString rel = codepage::toUnicode(folder);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(rootFolder).filePath(rel));
}

QByteArray AlbumIndexHeader(AlbumIndexKind kind)
{
    if (kind == AlbumIndexKind::Album) {
        const QByteArray rule = ';' + QByteArray(41, '=') + ';';
        return rule + '\n' + ";    " + Sjis("Vesk アルバム管理ファイル") + "      ;\n" + rule;
    }
    const QByteArray rule = ';' + QByteArray(51, '=') + ';';
    return rule + '\n' + ";    " + Sjis("スタンプ インデックスファイル") + QByteArray(18, ' ') + ";\n" + rule;
}

std::vector<std::unique_ptr<CAlbumInfo>> ParseAlbumIndex(const QByteArray &bytes, AlbumIndexKind kind,
                                                         const QString &root)
{
    std::vector<std::unique_ptr<CAlbumInfo>> albums;
    const std::vector<QByteArray> lines = SplitLines(bytes);
    const std::vector<QByteArray> header = SplitLines(AlbumIndexHeader(kind));
    // Lines 1, 2 and 4 are fixed; line 3 is free.
    if (lines.size() < 4 || lines[0] != header[0] || lines[1] != header[1] || lines[3] != header[2])
        return albums;
    // Fields are cut from both ends. "A,B,C,x\y,3" gives disc 3, name1 "A" and the remainder
    // "B,C,x\y", whose first and last commas enclose name3 "C". In "A,B,x,3" the remainder "B,x"
    // has a single comma, so a equals b and name3 is empty. Lines with fewer than three commas or
    // an empty first name are skipped.
    for (size_t i = 4; i < lines.size(); ++i) {
        const std::string line = lines[i].toStdString();
        const size_t last = line.rfind(',');
        if (last == std::string::npos)
            continue;
        // atoi yields 0 for text that is not a number, and a negative number is raised to 0, which
        // ParseThumbnailCache takes as no numbered disc.
        const int disc = std::max(0, std::atoi(line.c_str() + last + 1));
        const std::string rest = line.substr(0, last);
        const size_t first = rest.find(',');
        if (first == std::string::npos)
            continue;
        const std::string name1 = rest.substr(0, first);
        const std::string remainder = rest.substr(first + 1);
        const size_t a = remainder.find(','), b = remainder.rfind(',');
        if (name1.empty() || a == std::string::npos)
            continue;
        const std::string name2 = remainder.substr(0, a);
        const std::string name3 = a == b ? std::string() : remainder.substr(a + 1, b - a - 1);
        const std::string folder = remainder.substr(b + 1);
        // The album named by name2: of pictures, or holding name3's.
        auto subAlbum = [&] {
            if (name3.empty())
                return Leaf(name2, disc, root, folder);
            auto branch = Branch(name2);
            branch->children.push_back(Leaf(name3, disc, root, folder));
            return branch;
        };

        // The first line to define a name wins. An album read as a leaf does not gain children
        // later, and one with children does not become a leaf, so a node holds either pictures or
        // albums, which AlbumFolder relies on.
        CAlbumInfo *top = FindAlbum(albums, name1);
        if (!top) {
            if (name2.empty()) {
                albums.push_back(Leaf(name1, disc, root, folder));
                continue;
            }
            auto album = Branch(name1);
            album->children.push_back(subAlbum());
            albums.push_back(std::move(album));
            continue;
        }
        if (top->children.empty() || name2.empty())
            continue;
        CAlbumInfo *child = top->FindChild(name2);
        if (!child) {
            top->children.push_back(subAlbum());
        } else if (!name3.empty() && !child->children.empty() && !child->FindChild(name3)) {
            child->children.push_back(Leaf(name3, disc, root, folder));
        }
    }
    return albums;
}

std::vector<std::unique_ptr<CAlbumInfo>> LoadAlbumIndex(const QString &path, AlbumIndexKind kind)
{
    QFile file(path);
    if (!OpenForReading(file) || file.size() > kMaxIndexBytes)
        return {};
    return ParseAlbumIndex(file.readAll(), kind, QFileInfo(path).absolutePath());
}

CAlbumInfo *FindAlbum(const std::vector<std::unique_ptr<CAlbumInfo>> &albums, const std::string &name)
{
    for (const auto &a : albums)
        if (a->name == name)
            return a.get();
    return nullptr;
}

CAlbumInfo *FindAlbumByPath(const std::vector<std::unique_ptr<CAlbumInfo>> &albums, const std::string &path)
{
    // Text after a third comma is ignored, and an empty name ends the walk: "A,,C" gives album A
    // and "A,B," gives its child B.
    std::vector<std::string> names;
    size_t start = 0;
    while (names.size() < 3) {
        const size_t comma = path.find(',', start);
        names.push_back(path.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    CAlbumInfo *album = FindAlbum(albums, names[0]);
    for (size_t i = 1; album && i < names.size() && !names[i].empty(); ++i)
        album = album->FindChild(names[i]);
    return album;
}

std::vector<std::unique_ptr<CAlbumObj>> ParseThumbnailCache(const QByteArray &bytes, const QString &folder,
                                                            const std::string &discFolder, int disc,
                                                            uint64_t maxBytes)
{
    std::vector<std::unique_ptr<CAlbumObj>> records;
    // The signature with its closing zero, as the header stores it.
    if (size_t(bytes.size()) < kCacheHeaderSize ||
        !bytes.startsWith(QByteArrayView(kCacheSignature, qsizetype(sizeof kCacheSignature))))
        return records;
    const auto *head = reinterpret_cast<const uint8_t *>(bytes.constData());
    const unsigned count = GetLE16(head + 280);
    const QByteArray stream = bytes.mid(qsizetype(kCacheHeaderSize));
    // Records store their path in the code page, so a folder that cannot be encoded would produce
    // paths that lead elsewhere; it yields no records.
    if (!codepage::canEncode(folder))
        return records;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return records;
    qsizetype inPos = 0;
    uint64_t held = 0;
    // The disc number goes into bits 8 to 15 of the flags: disc 3 gives 0x300, disc 300 is capped
    // at 255 and gives 0xFF00, and 0 is replaced by kNoDisc.
    const uint32_t discBits = uint32_t(disc > 0 ? std::min(disc, 255) : int(CAlbumObj::kNoDisc)) << 8;
    for (unsigned i = 0; i < count; ++i) {
        uint8_t entry[kEntryHeaderSize];
        // The loop uses break where reading cannot go on, and continue where the next entry still
        // lines up. Either way inflateEnd runs below, which a return from inside would skip.
        if (!InflateExact(zs, stream, inPos, entry, sizeof entry))
            break;
        // Deflate expands by at most about 1032 to 1, which is what bounds n below: with 100 bytes
        // left, a size above 103264 is refused.
        const uint32_t n = GetLE32(entry + 276);
        const uint32_t hasData = GetLE32(entry + 280);
        if (hasData == 0)
            continue;
        // The size comes from the file: no block is made for more than a
        // thumbnail can be, and none beyond what the stream could still give.
        if (n > kMaxThumbnailBytes || uint64_t(n) > uint64_t(stream.size() - inPos + zs.avail_in) * 1032 + 64)
            break;
        // Nor more in all than a list of thumbnails may hold.
        if (n > maxBytes - held)
            break;
        // held cannot exceed maxBytes, thanks to the check above, so the subtraction there does
        // not wrap. Blocks that SetThumbnail rejects below count as well.
        held += n;
        MemBlock dib = MemBlock::Alloc(n);
        if (!dib || !InflateExact(zs, stream, inPos, dib.data(), n))
            break;
        const std::string fullName(reinterpret_cast<const char *>(entry),
                                   strnlen(reinterpret_cast<const char *>(entry), kEntryNameSize));
        auto record = std::make_unique<CAlbumObj>();
        // On success the block moves into the record. A failure drops only this entry, since its
        // bytes have been consumed and the next header follows.
        if (!record->SetThumbnail(dib))
            continue;
        record->m_strFileName = FileNameOfPath(fullName);
        const QString file = QDir(folder).filePath(codepage::toUnicode(record->m_strFileName));
        record->m_strPath = codepage::fromUnicodeLossy(file);
        record->m_strFolder = discFolder;
        record->m_nMetafile = IsMetafileName(record->m_strFileName) ? 1 : 0;
        record->m_dwFlags |= discBits;
        records.push_back(std::move(record));
    }
    inflateEnd(&zs);
    return records;
}

std::vector<std::unique_ptr<CAlbumObj>> ReadAlbumThumbnails(const CAlbumInfo &album)
{
    const QString folder = album.AlbumFolder();
    if (folder.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(QLatin1String(kThumbCacheName)));
    if (!OpenForReading(file) || file.size() > kMaxCacheBytes)
        return {};
    return ParseThumbnailCache(file.readAll(), folder, album.folder, album.discNumber);
}

QByteArray BuildThumbnailCache(const std::vector<ThumbCacheEntry> &entries)
{
    QByteArray raw;
    for (const ThumbCacheEntry &e : entries) {
        QByteArray head(int(kEntryHeaderSize), '\0');
        // Copying at most 275 bytes leaves a closing zero in the field; longer names are cut.
        std::memcpy(head.data(), e.fileName.data(), std::min(e.fileName.size(), kEntryNameSize - 1));
        auto *p = reinterpret_cast<uint8_t *>(head.data());
        PutLE32(p + 276, uint32_t(e.dib.size()));
        PutLE32(p + 280, e.dib ? 1u : 0u);
        raw += head;
        if (e.dib)
            raw.append(reinterpret_cast<const char *>(e.dib.data()), qsizetype(e.dib.size()));
    }
    uLongf bound = compressBound(uLong(raw.size()));
    QByteArray z(qsizetype(bound), '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &bound, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    z.resize(qsizetype(bound));
    QByteArray header(int(kCacheHeaderSize), '\0');
    std::memcpy(header.data(), kCacheSignature, sizeof kCacheSignature);
    PutLE16(reinterpret_cast<uint8_t *>(header.data()) + 280, uint16_t(entries.size()));
    return header + z;
}
