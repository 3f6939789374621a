/*
 * Turns file exceptions into return values with the cause kept in m_nError, and adds byte-wise
 * access through one buffer. BeginBuffer fixes the direction, GetByte or PutByte works on the
 * buffer, and Flush or EndBuffer settles what is left. While reading, m_nCount is the number of
 * bytes loaded; while writing, the number still waiting.
 */
#include "foundation/LbFile.h"

#include "platform/TempFiles.h"

#include <cstring>
#include <new>

CLbFile::~CLbFile()
{
    // Waiting bytes are dropped here, not written; a writer has to call EndBuffer first.
    m_buffer.reset();
}

bool CLbFile::SetError(const FileException &e)
{
    m_nError = e.m_cause;
    return e.m_cause == FileException::none;
}

bool CLbFile::Open(const QString &name, unsigned flags)
{
    return Open(name, flags, nullptr);
}

bool CLbFile::Open(const QString &name, unsigned flags, FileException *error)
{
    FileException e;
    bool ok = File::Open(name, flags, &e);
    if (error)
        *error = e;
    // A successful open leaves an older error code in place.
    return ok || SetError(e);
}

size_t CLbFile::ReadNoThrow(void *buffer, size_t count)
{
    try {
        return Read(buffer, count);
    } catch (const FileException &e) {
        SetError(e);
        return 0;
    }
}

bool CLbFile::WriteNoThrow(const void *buffer, size_t count)
{
    try {
        Write(buffer, count);
        return true;
    } catch (const FileException &e) {
        return SetError(e);
    }
}

bool CLbFile::BeginBuffer(int writing)
{
    if (m_buffer)
        return false;
    m_buffer.reset(new (std::nothrow) uint8_t[kBufferSize]());
    if (!m_buffer)
        return false;
    m_bWriting = writing;
    m_nCount = 0;
    m_nPosition = 0;
    return true;
}

int CLbFile::GetByte()
{
    if (!m_buffer || m_bWriting) {
        m_nError = kMisuse;
        return -1;
    }
    if (m_nPosition >= m_nCount) {
        m_nPosition = 0;
        m_nCount = int(ReadNoThrow(m_buffer.get(), kBufferSize));
        if (m_nCount == 0)
            return -1;
    }
    return m_buffer[m_nPosition++];
}

bool CLbFile::PutByte(int byte)
{
    if (!m_buffer || !m_bWriting) {
        m_nError = kMisuse;
        return false;
    }
    // The full buffer goes out when the next byte arrives: byte 131073 causes the first write. If
    // that fails, the count stays and the new byte is not stored.
    if (m_nCount >= kBufferSize) {
        if (!WriteNoThrow(m_buffer.get(), size_t(m_nCount)))
            return false;
        m_nCount = 0;
    }
    m_buffer[m_nCount++] = uint8_t(byte);
    return true;
}

bool CLbFile::Flush()
{
    if (!m_buffer) {
        m_nError = kMisuse;
        return false;
    }
    if (m_bWriting) {
        if (m_nCount > 0 && !WriteNoThrow(m_buffer.get(), size_t(m_nCount)))
            return false;
    } else if (m_nPosition < m_nCount) {
        try {
            // With 100 bytes loaded and 30 returned, this moves the file position back by 70.
            Seek(-int64_t(m_nCount - m_nPosition), current);
        } catch (const FileException &e) {
            SetError(e);
            return false;
        }
    }
    m_nCount = 0;
    m_nPosition = 0;
    return true;
}

bool CLbFile::EndBuffer()
{
    // Flush needs the buffer, so it comes first; the buffer is freed even when Flush fails.
    bool ok = Flush();
    m_buffer.reset();
    return ok;
}

bool MakeTempFileName(QString &name)
{
    auto path = tempfiles::createTempFile(QStringLiteral("~Lb"));
    if (!path)
        return false;
    name = *path;
    return true;
}
