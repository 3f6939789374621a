// The holiday dialog with a few of the user's holidays.
#include "Screenshots.h"

#include "foundation/HolidayTable.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"
#include "props_parts/HolidayDialog.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// Writes five holidays into a profile of its own, opens the holiday dialog on it, fills the entry
// fields with a sixth that is not in the list, and saves the picture.
void ShootHolidayDialog(screenshots::Shooter &shoot)
{
    Profile profile;
    HolidayTable table;
    const char *lines[] = {" 1月 4日\t仕事始め", " 6月10日\t創立記念日", "12月29日\t年末休業", "12月30日\t年末休業",
                           "12月31日\t大晦日"};
    // The count has to match the lines written below, whose keys run from "Table 0" to "Table 4".
    profile.WriteProfileInt("Holiday", "Count", 5);
    int i = 0;
    for (const char *l : lines)
        profile.WriteProfileString("Holiday", "Table " + std::to_string(i++), codepage::fromUtf8(l).value_or(""));
    CHolidayDialog dlg(profile, table);
    dlg.OnInitDialog();
    dlg.m_editMonth->setText("8");
    dlg.m_editDay->setText("13");
    dlg.m_editComment->setText(QStringLiteral("夏季休業"));
    dlg.m_list->setCurrentRow(1);
    shoot.Save("holiday-dialog", &dlg);
}

const screenshots::Registrar reg{"holidays", &ShootHolidayDialog};

} // namespace
