/*
 * Reads and writes files through POSIX descriptors, with a layer above that buffers reading and,
 * in text mode, turns CR LF into LF and back. Open reports failure by its result and an optional
 * exception object, while the later operations throw. StdioFile reads ahead, so the descriptor
 * stands m_len - m_pos bytes beyond the caller's position; seeking, asking for the position and
 * writing all have to allow for that. Writes are not held back in the buffer.
 */
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kStdioBuffer = 4096;
constexpr char kCtrlZ = 0x1A;
} // namespace

// The texts are literals, so nothing is allocated and the pointer stays valid after the exception
// is gone.
const char *FileException::what() const noexcept
{
    switch (m_cause) {
    case none:
        return "no error";
    case fileNotFound:
        return "file not found";
    case badPath:
        return "bad path";
    case tooManyOpenFiles:
        return "too many open files";
    case accessDenied:
        return "access denied";
    case invalidFile:
        return "invalid file";
    case directoryFull:
        return "directory full";
    case badSeek:
        return "bad seek";
    case hardIO:
        return "input or output error";
    case sharingViolation:
        return "sharing violation";
    case lockViolation:
        return "lock violation";
    case diskFull:
        return "disk full";
    case endOfFile:
        return "end of file";
    default:
        return "file error";
    }
}

int FileException::CauseFromErrno(int err)
{
    switch (err) {
    case 0:
        return none;
    case ENOENT:
        // Open turns this into badPath when the folder is what is missing.
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
        return accessDenied;
    case EBADF:
        return accessDenied; // a descriptor not open for that direction
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOLCK:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

File::~File()
{
    // Close can throw, which a destructor must not do, so the descriptor is given up through
    // Abort.
    Abort();
}

bool IsSpecialFile(const QString &path)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as special. A path that cannot be examined
    // answers false, and opening it then reports the failure.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QString CanonicalPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    // For a file that does not exist yet, the folder is resolved and the name added:
    // /a/link/new.txt, with link pointing to /b, gives /b/new.txt. If the folder is missing too,
    // the absolute path is returned with its links unresolved.
    if (const QString folder = info.absoluteDir().canonicalPath(); !folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return info.absoluteFilePath();
}

bool OpenForReading(QFile &file)
{
    if (file.isOpen())
        file.close();
    // The kind is tested before opening, because opening a pipe for reading would wait for a
    // writer.
    return !IsSpecialFile(file.fileName()) && file.open(QIODevice::ReadOnly);
}

bool File::Open(const QString &name, unsigned flags, FileException *error)
{
    if (error)
        *error = FileException();
    // A file still open from before is given up without reporting errors of its closing.
    if (IsOpen())
        Abort();
    int oflags = O_CLOEXEC;
    switch (flags & 3) {
    case modeRead:
        oflags |= O_RDONLY;
        break;
    case modeWrite:
        oflags |= O_WRONLY;
        break;
    case modeReadWrite:
        oflags |= O_RDWR;
        break;
    default:
        if (error)
            *error = FileException(FileException::genericException, EINVAL, name);
        return false;
    }
    // Creating empties an existing file unless modeNoTruncate is given as well.
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    if (name.isEmpty()) {
        if (error)
            *error = FileException(FileException::badPath, ENOENT, name);
        return false;
    }
    QByteArray path = QFile::encodeName(name);
    int fd;
    // Without waiting: a pipe would block here until someone writes to it.
    do {
        // A signal can interrupt the call before anything is opened, so it is tried again. The
        // umask reduces the 0666 permissions.
        fd = ::open(path.constData(), oflags | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since the calls below may change errno.
        int err = errno;
        int cause = FileException::CauseFromErrno(err);
        // A missing folder on the way is a bad path, not a missing file.
        if (err == ENOENT && !QFileInfo(name).absoluteDir().exists())
            cause = FileException::badPath;
        if (error)
            *error = FileException(cause, err, name);
        return false;
    }
    // A folder opens for reading on this system but is no file to the caller;
    // nor are pipes and sockets. Devices are read from by no one, and
    // written to only by whoever names one on purpose.
    struct stat st;
    // fstat examines the object that was really opened, whatever the name refers to by now. A
    // character device such as /dev/null passes for modeWrite but not for modeReadWrite.
    const bool ok = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || ((flags & 3) == modeWrite && S_ISCHR(st.st_mode)));
    if (!ok) {
        ::close(fd);
        if (error)
            *error = FileException(FileException::accessDenied, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, name);
        return false;
    }
    // Only the opening was meant not to wait; the flag is cleared, and the others kept, so that
    // reads and writes block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Reached only when all checks have passed, so a failed Open leaves the object closed.
    m_fd = fd;
    m_openFlags = flags;
    m_strFileName = name;
    return true;
}

// Does not return; the loops in Read and Write depend on that, as they would otherwise add a
// negative result to their count.
void File::ThrowErrno(int err) const
{
    throw FileException(FileException::CauseFromErrno(err), err, m_strFileName);
}

// One system call may deliver less than asked for, so it is repeated until n bytes are there or
// the file ends. A result below n therefore means the end of the file, not an error.
size_t File::Read(void *buffer, size_t n)
{
    if (!IsOpen())
        throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(m_fd, out + done, std::min<size_t>(n - done, SSIZE_MAX));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (r == 0)
            break;
        done += size_t(r);
    }
    return done;
}

// Returns only when all n bytes have been handed over; when it throws, part of them may already be
// in the file.
void File::Write(const void *buffer, size_t n)
{
    if (!IsOpen())
        throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    const auto *in = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(m_fd, in + done, std::min<size_t>(n - done, SSIZE_MAX));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        // Without progress the loop would never end, so this is reported as a full disk.
        if (r == 0)
            throw FileException(FileException::diskFull, ENOSPC, m_strFileName);
        done += size_t(r);
    }
}

