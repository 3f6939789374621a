#pragma once
// Files with the behaviour the readers and writers of the program expect:
// failures raise FileException with a cause code, and text mode reads and
// writes the CR LF line ends and the Ctrl-Z end mark of the files the program
// exchanges, whatever the host's own convention.

#include <QString>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

class QFile;

// Why a file operation failed. The numbering is kept by callers as a plain
// error code (see CLbFile), so it must not change.
class FileException : public std::exception
{
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    FileException() = default;
    FileException(int cause, int osError, const QString &fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
    {
    }
    const char *what() const noexcept override;

    // The cause that a system error number stands for.
    static int CauseFromErrno(int err);

    int m_cause = none;
    int m_lOsError = 0;
    QString m_strFileName;
};

// True when path names something that is there but is no regular file: a
// device, a pipe, a socket or a folder. The program reads documents and
// pictures only from regular files (opening a pipe waits for a writer) and
// never replaces anything else with a file of its own.
bool IsSpecialFile(const QString &path);

// Opens file (its name set) read-only when it names a regular file. Every
// reader of a file the user names opens it through here: a pipe would hold
// the program in the open until someone writes to it. When the file is
// refused it stays closed, and fileerrors::describe says why.
bool OpenForReading(QFile &file);

// The one name of a file however it is reached: symbolic links and "." and
// ".." resolved. A file that does not exist (yet) takes its folder's name
// with its own; without that folder, the absolute path.
QString CanonicalPath(const QString &path);

// An unbuffered file over a descriptor. Read, Write and Seek raise
// FileException; Open reports through its result and an optional record.
class File
{
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    File() = default;
    // Closes the file; errors on closing are ignored here.
    virtual ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Opens name with the given flags (sharing flags are accepted and have no
    // effect); only a regular file opens, or a device for writing. On
    // failure answers false and fills error when given.
    virtual bool Open(const QString &name, unsigned flags, FileException *error = nullptr);
    // Reads up to n bytes; fewer only at the end of the file.
    virtual size_t Read(void *buffer, size_t n);
    virtual void Write(const void *buffer, size_t n);
    // Moves the file position; answers the new position from the start.
    virtual int64_t Seek(int64_t offset, int from);
    void SeekToBegin() { Seek(0, begin); }
    int64_t SeekToEnd() { return Seek(0, end); }
    virtual int64_t GetPosition() const;
    int64_t GetLength() const;
    virtual void Close();
    // Closes without raising anything.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const QString &GetFilePath() const { return m_strFileName; }

protected:
    [[noreturn]] void ThrowErrno(int err) const;

    int m_fd = -1;
    unsigned m_openFlags = 0;
    QString m_strFileName;
};

// A buffered file with line access. Opened with typeText (the default when
// neither type flag is given), reading turns CR LF into LF and ends at the
// first Ctrl-Z, and writing turns LF into CR LF. With typeBinary the bytes
// pass unchanged.
class StdioFile : public File
{
public:
    StdioFile() = default;
    ~StdioFile() override;

    bool Open(const QString &name, unsigned flags, FileException *error = nullptr) override;
    size_t Read(void *buffer, size_t n) override;
    void Write(const void *buffer, size_t n) override;
    int64_t Seek(int64_t offset, int from) override;
    int64_t GetPosition() const override;
    void Close() override;

    // Reads one line without its line feed; false at the end of the file
    // when nothing of a line was left.
    bool ReadString(std::string &line);
    // Writes text as it stands (text mode turns each LF into CR LF).
    void WriteString(std::string_view text);

    bool IsTextMode() const { return m_text; }

private:
    // Next byte after text-mode translation, or -1 at the end.
    int GetChar();
    int RawGet();
    bool Refill();
    void DropReadBuffer();

    bool m_text = true;
    bool m_ctrlZ = false;    // text mode met the end mark
    std::vector<char> m_buf; // raw bytes read ahead
    size_t m_pos = 0;
    size_t m_len = 0;
};
