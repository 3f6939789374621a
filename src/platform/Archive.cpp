/*
 * Reads or writes one little-endian stream over a QIODevice, through a buffer that holds bytes
 * waiting to be written or bytes read ahead. The stream operators go down through storeValue and
 * storeRaw, or up through Read, loadRaw and loadValue; counts, strings and objects are built on
 * these. Classes and objects draw their numbers from one shared counter, so reading has to number
 * them in the order in which writing did. Lengths, counts and references are checked before they
 * are used, and damage ends in an ArchiveException that carries the offset. A storing archive
 * should be flushed by its user, because the destructor swallows write errors.
 */
#include "platform/Archive.h"

#include "platform/Codepage.h"

#include <QFileDevice>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

// Tags of the object scheme.
constexpr uint16_t kNullTag = 0;
// A tag with its top bit set announces a class, one without it an object. 0x7FFF is an escape to a
// 32-bit tag, so numbers from 0x7FFF upwards take the long form. That also keeps a short class
// reference from becoming 0x8000 | 0x7FFF, which is the new-class tag.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kBigObjectTag = 0x7FFF;
// Highest number of entries one archive may map (classes and objects).
constexpr uint32_t kMaxMapCount = 0x3FFFFFFEu;
// Longest class name a class record may carry.
constexpr uint16_t kMaxClassName = 63;

// Also the most that Peek can look ahead, and the size from which Read bypasses the buffer.
constexpr size_t kBufferSize = 4096;
// Objects inside objects deeper than this are taken for damage: real data
// nests a few levels, and every level costs stack.
constexpr int kMaxDepth = 256;

// The map is built on the first call, so classes can register themselves from static initialisers
// in whatever order those run.
std::map<std::string, const RuntimeClass *> &registry()
{
    static std::map<std::string, const RuntimeClass *> classes;
    return classes;
}

} // namespace

// ---------------------------------------------------------------------------
// Run-time classes

const RuntimeClass CObject::classCObject{"CObject", 0xFFFFu, nullptr, nullptr};

const RuntimeClass *CObject::GetRuntimeClass() const
{
    return &classCObject;
}

// Adds no bytes in either direction; a class without data of its own can leave it as it is.
void CObject::Serialize(Archive &) {}

