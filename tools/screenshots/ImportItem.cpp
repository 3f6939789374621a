// The import data selection dialog over a small address file, with two
// fields paired and the second line shown.
#include "Screenshots.h"

#include "data/ImportItemDlg.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes a small address file of one title line and two records, and opens the import dialog on it
// twice against a document with three titled columns: once with nothing paired, then with two
// pairs and moved on a line.
void ShootImportItem(screenshots::Shooter &shoot)
{
    QTemporaryDir dir;
    datafile::ImportChoice choice;
    choice.path = dir.filePath(QStringLiteral("address.csv"));
    QFile file(choice.path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(*codepage::fromUtf8("氏名,郵便番号,住所\r\n"
                                                             "山田 太郎,100-0001,東京都千代田区千代田1-1\r\n"
                                                             "佐藤 花子,530-0001,大阪府大阪市北区梅田\r\n")));
    file.close();
    choice.extension = QStringLiteral(".CSV");
    CVeskDoc doc;
    doc.ColumnTitles[0] = *codepage::fromUtf8("名前");
    doc.ColumnTitles[1] = *codepage::fromUtf8("〒");
    doc.ColumnTitles[2] = *codepage::fromUtf8("住所1");
    doc.Records.push_back(doc.NewDataRecord(true));
    {
        CImportItemDlg dlg(doc, choice);
        dlg.OnInitDialog();
        shoot.Save("import-item", &dlg);
    }
    // Pairs go by position in the two lists: the file's name column feeds column 0 and its address
    // column feeds column 2, while the postal code stays unpaired. The first dialog is already
    // gone when the choice changes.
    choice.sourceColumns = {0, 2};
    choice.targetColumns = {0, 2};
    CImportItemDlg dlg(doc, choice);
    dlg.OnInitDialog();
    dlg.OnNextLine();
    shoot.Save("import-item-paired", &dlg);
}

const screenshots::Registrar reg{"import", &ShootImportItem};

} // namespace
