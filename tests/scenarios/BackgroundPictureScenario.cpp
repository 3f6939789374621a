// A photo as the label's background, put in place through the background
// sheet's image adjustment: on its crop page "位置補正" marks a point of the
// picture and takes where that point really lies on the paper. The place
// typed, in the forms the input method gives, is the one the point is moved
// to, or the dialog refuses it and changes nothing.
#include "Scenario.h"

#include "../support/InputMethod.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "parts/LbBackGround.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/BackGroundColorPage.h"
#include "props_figure/BackGroundSheet.h"
#include "props_image/BackRotate.h"
#include "props_image/DibKirinuki.h"
#include "props_image/DibPreview.h"
#include "view/VeskView.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <optional>

namespace {

// Clicks a button that opens a modal dialog and answers the dialog from the
// dialog's own loop once it stands (what the answer leaves open is
// cancelled); false when no dialog came.
bool OpenBy(QAbstractButton *button, const std::function<void(QWidget *)> &answer)
{
    QWidget *before = QApplication::activeModalWidget();
    bool came = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible())
            return;
        watch.stop();
        came = true;
        QApplication::setActiveWindow(modal);
        answer(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
    return came;
}

void ClickOk(QWidget *dialog)
{
    QAbstractButton *ok = ui::FindControl<QAbstractButton>(dialog, 1);
    if (!ok)
        ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
}

struct BackgroundPicture : Scenario {
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        auto background = std::make_unique<CLbBackGround>();
        ASSERT_TRUE(background->LoadImageFile(QStringLiteral(VESK_FIXTURES "/image/board-photo.jpg")));
        const CPointD size = Doc()->GetLabelSize(&Page());
        background->SetRect(CRectD(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2));
        Page().SetBackground(background.release());
    }

    // The background sheet from its menu item, its "イメージ調整", and the
    // adjustment sheet's crop page brought to the front by its tab; all are
    // cancelled afterwards.
    void OnCropPage(const std::function<void(CDibKirinuki &)> &crop)
    {
        bool reached = false;
        WhenModal([&](QWidget *w) {
            auto *sheet = dynamic_cast<CBackGroundSheet *>(w);
            ASSERT_NE(sheet, nullptr) << w->windowTitle().toStdString();
            auto *adjust = ui::FindControl<QPushButton>(&sheet->FillPage(), 1909);
            ASSERT_TRUE(adjust && adjust->isVisible() && adjust->isEnabled());
            EXPECT_TRUE(OpenBy(adjust, [&](QWidget *inner) {
                auto *tabs = inner->findChild<QTabWidget *>();
                for (int i = 0; tabs && i < tabs->count(); ++i)
                    if (auto *page = dynamic_cast<CDibKirinuki *>(tabs->widget(i))) {
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                        if (tabs->currentWidget() == page) {
                            reached = true;
                            crop(*page);
                        }
                    }
            }));
            sheet->reject();
        });
        Menu(CVeskView::kBackgroundCommand);
        EXPECT_TRUE(reached) << "the crop page did not show";
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }
};

