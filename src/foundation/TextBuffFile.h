#pragma once
// A text file read by line number: fast when access moves mostly forward,
// still right when it jumps back. A window of cached lines follows the
// requested line; a line before the window rewinds the file. For writing, the
// same list of lines is written out in one go.

#include "platform/File.h"

#include <QString>
#include <deque>
#include <string>

class CTextBuffFile : public StdioFile
{
public:
    explicit CTextBuffFile(int windowSize);
    ~CTextBuffFile() override;

    // Empties the window and opens the file in text mode (CR LF line ends,
    // Ctrl-Z ends the text).
    bool Open(const QString &name, unsigned flags, FileException *error = nullptr) override;

    // The text of line n (zero-based) without its line end; false with an
    // empty out when the file has no such line. A negative n raises
    // std::invalid_argument. Read errors raise FileException.
    bool GetLine(int n, std::string &out);
    // Reads and drops up to count lines; answers how many were dropped.
    int SkipLines(int count);
    // Reads one line of any length without its line end; false at the end of
    // the file when nothing of a line was left. With quoted fields on, a line
    // that ends inside a quoted field goes on with the next (joined by a line
    // feed), so that the separated-text reader gets the whole field.
    bool ReadLongLine(std::string &out);
    // Lines are records of separated text with the separator sep, whose
    // quoted fields may hold line ends (call before reading).
    void SetQuotedFields(char sep)
    {
        m_bQuoted = true;
        m_cSeparator = sep;
    }
    // Appends up to count lines to the window; answers how many.
    int FillWindow(int count);
    // Writes every line of the list, each followed by a line end. The list
    // stays as it is.
    void WriteAllLines();

    // The cached lines when reading; the lines to write when writing.
    std::deque<std::string> &Lines() { return m_lines; }
    int FirstLine() const { return m_nFirstLine; }

private:
    int m_nWindowSize;
    int m_nFirstLine = 0;
    std::deque<std::string> m_lines;
    bool m_bQuoted = false;
    char m_cSeparator = ',';
};