int64_t File::Seek(int64_t offset, int from)
{
    if (!IsOpen())
        throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
    if (whence < 0)
        throw FileException(FileException::badSeek, EINVAL, m_strFileName);
    off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0)
        ThrowErrno(errno);
    return int64_t(r);
}

int64_t File::GetPosition() const
{
    if (!IsOpen())
        throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    // Moving by 0 from the current place changes nothing and answers the offset.
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        ThrowErrno(errno);
    return int64_t(r);
}

int64_t File::GetLength() const
{
    if (!IsOpen())
        throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        ThrowErrno(errno);
    return int64_t(st.st_size);
}

void File::Close()
{
    if (!IsOpen())
        return;
    int fd = m_fd;
    // Cleared before closing, so that after a throw the destructor does not close the same number
    // again, which might belong to another file by then.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

void File::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

StdioFile::~StdioFile()
{
    Abort();
}

bool StdioFile::Open(const QString &name, unsigned flags, FileException *error)
{
    // What was read ahead from an earlier file must not be served as part of this one.
    m_pos = m_len = 0;
    m_ctrlZ = false;
    m_text = !(flags & typeBinary);
    return File::Open(name, flags, error);
}

void StdioFile::Close()
{
    m_pos = m_len = 0;
    m_ctrlZ = false;
    File::Close();
}

// Overwrites the buffer, so it may be called only once everything in it has been consumed. False
// means the end of the file.
bool StdioFile::Refill()
{
    if (m_buf.size() < kStdioBuffer)
        m_buf.resize(kStdioBuffer);
    m_pos = 0;
    m_len = File::Read(m_buf.data(), m_buf.size());
    return m_len > 0;
}

int StdioFile::RawGet()
{
    if (m_pos == m_len && !Refill())
        return -1;
    // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
    return static_cast<unsigned char>(m_buf[m_pos++]);
}

int StdioFile::GetChar()
{
    if (!m_text)
        return RawGet();
    if (m_ctrlZ)
        return -1;
    int c = RawGet();
    if (c == kCtrlZ) {
        // The end mark stays unread, so the position stays before it.
        --m_pos;
        // Remembered so that later calls keep answering the end until a seek, Open or Close clears
        // it.
        m_ctrlZ = true;
        return -1;
    }
    if (c == '\r') {
        // If the CR was the last byte in the buffer, this refills it and the next byte sits at
        // index 0, so stepping back by one still works.
        int next = RawGet();
        if (next == '\n')
            return '\n';
        if (next >= 0)
            --m_pos; // a lone CR is kept; the next byte is read again
    }
    return c;
}

// Counts bytes after translation: in text mode the four bytes a, CR, LF, b fill three.
size_t StdioFile::Read(void *buffer, size_t n)
{
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        int c = GetChar();
        if (c < 0)
            break;
        out[done++] = char(c);
    }
    return done;
}

// The line end is consumed but not stored. An empty line answers true with empty text, and so does
// a last line without a line end with its text; false means that nothing was left.
bool StdioFile::ReadString(std::string &line)
{
    line.clear();
    int c = GetChar();
    if (c < 0)
        return false;
    while (c >= 0 && c != '\n') {
        line.push_back(char(c));
        c = GetChar();
    }
    return true;
}

void StdioFile::DropReadBuffer()
{
    // With 10 of 4096 buffered bytes consumed, the descriptor goes back by 4086 to offset 10. The
    // base Seek is named because the one of this class would subtract the unread bytes a second
    // time.
    if (m_pos < m_len)
        File::Seek(-int64_t(m_len - m_pos), current);
    m_pos = m_len = 0;
}

void StdioFile::Write(const void *buffer, size_t n)
{
    // Needed first, so that the bytes land where the reader stands and not after what was read
    // ahead.
    DropReadBuffer();
    if (!m_text) {
        File::Write(buffer, n);
        return;
    }
    const auto *in = static_cast<const char *>(buffer);
    std::string out;
    out.reserve(n + n / 16 + 2);
    for (size_t i = 0; i < n; ++i) {
        // Text is expected with bare LF ends: a, LF, b goes out as four bytes.
        if (in[i] == '\n')
            out.push_back('\r');
        out.push_back(in[i]);
    }
    File::Write(out.data(), out.size());
}

void StdioFile::WriteString(std::string_view text)
{
    Write(text.data(), text.size());
}

int64_t StdioFile::Seek(int64_t offset, int from)
{
    // The caller counts from its own position: with 4086 bytes unread, a move by 5 becomes -4081
    // for the descriptor.
    if (from == current)
        offset -= int64_t(m_len - m_pos);
    m_pos = m_len = 0;
    m_ctrlZ = false;
    return File::Seek(offset, from);
}

int64_t StdioFile::GetPosition() const
{
    // Counts bytes of the file, not translated characters, so the result can be given to Seek with
    // begin.
    return File::GetPosition() - int64_t(m_len - m_pos);
}
