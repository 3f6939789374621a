/*
 * Prepares what the address program needs: a CSV file of the document's address columns, the path
 * of the program, its arguments and a test whether it runs already. The functions share no state.
 * Column titles are matched byte for byte against the code page 932 role names.
 */
#include "app/AddressTool.h"

#include "document/DataFile.h"
#include "document/VeskDoc.h"
#include "foundation/StringHelpers.h"
#include "platform/SaveFile.h"
#include "platform/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace addresstool {

// Code page 932: 名前, ﾌﾘｶﾞﾅ, 郵便番号, 住所1, 住所2, Eﾒｰﾙ, TEL, FAX, 携帯, 会社名,
// 部署名1, 部署名2, 役職, 自由項目1, 自由項目2, 自由項目3.
const char *const kRoles[16] = {
    "\x96\xbc\x91\x4f", "\xcc\xd8\xb6\xde\xc5", "\x97\x58\x95\xd6\x94\xd4\x8d\x86", "\x8f\x5a\x8f\x8a\x31",
    "\x8f\x5a\x8f\x8a\x32", "\x45\xd2\xb0\xd9", "TEL", "FAX", "\x8c\x67\x91\xd1", "\x89\xef\x8e\xd0\x96\xbc",
    "\x95\x94\x8f\x90\x96\xbc\x31", "\x95\x94\x8f\x90\x96\xbc\x32", "\x96\xf0\x90\x45",
    "\x8e\xa9\x97\x52\x8d\x80\x96\xda\x31", "\x8e\xa9\x97\x52\x8d\x80\x96\xda\x32",
    "\x8e\xa9\x97\x52\x8d\x80\x96\xda\x33",
};

bool ExportAddressData(const CVeskDocData &doc, const QString &path)
{
    std::vector<std::string> titles;
    std::vector<size_t> columns;
    // Going through the roles first puts the columns in role order wherever they stand in the
    // document. Several columns with the same title are all taken, and a role without a column is
    // left out.
    for (const char *role : kRoles)
        for (size_t c = 0; c < size_t(merge::kColumns); ++c)
            if (doc.ColumnTypes[c] == 0 && doc.ColumnTitles[c] == role) {
                titles.push_back(doc.ColumnTitles[c]);
                columns.push_back(c);
            }
    // The data goes to a temporary file that replaces the target only on commit, so a short write
    // leaves an earlier export untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::string text, line;
    JoinCsvLine(titles, ",", line, datafile::kCellMax);
    text += line + "\r\n";
    std::vector<std::string> fields;
    for (const auto &record : doc.Records) {
        // assign() also drops the previous record's cells. With three matching columns a line has
        // four fields: the check, then the cells.
        fields.assign(1, record->check ? "1" : "0");
        for (size_t c : columns)
            fields.emplace_back(record->Cell(c));
        JoinCsvLine(fields, ",", line, datafile::kCellMax);
        text += line + "\r\n";
    }
    return file.write(text.data(), qint64(text.size())) == qint64(text.size()) && CommitSaveFile(file);
}

QString ProgramPath(const QString &execFolder)
{
    QString name = strings::text(108);
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    const QString beside = QDir(execFolder).filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString found = QStandardPaths::findExecutable(name);
    // When the search finds nothing, the path in the program folder is returned although nothing
    // executable is there, so the result is no proof that the program exists.
    return found.isEmpty() ? beside : found;
}

QStringList Arguments(const QString &dataFile)
{
    if (dataFile.isEmpty())
        return {};
    // One list element, so a path with spaces stays a single argument: "/tmp/a b.csv" gives
    // "/Y/tmp/a b.csv".
    return {QStringLiteral("/Y") + dataFile};
}

QString LockFilePath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("VeskAtena.lock"));
}

bool IsRunning()
{
    QLockFile lock(LockFilePath());
    // A timeout of 0 asks without waiting. Getting the lock means nobody held it, and it is
    // released at once so that the program can take it when it starts.
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Other errors, such as a folder that cannot be written, count as not running.
    return lock.error() == QLockFile::LockFailedError;
}

} // namespace addresstool
