#pragma once
// The save dialog of "ｲﾒｰｼﾞで保存": the file dialog with one more field, the
// picture's size in pixels (32 to 2048), checked before the dialog lets a
// name through. The caller sets the title and the folder, and after OK reads
// the path, the size and the format from the extension (SavePictureAs).

#include <QFileDialog>
#include <QString>

class QLineEdit;
class SpinArrows;

class CSaveImageDialog : public QFileDialog
{
public:
    explicit CSaveImageDialog(QWidget *parent = nullptr);
    ~CSaveImageDialog() override;

    static constexpr int kMinSize = 32;
    static constexpr int kMaxSize = 2048;
    // What the dialog says of a size it cannot take.
    static QString SizeRange();

    QString m_strRange = QStringLiteral("32～2048");
    QString m_strSize = QStringLiteral("512");
    // The size confirmed with the file name; 32 until then.
    int m_nSize = kMinSize;

    // Fills the fields from the members (false) or the members from them.
    void UpdateData(bool saveAndValidate);
    // The check when a file name is confirmed: false accepts (and stores the
    // size), true refuses after telling the user why.
    bool OnFileNameOK();

    // The first path chosen.
    QString GetPathName() const;
    // Shows the dialog: 1 for OK, 2 for Cancel.
    int DoModal();

    void accept() override;

private:
    QLineEdit *m_pSizeEdit = nullptr;
    SpinArrows *m_pSpin = nullptr;
};
