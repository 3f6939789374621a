// Line access to text files (paper lists, media definitions, data files):
// whatever the bytes and the order of requests, every line read must be the
// line a plain reading of the text gives (CR LF and LF end lines, Ctrl-Z ends
// the text); with quoted fields on, a line that ends inside a quoted field
// goes on with the next.
//
// Input: one byte for the window size (its top bit: quoted fields), eight
// bytes of line requests, then the file.
#include "foundation/StringHelpers.h"
#include "foundation/TextBuffFile.h"
#include "platform/TempFiles.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> plainLines(std::string_view bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text.push_back(bytes[i]);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One file for all inputs, removed when the run ends.
struct ScratchFile {
    QString name = tempfiles::createTempFile(QStringLiteral("fuzz-lines")).value_or(QString());
    ~ScratchFile()
    {
        if (!name.isEmpty())
            QFile::remove(name);
    }
};

const QString &scratchFile()
{
    static const ScratchFile file;
    return file.name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kHeader = 9;
    if (size < kHeader || scratchFile().isEmpty())
        return 0;
    const std::string_view body(reinterpret_cast<const char *>(data) + kHeader, size - kHeader);
    {
        QFile f(scratchFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(body.data(), qint64(body.size()));
    }
    const bool quoted = data[0] & 0x80;
    std::vector<std::string> expected = plainLines(body);
    if (quoted) {
        std::vector<std::string> records;
        for (size_t i = 0; i < expected.size(); ++i) {
            std::string r = expected[i];
            while (EndsInsideQuotes(r, ',') && i + 1 < expected.size())
                r += '\n' + expected[++i];
            records.push_back(std::move(r));
        }
        expected = std::move(records);
    }

    CTextBuffFile file((data[0] & 0x7F) % 17);
    if (quoted)
        file.SetQuotedFields(',');
    if (!file.Open(scratchFile(), File::modeRead))
        return 0;
    std::string line;
    for (size_t i = 1; i < kHeader; ++i) {
        int n = data[i] % 64;
        bool found = file.GetLine(n, line);
        if (found != (size_t(n) < expected.size()))
            std::abort();
        if (found ? line != expected[size_t(n)] : !line.empty())
            std::abort();
    }
    return 0;
}
