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
        ReadOnly,     // storing into an archive that loads
        WriteOnly,    // loading from an archive that stores
        EndOfFile,    // the data ended early
        BadIndex,     // an object or class index that was never defined
        BadClass,     // an unknown class, or a class of the wrong kind
        BadSchema,    // a schema the class does not read
        BadCount,     // a count or length past what remains or past a limit
        Io,           // the device refused to read or write
    };
    ArchiveException(Cause cause, const std::string &what)
        : std::runtime_error(what), m_cause(cause) {}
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
    const char *name;                        // as stored in archives
    uint32_t schema;                         // with VERSIONABLE_SCHEMA where versionable
    const RuntimeClass *base;                // nullptr for CObject
    std::function<CObject *()> create;       // nullptr for abstract classes

    bool isDerivedFrom(const RuntimeClass *other) const;
    // The registered class of that name, or nullptr.
    static const RuntimeClass *find(const std::string &name);
    static void registerClass(const RuntimeClass *cls);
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
#define VESK_DECLARE_SERIAL(Class)                                      \
public:                                                                 \
    static const RuntimeClass class##Class;                             \
    const RuntimeClass *GetRuntimeClass() const override { return &class##Class; } \
    static CObject *CreateObject();

#define VESK_IMPLEMENT_SERIAL(Class, Base, Schema)                      \
    CObject *Class::CreateObject() { return new Class; }                \
    const RuntimeClass Class::class##Class{#Class, (Schema), &Base::class##Base, &Class::CreateObject}; \
    static const bool vesk_registered_##Class = (RuntimeClass::registerClass(&Class::class##Class), true);

// An abstract class in the hierarchy (no factory, never stored by name).
#define VESK_DECLARE_DYNAMIC(Class)                                     \
public:                                                                 \
    static const RuntimeClass class##Class;                             \
    const RuntimeClass *GetRuntimeClass() const override { return &class##Class; }

#define VESK_IMPLEMENT_DYNAMIC(Class, Base)                             \
    const RuntimeClass Class::class##Class{#Class, 0xFFFFu, &Base::class##Base, nullptr};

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
    Archive &operator>>(float &v);
    Archive &operator>>(double &v);   // NaN and infinities are refused

    // Strings of code page 932 bytes with the 1-byte, 0xFF + 16-bit or
    // 0xFF 0xFFFF + 32-bit length prefix. A reader also accepts the 0xFF 0xFFFE
    // marker of 16-bit characters and converts them to code page 932.
    Archive &operator<<(const std::string &s);
    Archive &operator>>(std::string &s);
    // The same with a limit on the length read (BadCount past it).
    void ReadString(std::string &s, size_t maxBytes);

    // Raw bytes.
    void Write(const void *data, size_t n);
    // Reads up to n bytes; returns how many were read (fewer only at the end).
    size_t Read(void *data, size_t n);
    // Reads exactly n bytes or raises EndOfFile.
    void ReadExact(void *data, size_t n);

    // Counts: 16-bit, or 0xFFFF and 32-bit.
    void WriteCount(uint32_t count);
    // Reads a count and checks it against maxCount (BadCount past it).
    uint32_t ReadCount(uint32_t maxCount = 0x7FFFFFFFu);

    // Objects with their run-time class record. WriteObject accepts nullptr.
    void WriteObject(const CObject *obj);
    // Reads an object; when cls is given the object must be of that class or
    // a class derived from it (BadClass otherwise). A back-reference returns
    // the object read before; nullptr for the null tag.
    CObject *ReadObject(const RuntimeClass *cls = nullptr);
    // A class record alone (as some readers store it).
    void WriteClass(const RuntimeClass *cls);
    const RuntimeClass *ReadClass(const RuntimeClass *expected = nullptr, uint32_t *schema = nullptr);

    // The schema of the object being read: the first fetch gives the stored
    // schema and resets it to 0xFFFFFFFF; SetObjectSchema puts it back so that
    // the next class level can fetch it again.
    uint32_t GetObjectSchema();
    void SetObjectSchema(uint32_t schema);

    // Writes out what is buffered (storing) and the device position.
    void Flush();
    // Bytes left to read when the device knows its size, else a large value.
    qint64 remaining() const;

    // Objects read while loading, in index order (index 0 is the null object);
    // the archive does not own them.
    const std::vector<CObject *> &loadedObjects() const { return m_loadArray; }

    // Called for every object or class record read (tools print the tree).
    std::function<void(const char *what, const std::string &name, uint32_t schema, uint32_t index, qint64 offset)>
        traceHook;

    // The device position, counting what is buffered.
    qint64 position() const;

private:
    void need(size_t n);
    void storeRaw(const void *data, size_t n);
    void loadRaw(void *data, size_t n);
    void mapObject(const void *obj);

    QIODevice *m_device;
    Mode m_mode;
    std::vector<uint8_t> m_buffer;
    size_t m_bufPos = 0;
    size_t m_bufLen = 0;
    uint32_t m_schema = 0xFFFFFFFFu;
    // Storing: object or class pointer -> index. Loading: index -> entry.
    std::unordered_map<const void *, uint32_t> m_storeMap;
    uint32_t m_mapCount = 1;
    std::vector<CObject *> m_loadArray;
    std::vector<const RuntimeClass *> m_loadClasses;  // parallel to m_loadArray
    std::vector<uint32_t> m_loadSchemas;
};
