#pragma once
// The file of the byte-wise loaders and writers (BMP images, metafiles and
// others): failures come back as results with their cause kept as an error
// code, and single bytes go through a 128 KB buffer, one system call per
// buffer.

#include "platform/File.h"

#include <QString>
#include <cstdint>
#include <memory>

class CLbFile : public File
{
public:
    // Error code after a misuse of the byte interface (reading bytes from a
    // buffer begun for writing, and so on).
    static constexpr int kMisuse = FileException::genericException;
    static constexpr int kBufferSize = 0x20000;

    CLbFile() = default;
    ~CLbFile() override;

    // Records the cause of e; true when the cause is "none".
    virtual bool SetError(const FileException &e);
    // The last recorded cause: 0 none, else a FileException cause.
    virtual int GetError() const { return m_nError; }

    // Opens with the base class; a failure is recorded and answers false.
    virtual bool Open(const QString &name, unsigned flags);
    // The same, also handing the failure to the caller.
    bool Open(const QString &name, unsigned flags, FileException *error) override;
    // Reads with the base class; a failure is recorded and answers 0.
    virtual size_t ReadNoThrow(void *buffer, size_t count);
    // Writes with the base class; a failure is recorded and answers false.
    virtual bool WriteNoThrow(const void *buffer, size_t count);

    // Starts byte-wise reading (writing false) or writing (true). False when
    // a buffer already exists or none can be made.
    virtual bool BeginBuffer(int writing);
    // The next byte, 0 to 255; -1 at the end of the file, after a read error
    // (recorded) or on misuse (error 1).
    virtual int GetByte();
    // Adds one byte; false on misuse (error 1) or when the full buffer
    // cannot be written (recorded).
    virtual bool PutByte(int byte);
    // Writing: writes what waits. Reading: moves the file position back over
    // the bytes not yet returned, so direct calls go on from there.
    virtual bool Flush();
    // Flush, then frees the buffer; answers the result of Flush.
    virtual bool EndBuffer();

private:
    int m_nError = 0;
    int m_bWriting = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    int m_nCount = 0;
    int m_nPosition = 0;
};

// Creates a new empty file with the prefix "~Lb" in the temporary folder and
// stores its full path in name; false, with name unchanged, when it cannot.
bool MakeTempFileName(QString &name);
