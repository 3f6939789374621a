// The merge data import and export of the document: the two commands and
// the file operations under them.
#include "document/DataFile.h"
#include "document/DocServices.h"
#include "document/VeskDoc.h"
#include "foundation/LbFile.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QFile>

#include <algorithm>

namespace {

// Moves merge data between the document's record table and files. An import runs from file choice
// through spreadsheet conversion, reading into memory and the column dialog to ImportDataText,
// which alone fills Records; ImportDataFile takes the same last step without the dialog. The
// column pairs travel in ImportSourceColumns and ImportTargetColumns, so they must be set before a
// mapped import starts. An export turns Records into one text and writes it. Both commands report
// failures and shortened texts in message boxes.
const QString kReadFailed = QStringLiteral("読み込みができませんでした");
const QString kSaveFailed = QStringLiteral("保存ができませんでした");

QString WithReason(const QString &message, const QString &reason)
{
    // An empty reason gives the bare message, without a trailing line break.
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// Says how many texts were cut to the cell limit, if any were.
void TellCut(int count, const QString &what, const QString &done)
{
    // Both %1 marks take the byte limit. The last arg() call fills %3 and %4 together, so neither
    // text is searched for place marks.
    if (count > 0)
        messageBox(QStringLiteral("%1バイトを超える%2個の%3は、%1バイトまでを%4。")
                       .arg(datafile::kCellMax)
                       .arg(count)
                       .arg(what, done),
                   MB_OK | MB_ICONINFORMATION);
}

class WaitCursor
{
public:
    WaitCursor()
    {
        // Without a QApplication there is no cursor to set. m_set then turns false, so the
        // destructor restores only an override made here.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            m_set = false;
    }
    ~WaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_set = true;
};

// A temporary file removed when the command ends, however it ends.
struct TempFile {
    QString path;
    ~TempFile()
    {
        // The path is still empty when no temporary file was needed.
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

QString datafile::ReadFailedMessage(const QString &reason)
{
    return WithReason(kReadFailed, reason);
}

void datafile::TellImportNotes(const ImportResult &result)
{
    if (result.notImported > 0)
        messageBox(QStringLiteral("データは%1件までしか読み込めません。\n%2件のデータは読み込まれませんでした。")
                       .arg(merge::kMaxRecords)
                       .arg(result.notImported),
                   MB_OK | MB_ICONEXCLAMATION);
    TellCut(result.cutFields, QStringLiteral("項目"), QStringLiteral("読み込みました"));
}

void CVeskDoc::RegisterDataFileCommands()
{
    OnCommand(kImportDataCommand, [this](unsigned) { OnImportData(); });
    OnUpdate(kImportDataCommand, [this](ui::CmdUI &ui) { ui.Enable(!IsExtracting()); });
    OnCommand(kExportDataCommand, [this](unsigned) { OnExportData(); });
}

bool CVeskDoc::OnImportData()
{
    // The update handler only greys the command out; this check also stops a direct call.
    if (IsExtracting())
        return false;
    DocServices &services = DocServices::Get();
    const QString chosen = services.ChooseDataFile(false, services.InitialFileFolder());
    if (chosen.isEmpty())
        return false;
    services.RememberFileFolder(chosen);

    datafile::ImportChoice choice;
    choice.path = chosen;
    // Four characters cover both spreadsheet endings: "a.xls" gives ".XLS" with its dot, "a.xlsx"
    // gives "XLSX" without it.
    choice.extension = chosen.right(4).toUpper();
    choice.spreadsheet = choice.extension == QLatin1String(".XLS") || choice.extension == QLatin1String("XLSX");
    // Only a spreadsheet can start with its title row taken as set; for other files the choice
    // enters the dialog as false.
    choice.titleRow = choice.spreadsheet && Profile::app().GetProfileInt("Config", "TopLineToTitle", 1) != 0;
    choice.mode = datafile::kReplace;
    choice.noCurrentData = Records.empty();
    choice.sourceColumns = ImportSourceColumns;
    choice.targetColumns = ImportTargetColumns;

    // Declared at function level so that the converted file outlives the read below and is removed
    // on every return after it.
    TempFile converted;
    if (choice.spreadsheet) {
        QString error;
        if (!MakeTempFileName(converted.path)) {
            messageBox(kReadFailed, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (!ConvertSpreadsheetToCsv(chosen, converted.path, error)) {
            messageBox(WithReason(kReadFailed, error), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        choice.path = converted.path;
    }

    // The file is read once, before the column dialog: a file that cannot
    // be read or decoded is told at once, not after the user paired its
    // columns, and the dialog shows what the import then takes.
    datafile::ImportResult result;
    datafile::DataText text;
    bool ok;
    {
        // The inner block ends the wait cursor before a message box or the dialog opens.
        WaitCursor wait;
        ok = datafile::ReadDataFile(choice.path, text, result.error);
    }
    if (!ok) {
        messageBox(datafile::ReadFailedMessage(result.error), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The dialog gets a pointer to the local text, not a copy, so the text must outlive the dialog
    // call.
    choice.text = &text;
    if (!services.RunImportDialog(*this, choice))
        return false;
    // A pair needs both halves: with three sources and two targets, two pairs are kept. They are
    // stored in the document because ImportDataText reads them there.
    const size_t rows = std::min(choice.sourceColumns.size(), choice.targetColumns.size());
    choice.sourceColumns.resize(rows);
    choice.targetColumns.resize(rows);
    ImportSourceColumns = choice.sourceColumns;
    ImportTargetColumns = choice.targetColumns;
    {
        WaitCursor wait;
        // The records typed or pasted before the import, which it may
        // replace, stay one undo away: the table as it stands is a step of
        // the data window's history, and the import the change after it.
        services.RecordsAboutToChange(*this);
        EndExtraction();
        ImportDataText(text, choice.mode, rows > 0, choice.titleRow, result);
    }
    SetModifiedFlag(true);
    UpdateAllViews(nullptr);
    services.ShowDataWindow(*this);
    datafile::TellImportNotes(result);
    return true;
}

// The file is read completely before the table is touched, so a failed read leaves the records as
// they were, with the reason in the result. A mapped import uses the pairs already stored in the
// document.
bool CVeskDoc::ImportDataFile(const QString &path, int mode, bool useMapping, bool titleRow,
                              datafile::ImportResult *result)
{
    datafile::ImportResult local;
    datafile::ImportResult &r = result ? *result : local;
    r = datafile::ImportResult();
    datafile::DataText text;
    if (!datafile::ReadDataFile(path, text, r.error))
        return false;
    ImportDataText(text, mode, useMapping, titleRow, r);
    return true;
}

void CVeskDoc::ImportDataText(datafile::DataText &text, int mode, bool useMapping, bool titleRow,
                              datafile::ImportResult &r)
{
    EndExtraction();
    // Both replace modes empty the table, but only kReplace also resets the column types.
    // Appending keeps both.
    if (mode == datafile::kReplaceKeepTypes || mode == datafile::kReplace)
        Records.clear();
    if (mode == datafile::kReplace)
        ColumnTypes.fill(0);

    // The column of each field: the first mapping row naming the field with
    // an existing column, or the field's own number without a mapping.
    std::vector<int> target;
    const size_t rows = std::min(ImportSourceColumns.size(), ImportTargetColumns.size());
    if (useMapping && rows > 0) {
        // Running backwards lets the first row win: with pairs 2→5 and 2→7, field 2 gets 7, then
        // 5. Fields 0 and 1 stay at -1 and are skipped. A target outside the table is passed over,
        // so a later valid row for that field still counts.
        for (size_t j = rows; j-- > 0;) {
            const size_t k = ImportSourceColumns[j];
            if (ImportTargetColumns[j] >= merge::kColumns)
                continue;
            if (target.size() <= k)
                target.resize(k + 1, -1);
            target[k] = ImportTargetColumns[j];
        }
    } else {
        for (int k = 0; k < merge::kColumns; ++k)
            target.push_back(k);
    }

    size_t first = 0;
    if (titleRow && !text.records.empty()) {
        // Appending keeps the present titles, yet the title row is still skipped as data.
        if (mode != datafile::kAppend) {
            const auto &titles = text.records[0];
            for (size_t k = 0; k < titles.size() && k < target.size(); ++k)
                if (target[k] >= 0)
                    ColumnTitles[size_t(target[k])] = titles[k];
        }
        first = 1;
    }
    for (size_t i = first; i < text.records.size(); ++i) {
        auto record = NewDataRecord(true);
        if (!record) {
            // The record that could not be made counts too: stopping at index 7 of 10 gives 3.
            // Those added before it stay.
            r.notImported = int(text.records.size() - i);
            break;
        }
        auto &fields = text.records[i];
        // Fields beyond the end of the mapping are dropped.
        for (size_t k = 0; k < fields.size() && k < target.size(); ++k)
            if (target[k] >= 0)
                record->SetCell(size_t(target[k]), fields[k]);
        Records.push_back(std::move(record));
        ++r.imported;
    }
    r.cutFields = text.cutFields;
    // Judged by the whole table, so records kept by an append count as well.
    ContinuousMerge = Records.empty() ? 0 : 1;
}

void CVeskDoc::OnExportData()
{
    // This only informs; the export then goes on with Records as it stands.
    if (IsExtracting())
        messageBox(42139, MB_OK | MB_ICONINFORMATION);
    DocServices &services = DocServices::Get();
    const QString path = services.ChooseDataFile(true, services.InitialFileFolder());
    if (path.isEmpty())
        return;
    services.RememberFileFolder(path);
    datafile::ExportResult result;
    if (!ExportDataFile(path, &result))
        messageBox(WithReason(kSaveFailed, result.error), MB_OK | MB_ICONEXCLAMATION);
}

bool CVeskDoc::ExportDataFile(const QString &path, datafile::ExportResult *result)
{
    datafile::ExportResult local;
    datafile::ExportResult &r = result ? *result : local;
    r = datafile::ExportResult();

    std::string text;
    if (!datafile::ExportText(Records, text, r.cutCells)) {
        r.noData = true;
        messageBox(QStringLiteral("保存するデータが入力されていません"), MB_OK | MB_ICONEXCLAMATION);
        // True although nothing was written: the user has just been told, and false would make
        // OnExportData add a save failure message.
        return true;
    }
    if (!datafile::WriteDataFile(path, text, r.error))
        return false;
    // Told only after a successful write, since the notice says the shortened cells were written.
    TellCut(r.cutCells, QStringLiteral("セル"), QStringLiteral("書き出しました"));
    return true;
}
