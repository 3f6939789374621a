#pragma once
// The class library's archive, byte for byte: little-endian values, strings
// with their length prefixes, counts, and objects with run-time class records
// (new-class tag, class references, object back-references, the big-index
// escape). Documents, parts files, clipboard data and caches use it.
//
// Reading is of untrusted data: every tag, index, class and length is checked,
// nothing reads past the end, and no allocation follows an unchecked count.
// Failures raise ArchiveException.

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class Archive;

// What went wrong while reading or writing an archive.
class ArchiveException : public std::runtime_error
{
public:
    enum Cause {
        Generic,
        ReadOnly,  // storing into an archive that loads
        WriteOnly, // loading from an archive that stores
        EndOfFile, // the data ended early
        BadIndex,  // an object or class index that was never defined
        BadClass,  // an unknown class, or a class of the wrong kind
        BadSchema, // a schema the class does not read
        BadCount,  // a count or length past what remains or past a limit
        Io,        // the device refused to read or write
        BadValue,  // a value no reader accepts (NaN or infinity)
    };
    ArchiveException(Cause cause, const std::string &what) : std::runtime_error(what), m_cause(cause) {}
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// The versionable-schema flag: a class registered with it accepts any stored
// schema and reads the schema from the archive to choose its format.
constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000u;

class CObject;

// One registered class: its stored name, schema and factory.
struct RuntimeClass {
    const char *name;                  // as stored in archives
    uint32_t schema;                   // with VERSIONABLE_SCHEMA where versionable
    const RuntimeClass *base;          // nullptr for CObject
    std::function<CObject *()> create; // nullptr for abstract classes

    bool isDerivedFrom(const RuntimeClass *other) const;
    // The registered class of that name, or nullptr.
    static const RuntimeClass *find(const std::string &name);
    static void registerClass(const RuntimeClass *cls);
    // Every registered class, by name.
    static std::vector<const RuntimeClass *> all();
};

// Base of every class that is stored through the archive's object scheme.
class CObject
{
public:
    virtual ~CObject() = default;
    virtual const RuntimeClass *GetRuntimeClass() const;
    virtual void Serialize(Archive &ar);
    bool IsKindOf(const RuntimeClass *cls) const { return GetRuntimeClass()->isDerivedFrom(cls); }
    static const RuntimeClass classCObject;
};

// Declares a serial class inside its class body; VESK_IMPLEMENT_SERIAL in one
// .cpp registers it at start-up.
#define VESK_DECLARE_SERIAL(Class)                                                                                     \
public:                                                                                                                \
    static const RuntimeClass class##Class;                                                                            \
    const RuntimeClass *GetRuntimeClass() const override                                                               \
    {                                                                                                                  \
        return &class##Class;                                                                                          \
    }                                                                                                                  \
    static CObject *CreateObject();

#define VESK_IMPLEMENT_SERIAL(Class, Base, Schema)                                                                     \
    CObject *Class::CreateObject()                                                                                     \
    {                                                                                                                  \
        return new Class;                                                                                              \
    }                                                                                                                  \
    const RuntimeClass Class::class##Class                                                                             \
    {                                                                                                                  \
#Class, (Schema), &Base::class##Base, &Class::CreateObject                                                     \
    };                                                                                                                 \
    static const bool vesk_registered_##Class = (RuntimeClass::registerClass(&Class::class##Class), true);

// An abstract class in the hierarchy (no factory, never stored by name).
#define VESK_DECLARE_DYNAMIC(Class)                                                                                    \
public:                                                                                                                \
    static const RuntimeClass class##Class;                                                                            \
    const RuntimeClass *GetRuntimeClass() const override                                                               \
    {                                                                                                                  \
        return &class##Class;                                                                                          \
    }

#define VESK_IMPLEMENT_DYNAMIC(Class, Base)                                                                            \
    const RuntimeClass Class::class##Class                                                                             \
    {                                                                                                                  \
#Class, 0xFFFFu, &Base::class##Base, nullptr                                                                   \
    };

#define RUNTIME_CLASS(Class) (&Class::class##Class)

// The document a file is read into, as far as archive readers need it.
struct ArchiveDocument {
    // Version of the file being read (768, or 1024 to 3840); new files 3840.
    uint32_t fileVersion = 0xF00;
};

class Archive
{
public:
    enum Mode { Load, Store };

