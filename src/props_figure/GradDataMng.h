#pragma once
// The saved gradients: named gradients kept in one file, "VeskGrad.dat" in
// the user's gradient folder, read and written whole.
//
// The file: the archive string "VeskGrad", a 32-bit version (1), a 32-bit
// entry count, then per entry its name (archive string, code page 932) and
// the 112-byte raw image of its gradient. The raw bytes are kept as read, so
// padding written by other versions survives a round trip.
//
// The file is outside data: a file that ends early, holds an impossible
// count, a number that is not finite or stops that no editor could make is
// refused as damaged. A damaged file or one of a newer version is never
// written over: Save refuses while the list came from such a file, so the
// user's data stays as it is.

#include "foundation/AttributeRecords.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <string>
#include <vector>

class CGradDataMng
{
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr const char *kFileName = "VeskGrad.dat";
    // More entries than any user keeps; a larger count marks a damaged file.
    static constexpr uint32_t kMaxEntries = 10000;
    // Names longer than a combo box line are not typed by anyone.
    static constexpr size_t kMaxNameBytes = 1024;

    struct GradEntry {
        std::string name; // code page 932
        std::array<uint8_t, kGradParamRawSize> raw{};
        GRADPARAM Grad() const;
        void SetGrad(const GRADPARAM &g);
    };

    enum class LoadResult {
        Loaded,  // the entries of the file (maybe none)
        Missing, // no file yet: an empty library that may be saved
        Damaged, // refused; the file is kept as it is
        Newer,   // written by a newer version; kept as it is
        Unreadable,
    };

    // The file in the folder; an empty folder gives an empty path, and such
    // a library neither loads nor saves.
    explicit CGradDataMng(QString folder = QString());

    const QString &Path() const { return m_path; }

    // Empties the list and reads the file.
    LoadResult Load();
    // Reads the bytes of a library file (what Load does after opening it).
    LoadResult LoadBytes(const QByteArray &bytes);
    LoadResult LastLoad() const { return m_lastLoad; }
    // Writes every entry through a temporary beside the file. Refused
    // (false) while the list came from a damaged or newer file, and false
    // when the file cannot be written; the old file then stays.
    bool Save();
    QByteArray ToBytes() const;

    // Stores a copy of the gradient under the name (byte-wise,
    // case-sensitive). An existing name keeps its place when overwrite is
    // allowed, else nothing changes and the answer is false. A null gradient
    // changes nothing (true); stops that StopsValid refuses change nothing
    // (false).
    bool SetEntry(const std::string &name, const GRADPARAM *grad, bool overwrite);
    bool RemoveAt(size_t index);
    void RemoveAll() { m_entries.clear(); }
    int Find(const std::string &name) const;

    size_t GetCount() const { return m_entries.size(); }
    const GradEntry &GetAt(size_t i) const { return m_entries[i]; }

    // The user's message for a load that found a file it could not use
    // (empty for Loaded and Missing).
    QString LoadProblemText() const;
    QString SaveFailureText() const;

private:
    QString m_path;
    std::vector<GradEntry> m_entries;
    LoadResult m_lastLoad = LoadResult::Missing;
};
