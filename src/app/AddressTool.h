#pragma once
// The hand-over to the postcard address program: the address columns of a
// document written as a comma-separated file, and the program started on it.

#include <QString>
#include <QStringList>

struct CVeskDocData;

namespace addresstool {

// The 16 address roles, in the order the program expects its columns.
extern const char *const kRoles[16];

// Writes the header (the titles of the text columns named after a role, role
// by role, in column order) and one line per record: "1" or "0" for its print
// check, then those cells. Fields are quoted as the data export quotes them;
// lines end with CR LF. False when the file cannot be written.
bool ExportAddressData(const CVeskDocData &doc, const QString &path);

// The program's file (string 108, without a Windows extension): in the
// program folder when it is there, else wherever the search path finds it.
QString ProgramPath(const QString &execFolder);
// Its arguments: "/Y" followed by the data file without a space, or none.
QStringList Arguments(const QString &dataFile);
// Whether the program runs already (it holds its lock file).
bool IsRunning();
// The lock file the program holds while it runs.
QString LockFilePath();

} // namespace addresstool