TEST_F(BackgroundPicture, PositionCorrectionMovesThePointToThePlaceTypedOrRefusesIt)
{
    const QString inputs[] = {QStringLiteral("２０"),        QStringLiteral("８０。５"), QStringLiteral("６。７"),
                              QStringLiteral("－５"),        QStringLiteral("ー５"),     QStringLiteral("１２ａ"),
                              QStringLiteral("２．３．４"), QString(),                  QStringLiteral("９９９９９９９")};
    int taken = 0, refused = 0;
    OnCropPage([&](CDibKirinuki &crop) {
        for (const bool x : {true, false}) {
            for (const QString &input : inputs) {
                SCOPED_TRACE(::testing::Message() << (x ? "X " : "Y ")
                                                  << (input.isEmpty() ? std::string("(emptied)") : input.toStdString()));
                const IMAGEEFFECT before = crop.Record();
                QPoint mark;
                std::optional<double> number;
                bool inRange = false, stayed = false;
                // The point marked on the picture, the place typed into the
                // field as keys, OK.
                ASSERT_TRUE(OpenBy(crop.m_position, [&](QWidget *w) {
                    auto *dlg = dynamic_cast<CBackRotate *>(w);
                    ASSERT_NE(dlg, nullptr);
                    QLineEdit *field = x ? dlg->m_x : dlg->m_y;
                    ASSERT_FALSE(field->isEnabled()) << "open before a point is marked";
                    mark = dlg->m_canvas->Area().center();
                    QTest::mouseClick(dlg->m_canvas, Qt::LeftButton, {}, mark + QPoint(1, 1));
                    ASSERT_TRUE(field->isEnabled());
                    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
                    ASSERT_EQ(QApplication::focusWidget(), field);
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    if (input.isEmpty())
                        QTest::keyClick(field, Qt::Key_Delete);
                    else
                        TypeAsKeys(input);
                    number = ReadNumber(field->text());
                    // The place the dialog's picture area covers, in 0.1 mm.
                    const QRect area = dlg->m_canvas->Area();
                    const QPoint lo = dlg->PaperPosition(area.topLeft()), hi = dlg->PaperPosition(area.bottomRight());
                    const double typed = number.value_or(0) * 10;
                    inRange = number && typed >= (x ? lo.x() : lo.y()) && typed <= (x ? hi.x() : hi.y());
                    const size_t told = messages.shown.size();
                    const bool noNumber = !number && !field->text().trimmed().isEmpty();
                    ClickOk(dlg);
                    stayed = dlg->isVisible();
                    if (stayed) {
                        // Refused with a word of what is wrong, the field
                        // focused with its text selected.
                        ASSERT_EQ(messages.shown.size(), told + 1) << "refused without a message";
                        // What is no number is told so, not given the range.
                        EXPECT_EQ(messages.shown.back().text,
                                  noNumber ? QStringLiteral("数値を入力してください。") : messages.shown.back().text);
                        EXPECT_EQ(messages.shown.back().text.startsWith(x ? QStringLiteral("Xは ") : QStringLiteral("Yは ")),
                                  !noNumber)
                            << messages.shown.back().text.toStdString();
                        EXPECT_EQ(QApplication::focusWidget(), field);
                        EXPECT_EQ(field->selectedText(), field->text());
                    }
                }));
                EXPECT_EQ(stayed, !inRange) << "typed " << (number ? *number : -1.0);
                if (stayed) {
                    ++refused;
                    EXPECT_EQ(std::memcmp(crop.Record().data(), before.data(), IMAGEEFFECT::kSize), 0)
                        << "the crop changed";
                    continue;
                }
                ++taken;
                // The same point marked again lies where it was typed to be,
                // within the crop's steps of one percent of the picture.
                ASSERT_TRUE(OpenBy(crop.m_position, [&](QWidget *w) {
                    auto *dlg = dynamic_cast<CBackRotate *>(w);
                    ASSERT_NE(dlg, nullptr);
                    QTest::mouseClick(dlg->m_canvas, Qt::LeftButton, {}, mark + QPoint(1, 1));
                    const QLineEdit *field = x ? dlg->m_x : dlg->m_y;
                    const std::optional<double> back = ReadNumber(field->text());
                    ASSERT_TRUE(back) << field->text().toStdString();
                    const QRect area = dlg->m_canvas->Area();
                    const QPoint step = dlg->PaperPosition(mark + QPoint(area.width() / 100 + 2, area.height() / 100 + 2)) -
                                        dlg->PaperPosition(mark);
                    EXPECT_NEAR(*back, *number, (x ? step.x() : step.y()) / 10.0) << field->text().toStdString();
                }));
            }
        }
    });
    // The inputs hold both kinds.
    EXPECT_GT(taken, 2);
    EXPECT_GT(refused, 2);
}

} // namespace