// Walks up the base chain starting with the class itself, so a class counts as derived from
// itself. A null argument gives false.
bool RuntimeClass::isDerivedFrom(const RuntimeClass *other) const
{
    for (const RuntimeClass *c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

// An unknown name gives null, which readClassTag turns into a BadClass error.
const RuntimeClass *RuntimeClass::find(const std::string &name)
{
    auto &classes = registry();
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

// The classes come in the order of their names, as the map sorts them.
std::vector<const RuntimeClass *> RuntimeClass::all()
{
    std::vector<const RuntimeClass *> out;
    for (const auto &[name, cls] : registry())
        out.push_back(cls);
    return out;
}

void RuntimeClass::registerClass(const RuntimeClass *cls)
{
    // The first class registered under a name keeps it.
    registry().emplace(cls->name, cls);
}

// ---------------------------------------------------------------------------
// Construction

Archive::Archive(QIODevice *device, Mode mode) : m_device(device), m_mode(mode), m_buffer(kBufferSize)
{
    if (!m_device)
        throw ArchiveException(ArchiveException::Io, "archive without a device");
    // A sequential device has no position to start from; for it position() counts the bytes passed
    // through instead.
    if (!m_device->isSequential())
        m_startPos = m_device->pos();
    if (auto *file = qobject_cast<QFileDevice *>(m_device))
        m_strFileName = file->fileName();
    if (m_mode == Load) {
        // Asking a file for its size is a system call; readers ask for what
        // remains before every string and list, millions of times in a big
        // document. A file is not meant to change while it is read.
        if (!m_device->isSequential())
            m_deviceSize = m_device->size();
        // Entry 0 stands for the null object. With it in place a number from the stream indexes
        // the four lists directly; they have to grow together, one entry for each class or object
        // read.
        m_loadArray.push_back(nullptr);
        m_loadClasses.push_back(nullptr);
        m_loadSchemas.push_back(0);
        m_loadSlots.push_back(SlotNull);
    }
}

// Still uses the device in both modes, so the device must outlive the archive.
Archive::~Archive()
{
    if (m_mode == Store) {
        try {
            Flush();
        } catch (const ArchiveException &) {
            // Nothing can be reported from here; callers that care call Flush.
        }
    } else if (!m_device->isSequential() && m_bufPos < m_bufLen) {
        // The buffer has usually read ahead of what was asked for. The device goes back to the
        // first byte not consumed, so that whoever reads it next continues there.
        m_device->seek(position());
    }
}

// Throws instead of returning. Without an offset the message gives the current position; the
// object readers pass the offset where the tag began, since by then the position has moved past
// it.
void Archive::fail(ArchiveException::Cause cause, const std::string &what, qint64 at) const
{
    std::string where = m_strFileName.isEmpty() ? std::string() : " in " + m_strFileName.toStdString();
    throw ArchiveException(cause, what + where + " at offset " + std::to_string(at < 0 ? position() : at));
}

void Archive::mustLoad() const
{
    if (m_mode != Load)
        throw ArchiveException(ArchiveException::WriteOnly, "reading from an archive that stores");
}

void Archive::mustStore() const
{
    if (m_mode != Store)
        throw ArchiveException(ArchiveException::ReadOnly, "writing into an archive that loads");
}

// ---------------------------------------------------------------------------
// Raw bytes

void Archive::Flush()
{
    // While loading, the buffer holds bytes read ahead, which must not be written back.
    if (m_mode != Store || m_bufPos == 0)
        return;
    qint64 n = qint64(m_bufPos);
    // Emptied before the write, so that after a failure the Flush in the destructor does not send
    // the same bytes again.
    m_bufPos = 0;
    if (m_device->write(reinterpret_cast<const char *>(m_buffer.data()), n) != n)
        fail(ArchiveException::Io, "cannot write");
}

void Archive::storeRaw(const void *data, size_t n)
{
    mustStore();
    auto *src = static_cast<const uint8_t *>(data);
    // Counted for position(), which has nothing else to go by on a sequential device.
    m_total += qint64(n);
    while (n > 0) {
        size_t chunk = std::min(n, m_buffer.size() - m_bufPos);
        std::memcpy(m_buffer.data() + m_bufPos, src, chunk);
        m_bufPos += chunk;
        src += chunk;
        n -= chunk;
        // A full buffer is written at once, so each round of the loop starts with room and makes
        // progress.
        if (m_bufPos == m_buffer.size()) {
            qint64 written = m_device->write(reinterpret_cast<const char *>(m_buffer.data()), qint64(m_bufPos));
            bool ok = written == qint64(m_bufPos);
            m_bufPos = 0;
            if (!ok)
                fail(ArchiveException::Io, "cannot write");
        }
    }
}

// Throws away what the buffer holds, so it may be called only when everything in it has been
// consumed. False means the device had nothing more to give.
bool Archive::fill()
{
    m_bufPos = 0;
    m_bufLen = 0;
    qint64 n = m_device->read(reinterpret_cast<char *>(m_buffer.data()), qint64(m_buffer.size()));
    if (n < 0)
        fail(ArchiveException::Io, "cannot read");
    m_bufLen = size_t(n);
    return n > 0;
}

// Returns fewer bytes than asked for only when the device yields none. With 100 bytes left in the
// buffer, a read of 10000 copies those 100 and asks the device for the other 9900 directly; if
// only 8000 of them arrive, the last 1900 go through the buffer.
size_t Archive::Read(void *data, size_t n)
{
    mustLoad();
    auto *dst = static_cast<uint8_t *>(data);
    size_t done = 0;
    while (done < n) {
        if (m_bufPos == m_bufLen) {
            // Large reads go straight to the device.
            if (n - done >= m_buffer.size()) {
                qint64 got = m_device->read(reinterpret_cast<char *>(dst + done), qint64(n - done));
                if (got < 0)
                    fail(ArchiveException::Io, "cannot read");
                if (got == 0)
                    break;
                done += size_t(got);
                m_total += got;
                continue;
            }
            if (!fill())
                break;
        }
        size_t chunk = std::min(n - done, m_bufLen - m_bufPos);
        std::memcpy(dst + done, m_buffer.data() + m_bufPos, chunk);
        m_bufPos += chunk;
        done += chunk;
        m_total += qint64(chunk);
    }
    return done;
}

// Copies coming bytes without consuming them and returns how many there were, fewer than asked for
// near the end or beyond the buffer size. With 10 unread bytes and 64 wanted, the 10 move to the
// front and up to 4086 more are read behind them.
size_t Archive::Peek(void *data, size_t n)
{
    mustLoad();
    n = std::min(n, m_buffer.size());
    if (m_bufLen - m_bufPos < n) {
        // The unread bytes move to the front and the rest of the buffer is
        // filled behind them; the device stays where the buffer ends.
        std::memmove(m_buffer.data(), m_buffer.data() + m_bufPos, m_bufLen - m_bufPos);
        // The number of unread bytes stays the same through the move, so position() still gives
        // the same offset.
        m_bufLen -= m_bufPos;
        m_bufPos = 0;
        while (m_bufLen < n) {
            const qint64 got =
                m_device->read(reinterpret_cast<char *>(m_buffer.data() + m_bufLen), qint64(m_buffer.size() - m_bufLen));
            if (got < 0)
                fail(ArchiveException::Io, "cannot read");
            if (got == 0)
                break;
            m_bufLen += size_t(got);
        }
    }
    n = std::min(n, m_bufLen - m_bufPos);
    // Neither m_bufPos nor m_total moves, so the next Read delivers the same bytes again.
    std::memcpy(data, m_buffer.data() + m_bufPos, n);
    return n;
}

// Either all n bytes arrive or EndOfFile is raised; in that case the front of the target may
// already be overwritten.
void Archive::loadRaw(void *data, size_t n)
{
    if (Read(data, n) != n)
        fail(ArchiveException::EndOfFile, "unexpected end of data");
}

void Archive::ReadExact(void *data, size_t n)
{
    loadRaw(data, n);
}

void Archive::Write(const void *data, size_t n)
{
    storeRaw(data, n);
}

// The device runs behind the archive while storing and ahead of it while loading, and the buffer
// makes up the difference. With the device at 4096 and 4000 bytes unread, the position is 96.
qint64 Archive::position() const
{
    if (m_device->isSequential())
        return m_startPos + m_total;
    if (m_mode == Store)
        return m_device->pos() + qint64(m_bufPos);
    return m_device->pos() - qint64(m_bufLen - m_bufPos);
}

// Overwrites four bytes written earlier, such as a length that is known only afterwards. The
// offset is one that position() gave before the value was first written.
void Archive::patchUInt32(qint64 offset, uint32_t value)
{
    mustStore();
    if (m_device->isSequential())
        fail(ArchiveException::Io, "cannot go back on this device");
    // The value may still sit in the buffer, and the device has to stand at the true end before
    // that end is noted.
    Flush();
    const qint64 end = m_device->pos();
    if (offset < 0 || offset + 4 > end)
        fail(ArchiveException::Io, "no value written at offset " + std::to_string(offset));
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    bool ok = m_device->seek(offset) && m_device->write(reinterpret_cast<const char *>(bytes), 4) == 4;
    // The seek comes first in the condition so that it runs even when the write failed; otherwise
    // later output would land in the middle of the stream.
    ok = m_device->seek(end) && ok;
    if (!ok)
        fail(ArchiveException::Io, "cannot write at offset " + std::to_string(offset));
}

// The largest qint64 means unknown, for a sequential device or a storing archive; checks against
// it then let every length pass.
qint64 Archive::remaining() const
{
    if (m_mode != Load || m_device->isSequential())
        return std::numeric_limits<qint64>::max();
    qint64 left = m_deviceSize - m_device->pos();
    return std::max<qint64>(0, left) + qint64(m_bufLen - m_bufPos);
}

std::vector<uint8_t> Archive::ReadBytes(size_t n)
{
    mustLoad();
    // Checked before anything is allocated, so a damaged length cannot ask for gigabytes. The
    // inner minimum keeps a huge size_t from turning negative in the conversion.
    if (qint64(std::min<size_t>(n, size_t(std::numeric_limits<qint64>::max()))) > remaining())
        fail(ArchiveException::EndOfFile, "a block of " + std::to_string(n) + " bytes runs past the end");
    std::vector<uint8_t> out;
    if (remaining() == std::numeric_limits<qint64>::max()) {
        // A device of unknown size: grow only by what actually arrives.
        constexpr size_t step = 1 << 20;
        // A claimed length of 1 GiB on a pipe that holds only 3 MiB fails in the fourth step, with
        // 4 MiB asked for instead of the whole.
        while (out.size() < n) {
            size_t chunk = std::min(step, n - out.size());
            size_t at = out.size();
            out.resize(at + chunk);
            loadRaw(out.data() + at, chunk);
        }
        return out;
    }
    out.resize(n);
    loadRaw(out.data(), n);
    return out;
}

// ---------------------------------------------------------------------------
// Values

template <typename T> void Archive::storeValue(T v)
{
    // The bytes are reversed on a big-endian machine, so the stream is little-endian everywhere.
    // Copying through a byte array avoids any demand on alignment.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    storeRaw(bytes, sizeof(T));
}

template <typename T> T Archive::loadValue()
{
    mustLoad();
    uint8_t bytes[sizeof(T)];
    loadRaw(bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}

// The static type of the operand alone decides how many bytes go out, so changing the type of a
// stored variable changes the format. Casts such as those in WriteCount are part of it.
Archive &Archive::operator<<(uint8_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(int8_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(uint16_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(int16_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(uint32_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(int32_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(uint64_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(int64_t v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(float v)
{
    storeValue(v);
    return *this;
}
Archive &Archive::operator<<(double v)
{
    storeValue(v);
    return *this;
}

Archive &Archive::operator>>(uint8_t &v)
{
    v = loadValue<uint8_t>();
    return *this;
}
Archive &Archive::operator>>(int8_t &v)
{
    v = loadValue<int8_t>();
    return *this;
}
Archive &Archive::operator>>(uint16_t &v)
{
    v = loadValue<uint16_t>();
    return *this;
}
Archive &Archive::operator>>(int16_t &v)
{
    v = loadValue<int16_t>();
    return *this;
}
Archive &Archive::operator>>(uint32_t &v)
{
    v = loadValue<uint32_t>();
    return *this;
}
Archive &Archive::operator>>(int32_t &v)
{
    v = loadValue<int32_t>();
    return *this;
}
Archive &Archive::operator>>(uint64_t &v)
{
    v = loadValue<uint64_t>();
    return *this;
}
Archive &Archive::operator>>(int64_t &v)
{
    v = loadValue<int64_t>();
    return *this;
}

Archive &Archive::operator>>(float &v)
{
    // Tested before the assignment, so the caller's variable keeps its old value when the number
    // is refused.
    float f = loadValue<float>();
    if (!std::isfinite(f))
        fail(ArchiveException::BadValue, "a number that is not finite");
    v = f;
    return *this;
}

Archive &Archive::operator>>(double &v)
{
    double d = loadValue<double>();
    if (!std::isfinite(d))
        fail(ArchiveException::BadValue, "a number that is not finite");
    v = d;
    return *this;
}

// ---------------------------------------------------------------------------
// Counts and strings

void Archive::WriteCount(uint32_t count)
{
    // 65534 goes out as FE FF, whereas 65535 needs the marker and goes out as FF FF FF FF 00 00.
    if (count < 0xFFFFu) {
        *this << uint16_t(count);
    } else {
        *this << uint16_t(0xFFFF) << count;
    }
}

// Each width has its highest value as the marker for the next one, from 16 to 32 to 64 bits.
uint32_t Archive::ReadCount(uint32_t maxCount)
{
    uint16_t w = loadValue<uint16_t>();
    uint64_t count = w;
    if (w == 0xFFFF) {
        uint32_t d = loadValue<uint32_t>();
        count = d;
        if (d == 0xFFFFFFFFu)
            count = loadValue<uint64_t>();
    }
    // Compared while still 64 bits wide; the limit has 32 bits, so the cast below loses nothing.
    if (count > maxCount)
        fail(ArchiveException::BadCount,
             "a count of " + std::to_string(count) + " is past the limit of " + std::to_string(maxCount));
    return uint32_t(count);
}

// Writes a length of one, three or seven bytes and then the characters without a terminator. 300
// characters start with FF 2C 01, 70000 with FF FF FF 70 11 01 00.
Archive &Archive::operator<<(const std::string &s)
{
    size_t n = s.size();
    if (n < 0xFF) {
        *this << uint8_t(n);
    } else if (n < 0xFFFE) {
        // 0xFFFE itself is the marker of 16-bit characters, so it takes the long form.
        *this << uint8_t(0xFF) << uint16_t(n);
    } else {
        // A 32-bit length of 0xFFFFFFFF is refused by readStringLength, so it is not written
        // either.
        if (n >= 0xFFFFFFFFu)
            throw ArchiveException(ArchiveException::BadCount, "string too long for an archive");
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << uint32_t(n);
    }
    storeRaw(s.data(), n);
    return *this;
}

// FF FE FF before the length marks 16-bit characters: FF FE FF 05 means five characters, which are
// ten bytes. Without that marker the result counts bytes.
uint32_t Archive::readStringLength(bool &wide)
{
    wide = false;
    uint8_t b = loadValue<uint8_t>();
    if (b < 0xFF)
        return b;
    uint16_t w = loadValue<uint16_t>();
    if (w == 0xFFFE) {
        // 16-bit characters: the length starts over in characters.
        wide = true;
        b = loadValue<uint8_t>();
        if (b < 0xFF)
            return b;
        w = loadValue<uint16_t>();
    }
    if (w < 0xFFFF)
        return w;
    uint32_t d = loadValue<uint32_t>();
    if (d < 0xFFFFFFFFu)
        return d;
    fail(ArchiveException::BadCount, "a string length beyond 32 bits");
}

// Narrow strings up to this length are read in one piece whatever the
// device: no larger than the blocks ReadBytes grows by on a device of
// unknown size.
constexpr uint64_t kDirectRead = 1 << 20;

// Accepts both character widths and delivers narrow text, converting the wide form. The target is
// assigned only once everything has been read and checked, so it keeps its old value when an
// exception is raised.
void Archive::ReadString(std::string &s, size_t maxBytes)
{
    mustLoad();
    bool wide = false;
    // Held in 64 bits so that doubling a 32-bit count of characters cannot overflow.
    uint64_t len = readStringLength(wide);
    uint64_t bytes = wide ? len * 2 : len;
    if (!wide && len > maxBytes)
        fail(ArchiveException::BadCount,
             "a string of " + std::to_string(len) + " bytes is past the limit of " + std::to_string(maxBytes));
    // Two 16-bit units give at least one byte in code page 932.
    if (wide && len / 2 > maxBytes)
        fail(ArchiveException::BadCount, "a string of " + std::to_string(len) + " characters is past the limit");
    if (!wide && len <= kDirectRead) {
        // Most cells of a record are empty, and the rest short: they go
        // straight into the string, without a block of their own on the way.
        if (len == 0) {
            s.clear();
            return;
        }
        // Comes before the allocation, as in ReadBytes.
        if (qint64(len) > remaining())
            fail(ArchiveException::EndOfFile, "a block of " + std::to_string(len) + " bytes runs past the end");
        std::string direct(size_t(len), '\0');
        loadRaw(direct.data(), size_t(len));
        s = std::move(direct);
        return;
    }
    std::vector<uint8_t> raw = ReadBytes(size_t(bytes));
    if (!wide) {
        s.assign(reinterpret_cast<const char *>(raw.data()), raw.size());
        return;
    }
    QString text(qsizetype(len), Qt::Uninitialized);
    for (size_t i = 0; i < len; ++i)
        text[qsizetype(i)] = QChar(char16_t(raw[2 * i] | (raw[2 * i + 1] << 8)));
    std::string converted = codepage::fromUnicodeLossy(text);
    // The check before reading was only a lower bound: with a limit of 10 bytes, 21 characters
    // pass it. The true size is known only after the conversion.
    if (converted.size() > maxBytes)
        fail(ArchiveException::BadCount, "a string is past the limit of " + std::to_string(maxBytes) + " bytes");
    s = std::move(converted);
}

// Sets no limit of its own; what remains in the device is the only bound.
Archive &Archive::operator>>(std::string &s)
{
    ReadString(s, std::numeric_limits<size_t>::max());
    return *this;
}

// ---------------------------------------------------------------------------
// Objects

uint32_t Archive::GetObjectSchema()
{
    // Hands the schema out once and then forgets it, so a Serialize that needs it twice must keep
    // it. Nested objects do not disturb it, because ReadObject puts it back after each of them.
    uint32_t schema = m_schema;
    m_schema = 0xFFFFFFFFu;
    return schema;
}

void Archive::SetObjectSchema(uint32_t schema)
{
    m_schema = schema;
}

// Has to run before a number is taken. Storing and loading share the limit, which also keeps
// numbers clear of the top bit that marks a class.
void Archive::checkMapCount() const
{
    if (m_mapCount >= kMaxMapCount)
        fail(ArchiveException::BadIndex, "too many objects in one archive");
}

// The first use of a class writes its schema and name, later uses only its number: class 5 becomes
// 0x8005, class 0x7FFF becomes 0x7FFF followed by 0x80007FFF.
void Archive::WriteClass(const RuntimeClass *cls)
{
    mustStore();
    // A class without a create function could not be made again on loading, so it is refused here;
    // CObject itself is such a class.
    if (!cls || !cls->create || (cls->schema & ~VERSIONABLE_SCHEMA) == 0xFFFFu)
        throw ArchiveException(ArchiveException::BadClass,
                               std::string("class ") + (cls ? cls->name : "(none)") + " cannot be stored");
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        uint32_t index = it->second;
        if (index < kBigObjectTag) {
            *this << uint16_t(kClassTag | index);
        } else {
            *this << kBigObjectTag << uint32_t(kBigClassTag | index);
        }
        return;
    }
    size_t nameLen = std::strlen(cls->name);
    if (nameLen > kMaxClassName)
        throw ArchiveException(ArchiveException::BadClass, std::string("class name too long: ") + cls->name);
    *this << kNewClassTag << uint16_t(cls->schema) << uint16_t(nameLen);
    storeRaw(cls->name, nameLen);
    checkMapCount();
    m_storeMap.emplace(cls, m_mapCount++);
}

// A new object is its class tag followed by what Serialize writes; it gets no tag of its own. If
// its class has number 1 and is new, the object becomes 2, and the next object of that class
// writes 0x8001 and becomes 3.
void Archive::WriteObject(const CObject *obj)
{
    mustStore();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // Objects are known by their address, so a stored object must stay alive as long as the
    // archive: another one created at the same address would be written as a reference to it.
    auto it = m_storeMap.find(obj);
    if (it != m_storeMap.end()) {
        uint32_t index = it->second;
        if (index < kBigObjectTag) {
            *this << uint16_t(index);
        } else {
            *this << kBigObjectTag << index;
        }
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    checkMapCount();
    // Numbered before Serialize runs, so that a pointer back to this object writes a reference
    // instead of recursing without end, and so that the objects inside get higher numbers.
    m_storeMap.emplace(obj, m_mapCount++);
    // Serialize does not change what it stores; the class library's signature
    // takes a non-const object for both directions.
    const_cast<CObject *>(obj)->Serialize(*this);
}

// Returns the class that the next tag names, reading its record if it is new. For null or a
// reference to an object it returns null and leaves the number in objTag, provided the caller
// allows that.
const RuntimeClass *Archive::readClassTag(const RuntimeClass *expected, uint32_t &schema, uint32_t &objTag,
                                          bool allowObjectTag)
{
    mustLoad();
    qint64 offset = position();
    uint16_t wTag = loadValue<uint16_t>();
    // The short form is widened to the long one, so 0x8005 becomes 0x80000005 and 0x0005 stays 5.
    uint32_t tag;
    if (wTag == kBigObjectTag)
        tag = loadValue<uint32_t>();
    else
        tag = (uint32_t(wTag & kClassTag) << 16) | (wTag & ~kClassTag);
    objTag = tag;

    if (!(tag & kBigClassTag)) {
        if (!allowObjectTag)
            fail(ArchiveException::BadIndex, "an object where a class record was expected", offset);
        return nullptr;
    }

    const RuntimeClass *cls = nullptr;
    // Tests the 16-bit word because the widened tag is ambiguous: 0xFFFF becomes 0x80007FFF, which
    // is also the long reference to class 0x7FFF.
    if (wTag == kNewClassTag) {
        uint16_t storedSchema = loadValue<uint16_t>();
        uint16_t nameLen = loadValue<uint16_t>();
        if (nameLen > kMaxClassName)
            fail(ArchiveException::BadClass, "a class name of " + std::to_string(nameLen) + " bytes", offset);
        char name[kMaxClassName + 1];
        loadRaw(name, nameLen);
        name[nameLen] = 0;
        std::string className(name, nameLen);
        cls = RuntimeClass::find(className);
        if (!cls || !cls->create)
            fail(ArchiveException::BadClass, "unknown class \"" + className + "\"", offset);
        // A class flagged as versionable takes any stored schema and has to sort out the
        // differences itself; for the others it must match exactly.
        if ((cls->schema & ~VERSIONABLE_SCHEMA) != storedSchema && !(cls->schema & VERSIONABLE_SCHEMA))
            fail(ArchiveException::BadSchema,
                 "class " + className + " stored with schema " + std::to_string(storedSchema), offset);
        schema = storedSchema;
        checkMapCount();
        // The class takes its number here, before the object that follows it, just as in
        // WriteClass.
        uint32_t index = m_mapCount++;
        m_loadArray.push_back(nullptr);
        m_loadClasses.push_back(cls);
        m_loadSchemas.push_back(storedSchema);
        m_loadSlots.push_back(SlotClass);
        if (traceHook)
            traceHook("class", cls->name, storedSchema, index, offset);
    } else {
        uint32_t index = tag & ~kBigClassTag;
        // The slot must hold a class: objects share the same numbers, and their entry in
        // m_loadClasses is null.
        if (index == 0 || index >= m_loadSlots.size() || m_loadSlots[index] != SlotClass)
            fail(ArchiveException::BadIndex, "a reference to class " + std::to_string(index) + " that was never read",
                 offset);
        cls = m_loadClasses[index];
        schema = m_loadSchemas[index];
    }

    if (expected && !cls->isDerivedFrom(expected))
        fail(ArchiveException::BadClass,
             std::string("class ") + cls->name + " where " + expected->name + " was expected", offset);
    return cls;
}

// Without a place for the schema it is left for GetObjectSchema, replacing whatever was waiting
// there.
const RuntimeClass *Archive::ReadClass(const RuntimeClass *expected, uint32_t *schema)
{
    uint32_t storedSchema = 0;
    uint32_t tag = 0;
    const RuntimeClass *cls = readClassTag(expected, storedSchema, tag, false);
    if (schema)
        *schema = storedSchema;
    else
        m_schema = storedSchema;
    return cls;
}

// Gives null, a newly created object or, where sharing is allowed, one already read. In the last
// case the same pointer has been returned before, so the caller must not treat it as a second
// object to delete.
CObject *Archive::ReadObject(const RuntimeClass *cls)
{
    mustLoad();
    qint64 offset = position();
    uint32_t schema = 0;
    uint32_t tag = 0;
    const RuntimeClass *objClass = readClassTag(cls, schema, tag, true);

    if (!objClass) {
        if (tag == 0) {
            if (traceHook)
                traceHook("null", std::string(), 0, 0, offset);
            return nullptr;
        }
        if (tag >= m_loadSlots.size() || m_loadSlots[tag] == SlotClass || m_loadSlots[tag] == SlotDead)
            fail(ArchiveException::BadIndex, "a reference to object " + std::to_string(tag) + " that was never read",
                 offset);
        if (m_loadSlots[tag] == SlotReading)
            fail(ArchiveException::BadIndex, "a reference to object " + std::to_string(tag) + " from inside itself",
                 offset);
        if (!m_sharedAllowed)
            fail(ArchiveException::BadIndex, "a second reference to object " + std::to_string(tag), offset);
        CObject *obj = m_loadArray[tag];
        // A reference carries no class tag, so readClassTag had nothing to compare with the
        // expected class.
        if (cls && !obj->IsKindOf(cls))
            fail(ArchiveException::BadClass,
                 std::string("object of class ") + obj->GetRuntimeClass()->name + " where " + cls->name +
                     " was expected",
                 offset);
        if (traceHook)
            traceHook("reference", obj->GetRuntimeClass()->name, 0, tag, offset);
        return obj;
    }

    checkMapCount();
    if (m_depth >= kMaxDepth)
        fail(ArchiveException::BadCount, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
    CObject *obj = objClass->create();
    if (!obj)
        fail(ArchiveException::BadClass, std::string("class ") + objClass->name + " cannot be created", offset);
    uint32_t index = m_mapCount++;
    // Entered before Serialize, so that the number precedes those of the objects inside, as in
    // WriteObject. SlotReading bars references to it until it is complete.
    m_loadArray.push_back(obj);
    m_loadClasses.push_back(nullptr);
    m_loadSchemas.push_back(0);
    m_loadSlots.push_back(SlotReading);
    if (traceHook)
        traceHook("object", objClass->name, schema, index, offset);

    // Every object read inside this one sets m_schema too, so the outer value is kept and put back
    // on both ways out.
    uint32_t savedSchema = m_schema;
    m_schema = schema;
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        // The object and everything read inside it go; nothing may refer to
        // them any more. Class records read meanwhile stay valid.
        delete obj;
        // Objects read inside have higher numbers. If object 5 fails after class 6 and object 7
        // were read, slots 5 and 7 become dead and 6 can still be referred to.
        for (size_t i = index; i < m_loadSlots.size(); ++i) {
            if (m_loadSlots[i] != SlotClass) {
                m_loadSlots[i] = SlotDead;
                m_loadArray[i] = nullptr;
            }
        }
        m_schema = savedSchema;
        throw;
    }
    --m_depth;
    m_schema = savedSchema;
    // Only from here on can a later tag refer to the object.
    m_loadSlots[index] = SlotObject;
    if (traceHook)
        traceHook("end", objClass->name, schema, index, position());
    return obj;
}

void Archive::ReadObjectList(const std::function<void(CObject *)> &add, const RuntimeClass *cls, uint32_t maxCount)
{
    uint32_t count = ReadCount(maxCount);
    // Each entry takes at least its two-byte tag, so 100 remaining bytes can hold 50 objects at
    // most.
    if (qint64(count) * 2 > remaining())
        fail(ArchiveException::BadCount, "a list of " + std::to_string(count) + " objects runs past the end");
    // Entries are handed over one by one, null ones included. When a later one fails, those
    // already passed to add stay with the caller.
    for (uint32_t i = 0; i < count; ++i)
        add(ReadObject(cls));
}
