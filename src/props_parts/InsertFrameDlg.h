#pragma once
// "流し込みデータ選択": the document's merge columns, one line each (column
// letters, title, and <Image> or <Barcode> for those column types); the
// chosen column becomes a new merge frame's column. The view keeps the last
// choice and where the dialog stood, so it reopens there.

#include "platform/ui/Dialog.h"

#include <QRect>
#include <QStringList>

class CVeskDoc;
class QListWidget;

class CInsertFrameDlg : public ui::Dialog
{
public:
    explicit CInsertFrameDlg(CVeskDoc *doc, QWidget *parent = nullptr);

    // In: the remembered column (-1 none) and rectangle; out after OK.
    int m_nColumn = -1;
    QRect m_rect;

    bool OnInitDialog() override;
    void OnOK() override;
    // A double click on a line: chosen at once.
    void OnDoubleClick(int row);

    // The number of columns in use: the highest column with a cell in any
    // record.
    static int ColumnsInUse(const CVeskDoc &doc);
    // The list's lines for the columns in use.
    static QStringList Lines(const CVeskDoc &doc);

    QListWidget *m_list; // 1072

private:
    void Choose(int row);
    CVeskDoc *m_pDoc;
};
