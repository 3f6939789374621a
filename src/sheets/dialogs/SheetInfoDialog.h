#pragma once
// The descriptive data of one sheet, read only: group, use, maker, model,
// paper size, imposition and the size of each label block.

#include "sheets/dialogs/DialogSupport.h"

#include <string>

class FORMDATA;
class QLineEdit;
class QPlainTextEdit;

class CSheetInfoDialog : public SheetDialog
{
public:
    explicit CSheetInfoDialog(QWidget *parent = nullptr);

    // The sheet to show (none: every field stays empty).
    const FORMDATA *m_pSheet = nullptr;

    // Texts as shown (code page 932); the label text has one line per block.
    std::string m_strGroup, m_strUse, m_strMaker, m_strModel, m_strPaper, m_strSurfaces, m_strLabels;

    void OnInitDialog() override;

    // "A4", …, "ﾌﾘｰ" for any kind not named; the unit text after a length.
    static std::string PaperKindName(int paperKind);
    static std::string UnitText(int unit);

private:
    QLineEdit *m_edits[6];
    QPlainTextEdit *m_labels;
};
