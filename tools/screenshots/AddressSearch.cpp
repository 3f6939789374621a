// The address search dialog over the shipped postal-code dictionary: as it
// opens with nothing typed, and after a postal-code search.
#include "Screenshots.h"

#include "data/ZipFind.h"
#include "platform/Profile.h"
#include "platform/postal/ZipQuery.h"

#include <QDir>
#include <QListWidget>

namespace {

void ShootAddressSearch(screenshots::Shooter &shoot)
{
    ZIPQUERY q;
    for (const char *dir : {VESK_SOURCE_DIR "/data", "data"})
        if (OpenZipDictionary(q, dir))
            break;
    Profile profile;
    {
        CZipFind dlg(q, profile);
        dlg.OnInitDialog();
        shoot.Save("address-search", &dlg);
    }
    {
        CZipFind dlg(q, profile);
        dlg.m_strZip1 = "100";
        dlg.OnInitDialog();
        // Browse on to Tokyo, as a user picking from the list would.
        for (int i = 0; i < dlg.m_listPref->count(); ++i)
            if (dlg.m_listPref->item(i)->text() == QString::fromUtf8("東京都"))
                dlg.m_listPref->setCurrentRow(i);
        if (dlg.m_listTown->count() > 5)
            dlg.m_listTown->setCurrentRow(5);
        shoot.Save("address-search-code", &dlg);
    }
}

const screenshots::Registrar reg{"address", &ShootAddressSearch};

} // namespace
