#pragma once
// "汎用ﾃﾞｰﾀ": the form card of generic merge data. One record at a time as up
// to ten labelled rows, one per column (scrolling down through the columns
// when there are more), browsing the records sideways. Every change of a
// field goes into the record at once (a snapshot for the data window's undo
// first); typing on the new-record page appends the record at the first
// keystroke. Image columns take a file path through "ｲﾒｰｼﾞ参照(&I)".
//
// The caller sets m_nIndex (the first record shown) and m_columnOrder (the
// columns shown), runs the dialog and refreshes the views afterwards.

#include "data/CardBaseDlg.h"
#include "document/MergeRecord.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CVeskDoc;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class CFormInputDlg : public CCardBaseDlg
{
public:
    static constexpr int kRows = 10;

    CFormInputDlg(CDataView &view, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    // Never closes: Return is the row-to-row key (see OnReturn).
    void OnOK() override {}
    void ShowRecord(int index, bool fill) override;
    // Every change is stored as it is typed; this only holds the form where
    // it is while a shown field keeps a character the table cannot take.
    bool StoreRecord(int index) override;
    int RecordCount() const override;

    // The fields, as the controls give them.
    void OnFieldChange(int row);
    void OnFieldFocus(int row);
    // The column scroll bar moved to position.
    void OnColumnScroll(int position);
    // "新規(&N)".
    void OnNew();
    // "ｲﾒｰｼﾞ参照(&I)".
    void OnImageFile();
    // Return in a field: the next row, from the last row "新規(&N)", or one
    // column further down when more columns follow.
    void OnReturn();

    // The file an image column takes; by default a file dialog. Empty: none.
    std::function<QString()> chooseImageFile;

    std::vector<int> m_columnOrder;
    int m_nFirstColumn = 0;
    int m_nFocusColumn = 0;

    struct Row {
        QLineEdit *edit;
        QLabel *label;
        QLabel *imageMark;
        QLabel *barcodeMark;
        QLabel *customerMark;
    };
    std::array<Row, kRows> m_rows{};
    QScrollBar *m_columnScroll;
    QPushButton *m_btnNew;
    QPushButton *m_btnImage;
    QPushButton *m_btnClose;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CVeskDoc *Doc() const;
    int ColumnCount() const { return int(m_columnOrder.size()); }
    int ColumnAt(int position) const;
    void Refill();
    void ShowColumns();
    void ShowCounter();
    void AppendBlank(CVeskDoc &doc);
    int RowOf(const QWidget *widget) const;
    bool m_bFilling = false;
    int m_nRefusedRow = -1; // the row last told it holds what cannot be stored
    std::shared_ptr<MERGERECORD> m_blank;
};