    // An archive over an open device. The device must outlive the archive.
    // A loading archive reads ahead; when it goes, a seekable device is put
    // back at the first byte the archive did not consume. A storing archive
    // writes out what it buffered when it goes (Flush to see errors).
    Archive(QIODevice *device, Mode mode);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool IsLoading() const { return m_mode == Load; }
    bool IsStoring() const { return m_mode == Store; }

    // The document being read or written; nullptr for an archive that belongs
    // to no document (readers then treat the data as an old file).
    ArchiveDocument *m_pDocument = nullptr;
    // Version of the document being read: the document's file version, or 0
    // when the archive belongs to no document.
    uint32_t fileVersion() const { return m_pDocument ? m_pDocument->fileVersion : 0; }

    // The name of the file under the archive; empty for an archive on memory
    // (clipboard data, buffers).
    const QString &fileName() const { return m_strFileName; }
    void setFileName(const QString &name) { m_strFileName = name; }

    // Values, little-endian.
    Archive &operator<<(uint8_t v);
    Archive &operator<<(int8_t v);
    Archive &operator<<(uint16_t v);
    Archive &operator<<(int16_t v);
    Archive &operator<<(uint32_t v);
    Archive &operator<<(int32_t v);
    Archive &operator<<(uint64_t v);
    Archive &operator<<(int64_t v);
    Archive &operator<<(float v);
    Archive &operator<<(double v);
    Archive &operator>>(uint8_t &v);
    Archive &operator>>(int8_t &v);
    Archive &operator>>(uint16_t &v);
    Archive &operator>>(int16_t &v);
    Archive &operator>>(uint32_t &v);
    Archive &operator>>(int32_t &v);
    Archive &operator>>(uint64_t &v);
    Archive &operator>>(int64_t &v);
    Archive &operator>>(float &v);  // NaN and infinities are refused (BadValue)
    Archive &operator>>(double &v); // NaN and infinities are refused (BadValue)

    // Strings of code page 932 bytes with the 1-byte, 0xFF + 16-bit or
    // 0xFF 0xFFFF + 32-bit length prefix. A reader also accepts the 0xFF 0xFFFE
    // marker of 16-bit characters and converts them to code page 932
    // (characters it cannot hold become '?').
    Archive &operator<<(const std::string &s);
    Archive &operator>>(std::string &s);
    // The same with a limit on the length read (BadCount past it).
    void ReadString(std::string &s, size_t maxBytes);
    void WriteString(const std::string &s) { *this << s; }

    // Raw bytes.
    void Write(const void *data, size_t n);
    // Reads up to n bytes; returns how many were read (fewer only at the end).
    size_t Read(void *data, size_t n);
    // Reads exactly n bytes or raises EndOfFile.
    void ReadExact(void *data, size_t n);
    // Copies up to n of the next bytes (n at most 4096) without consuming
    // them; returns how many there were (fewer only at the end).
    size_t Peek(void *data, size_t n);
    // Reads n bytes into a new buffer, after checking n against what remains
    // (EndOfFile, before anything is allocated, when the data is shorter).
    std::vector<uint8_t> ReadBytes(size_t n);

    // Counts: 16-bit, or 0xFFFF and 32-bit.
    void WriteCount(uint32_t count);
    // Reads a count and checks it against maxCount (BadCount past it). The
    // count is not checked against what remains: reserve nothing from it.
    uint32_t ReadCount(uint32_t maxCount = 0x7FFFFFFFu);

    // Objects with their run-time class record. WriteObject accepts nullptr;
    // an object stored a second time becomes a back-reference.
    void WriteObject(const CObject *obj);
    // Reads an object; when cls is given the object must be of that class or
    // a class derived from it (BadClass otherwise). nullptr for the null tag.
    //
    // Ownership: a new object belongs to the caller once ReadObject returns;
    // store it in its owner before reading anything else. When its Serialize
    // throws, ReadObject deletes it (its destructor frees what it read so far)
    // and lets the exception go on.
    //
    // A back-reference returns an object read before. Since every object read
    // has one owner, back-references are refused (BadIndex) unless shared
    // objects were allowed; even then an object still being read cannot be
    // referred to (that would make it part of itself). Objects nested inside
    // each other more than 256 deep are refused (BadCount).
    CObject *ReadObject(const RuntimeClass *cls = nullptr);
    void setSharedObjectsAllowed(bool allowed) { m_sharedAllowed = allowed; }

