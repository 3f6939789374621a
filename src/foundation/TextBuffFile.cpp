/*
 * Serves lines by number from a sliding window over a file that is read sequentially. The first
 * cached line has the number m_nFirstLine, and the file position stays just behind the last cached
 * one, so reading can go on from there. Skipping and filling both go through ReadLongLine, so a
 * quoted record spanning several physical lines counts as one.
 */
#include "foundation/TextBuffFile.h"

#include "foundation/StringHelpers.h"

#include <algorithm>
#include <stdexcept>

CTextBuffFile::CTextBuffFile(int windowSize) : m_nWindowSize(std::max(windowSize, 1)) {}

CTextBuffFile::~CTextBuffFile() = default;

bool CTextBuffFile::Open(const QString &name, unsigned flags, FileException *error)
{
    m_lines.clear();
    m_nFirstLine = 0;
    return StdioFile::Open(name, (flags & ~unsigned(typeBinary)) | typeText, error);
}

bool CTextBuffFile::GetLine(int n, std::string &out)
{
    out.clear();
    if (n < 0)
        throw std::invalid_argument("negative line number");
    const int half = m_nWindowSize / 2;
    if (n < m_nFirstLine) {
        SeekToBegin();
        m_lines.clear();
        m_nFirstLine = SkipLines(n - half);
        FillWindow(m_nWindowSize);
    } else if (n >= m_nFirstLine + int(m_lines.size())) {
        // Keep the cached lines that the moved window still holds, then read
        // on from where the window ends.
        int k = n - half - m_nFirstLine;
        while (k > 0 && !m_lines.empty()) {
            m_lines.pop_front();
            ++m_nFirstLine;
            --k;
        }
        // Skips lines only if the window was emptied. With a window of 10 holding 0-9 and n = 20,
        // all ten go, five more are skipped, and 15-24 are read.
        m_nFirstLine += SkipLines(n - half - m_nFirstLine);
        FillWindow(m_nWindowSize - int(m_lines.size()));
    }
    if (n - m_nFirstLine >= int(m_lines.size()))
        return false;
    out = m_lines[size_t(n - m_nFirstLine)];
    return true;
}

int CTextBuffFile::SkipLines(int count)
{
    std::string dropped;
    int done = 0;
    while (done < count && ReadLongLine(dropped))
        ++done;
    return done;
}

bool CTextBuffFile::ReadLongLine(std::string &out)
{
    if (!ReadString(out))
        return false;
    std::string more;
    // The joined text is tested again after each addition; an unclosed quote ends at the end of
    // the file.
    while (m_bQuoted && EndsInsideQuotes(out, m_cSeparator) && ReadString(more)) {
        out += '\n';
        out += more;
    }
    return true;
}

int CTextBuffFile::FillWindow(int count)
{
    int done = 0;
    std::string line;
    while (done < count && ReadLongLine(line)) {
        m_lines.push_back(std::move(line));
        ++done;
    }
    return done;
}

void CTextBuffFile::WriteAllLines()
{
    // Gathered into large pieces: one system call per line would dominate
    // the writing of long lists.
    std::string chunk;
    for (const auto &line : m_lines) {
        chunk += line;
        chunk += '\n';
        if (chunk.size() >= 0x10000) {
            WriteString(chunk);
            chunk.clear();
        }
    }
    if (!chunk.empty())
        WriteString(chunk);
}
