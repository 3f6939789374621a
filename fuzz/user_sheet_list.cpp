// The user's sheet list: read from a file, written again and read back.
#include "sheets/UserSheetFile.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {
// The process id in the name keeps fuzzers running side by side from overwriting each other's
// files.
std::string scratchPath(const char *name)
{
    return (QDir::tempPath() + QStringLiteral("/vesk-fuzz-%1-").arg(getpid())).toStdString() + name;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both paths are built once, on the first input; later inputs in the same process reuse and
    // overwrite the two files.
    static const std::string input = scratchPath("USER.VLI");
    static const std::string output = scratchPath("OUT.VLI");
    {
        // The inner block ends the QFile's life, so the bytes are flushed and the file closed
        // before the reader opens it by path.
        QFile f(QString::fromStdString(input));
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    SheetPtrList sheets;
    if (ReadUserSheetFile(input, sheets) != UserListState::Read)
        return 0;
    for (const auto &rec : sheets)
        if (!rec->IsWithinLimits())
            __builtin_trap();

    // Whatever was read must survive being saved: the same sheets, in order.
    if (!WriteUserSheetFile(output, sheets))
        return 0;
    SheetPtrList back;
    // A reread that succeeds still traps when this count is not zero, so a record lost on the way
    // back cannot pass unnoticed.
    size_t damaged = 0;
    if (ReadUserSheetFile(output, back, nullptr, &damaged) != UserListState::Read || back.size() != sheets.size() ||
        damaged != 0)
        __builtin_trap();
    // The sizes were compared above, so one index is valid in both lists.
    for (size_t i = 0; i < sheets.size(); ++i)
        if (back[i]->productName != sheets[i]->productName || back[i]->layoutKind != sheets[i]->layoutKind ||
            back[i]->GetLabelCount() != sheets[i]->GetLabelCount())
            __builtin_trap();
    return 0;
}