    // The class library's object-list form: the count, then each object.
    template <typename Container> void WriteObjectList(const Container &objects)
    {
        WriteCount(static_cast<uint32_t>(objects.size()));
        for (const auto *obj : objects)
            WriteObject(obj);
    }
    // Reads an object list, giving each object to add() as soon as it is read,
    // so that the owner holds everything read before a failure. The count is
    // checked against what remains (every object takes at least two bytes).
    void ReadObjectList(const std::function<void(CObject *)> &add, const RuntimeClass *cls = nullptr,
                        uint32_t maxCount = 0x7FFFFFFFu);

    // A class record alone (as some readers store it).
    void WriteClass(const RuntimeClass *cls);
    const RuntimeClass *ReadClass(const RuntimeClass *expected = nullptr, uint32_t *schema = nullptr);

    // The schema of the object being read: the first fetch gives the stored
    // schema and resets it to 0xFFFFFFFF; SetObjectSchema puts it back so that
    // the next class level can fetch it again.
    uint32_t GetObjectSchema();
    void SetObjectSchema(uint32_t schema);

    // Writes out what is buffered (storing).
    void Flush();
    // Bytes left to read when the device knows its size, else a large value.
    qint64 remaining() const;

    // Objects read while loading, in index order (index 0 is the null object,
    // class records and objects lost to a failed read are nullptr); the
    // archive does not own them.
    const std::vector<CObject *> &loadedObjects() const { return m_loadArray; }

    // Called for every object or class record read: what is "class" (a new
    // class record), "object" (a new object, before its Serialize), "end"
    // (after it, with the offset of its end), "reference" (a back-reference)
    // or "null"; offset is where its tag starts. Tools print the tree with it.
    std::function<void(const char *what, const std::string &name, uint32_t schema, uint32_t index, qint64 offset)>
        traceHook;

    // The device position, counting what is buffered: the offset of the next
    // byte read or written.
    qint64 position() const;
    // The device under the archive.
    QIODevice *device() const { return m_device; }
    // Storing: writes a 32-bit value over what was written at offset (a length
    // known only once what follows it is written) and comes back to the end.
    // The device must be seekable (Io otherwise).
    void patchUInt32(qint64 offset, uint32_t value);
    // How many objects are being read inside each other right now.
    int readDepth() const { return m_depth; }

private:
    enum Slot : uint8_t { SlotNull, SlotClass, SlotReading, SlotObject, SlotDead };

    void mustLoad() const;
    void mustStore() const;
    bool fill();
    void storeRaw(const void *data, size_t n);
    void loadRaw(void *data, size_t n);
    template <typename T> void storeValue(T v);
    template <typename T> T loadValue();
    uint32_t readStringLength(bool &wide);
    const RuntimeClass *readClassTag(const RuntimeClass *expected, uint32_t &schema, uint32_t &objTag,
                                     bool allowObjectTag);
    void checkMapCount() const;
    [[noreturn]] void fail(ArchiveException::Cause cause, const std::string &what, qint64 at = -1) const;

    QIODevice *m_device;
    Mode m_mode;
    QString m_strFileName;
    std::vector<uint8_t> m_buffer;
    size_t m_bufPos = 0;
    size_t m_bufLen = 0;
    qint64 m_startPos = 0;
    qint64 m_deviceSize = 0; // loading from a seekable device: its size
    qint64 m_total = 0; // bytes consumed (loading) or produced (storing)
    uint32_t m_schema = 0xFFFFFFFFu;
    bool m_sharedAllowed = false;
    int m_depth = 0;
    // Storing: object or class pointer -> index.
    std::unordered_map<const void *, uint32_t> m_storeMap;
    uint32_t m_mapCount = 1;
    // Loading: one entry per index, shared by classes and objects.
    std::vector<CObject *> m_loadArray;
    std::vector<const RuntimeClass *> m_loadClasses;
    std::vector<uint32_t> m_loadSchemas; // the schema stored for a class entry
    std::vector<uint8_t> m_loadSlots;
};
