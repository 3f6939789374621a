// The paste-format dialog with a bitmap and a metafile on offer, and the
// text attribute copy dialog.
#include "Screenshots.h"

#include "document/ViewFileDialog.h"
#include "view/CopyFontAttrDlg.h"

namespace {

void ShootEditDialogs(screenshots::Shooter &shoot)
{
    CPasteModeDialog paste(true, true);
    paste.m_nMode = 2;
    paste.OnInitDialog();
    shoot.Save(QStringLiteral("paste-format-dialog"), &paste);

    CCopyFontAttrDlg copy;
    copy.m_bDecoration = 0;
    copy.OnInitDialog();
    shoot.Save(QStringLiteral("text-attribute-copy-dialog"), &copy);
}

const screenshots::Registrar reg{"edit-dialogs", &ShootEditDialogs};

} // namespace
