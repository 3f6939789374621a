// The shared controls of the property sheets: the colour buttons, the palette
// pop-up and its editor, each picture list open, and the position page in a
// part's sheet.
#include "Screenshots.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "foundation/widgets/PaletteDialog.h"
#include "platform/Profile.h"
#include "platform/ui/PropertySheet.h"
#include "view/PositionPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Shows the buttons in their different states in one row, then the pop-up and the editor, which
// both work on the one palette made here.
void ShootColorControls(screenshots::Shooter &shoot)
{
    PaletteColors palette;
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto add = [&](QPushButton *b) {
            b->setMinimumSize(48, 24);
            layout->addWidget(b);
        };
        auto *red = new CColorButton(&row);
        red->m_color = RGB(0xFF, 0, 0);
        // This button's colour is left untouched, so it shows the state it has after construction.
        auto *none = new CColorButton(&row);
        auto *off = new CColorButton(&row);
        off->m_color = RGB(0, 0x80, 0);
        off->setEnabled(false);
        auto *down = new CColorButton(&row);
        down->m_color = RGB(0, 0, 0xFF);
        down->setDown(true);
        auto *text = new CColorTextButton(QStringLiteral("日曜"), &row);
        text->m_color = RGB(0xE0, 0, 0);
        // The list type is spelled out because the text button's pointer type differs from the
        // others and the compiler could not settle on one by itself.
        for (QPushButton *b : std::initializer_list<QPushButton *>{red, none, off, down, text})
            add(b);
        shoot.Save("color-buttons", &row);
    }
    {
        CPaletteDialog popup(palette);
        popup.m_color = RGB(0xFF, 0, 0);
        popup.OnInitDialog();
        // The pop-up is grabbed directly and handed over as a finished image, without going
        // through Save.
        shoot.SaveImage("palette-popup", popup.grab().toImage());
    }
    {
        CPaletteConfigDlg editor(palette, QString());
        editor.m_nIndex = 27;
        editor.show();
        editor.OnInitDialog();
        shoot.Save("palette-editor", &editor);
    }
}

// A list box open under its closed box, as the user sees it.
void ShootOpen(screenshots::Shooter &shoot, const char *name, CAttributeComboBox &box, int current)
{
    QWidget holder;
    holder.resize(200, 40);
    box.setParent(&holder);
    box.setGeometry(10, 8, 150, 22);
    box.setCurrentIndex(current);
    holder.show();
    // Events are handled once so the holder is in place before the list opens from it, and again
    // below so the list is up before it is measured.
    QApplication::processEvents();
    box.showPopup();
    QApplication::processEvents();
    // The open list lives in a window of its own and is missing from a grab of the holder. Its
    // corner is turned into holder coordinates so that both can be painted into one picture.
    QWidget *list = box.view()->window();
    const QPoint at = holder.mapFromGlobal(list->mapToGlobal(QPoint(0, 0)));
    // The picture reaches 4 pixels below the list but is never lower than the holder's 40. A list
    // at y 30 with a height of 100 gives 134. The width stays at 200, so a wider list is cut off.
    QImage shot(QSize(200, std::max(40, at.y() + list->height() + 4)), QImage::Format_RGB32);
    shot.fill(holder.palette().window().color());
    {
        // The inner block ends the painter before the image is passed on.
        QPainter p(&shot);
        p.drawPixmap(0, 0, holder.grab());
        p.drawPixmap(at, list->grab());
    }
    box.hidePopup();
    // The box belongs to the caller. It has to leave the holder first, because a QWidget deletes
    // its remaining children when it is destroyed.
    box.setParent(nullptr);
    shoot.SaveImage(QString::fromLatin1(name), shot);
}

void ShootAttributeLists(screenshots::Shooter &shoot)
{
    CPenStyleComboBox styles;
    for (int v = 0; v < 8; ++v)
        styles.AddValue(v);
    ShootOpen(shoot, "combo-line-style", styles, 1);
    CArrowShapeComboBox arrows;
    for (int v = 0; v < 4; ++v)
        arrows.AddValue(v);
    ShootOpen(shoot, "combo-arrow-head", arrows, 1);
    CFillModeComboBox fills;
    for (int h = 0; h < 6; ++h)
        fills.AddValue(CFillModeComboBox::Value(2, h));
    // The entries were added for 0 to 5 in order, so index 4 opens the list on the fifth pattern.
    ShootOpen(shoot, "combo-fill-pattern", fills, 4);
    CPenWidthComboBox widths;
    for (int v = 0; v < 9; ++v)
        widths.AddValue(v);
    ShootOpen(shoot, "combo-line-width", widths, 3);
}

void ShootPositionPage(screenshots::Shooter &shoot)
{
    Profile profile;
    Profile::setApp(&profile);
    for (int wizard : {0, 1}) {
        // The mode is written before the page is created, and each pass builds a new sheet, so
        // nothing of the first picture carries over to the second.
        profile.WriteProfileInt("Settings", "WizardMode", wizard);
        ui::PropertySheet sheet(QStringLiteral("図形の設定"));
        auto *page = new CPositionPage;
        page->m_strX = "12.3";
        page->m_strY = "45.6";
        page->m_strWidth = "40.0";
        page->m_strHeight = "10.0";
        page->m_strAngle = "330.0";
        page->m_bKeepRatio = true;
        page->m_nWizardFlag = 21;
        sheet.AddPage(page);
        sheet.OnInitDialog();
        shoot.Save(wizard ? "position-page-wizard" : "position-page", &sheet);
    }
    // Cleared while the profile still exists, since it is local to this function.
    Profile::setApp(nullptr);
}

const screenshots::Registrar colours{"colors", &ShootColorControls};
const screenshots::Registrar lists{"attribute-lists", &ShootAttributeLists};
const screenshots::Registrar position{"position-page", &ShootPositionPage};

} // namespace
