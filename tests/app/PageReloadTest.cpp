// A choice on a property page shows the page's values again without losing
// what was typed on it: the QR code's size chosen after its contents were
// typed keeps the contents, and they reach the part made.
#include "TestApp.h"
#include "../support/ShownWindow.h"
#include "codeparts/LbQRcodeParts.h"
#include "parts/LbPage.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/BarcodeQRpage.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct PageReload : DesignWindowFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
        Focus();
    }
};

TEST_F(PageReload, TheQrCodesSizeChosenAfterItsContentsKeepsThem)
{
    struct Typed {
        int row;
        const char *text;
    } const typed[] = {{0, "Sato"}, {1, "sato"}, {2, "03-1234-5678"}};
    std::vector<QString> afterSize;
    QString size, quiet;
    bool confirmed = false;
    QTimer::singleShot(0, [&] {
        auto *sheet = ShownTopLevel<ui::PropertySheet>();
        auto *qr = sheet ? dynamic_cast<CBarcodeQRpage *>(sheet->GetPage(0)) : nullptr;
        if (!qr)
            return;
        QApplication::setActiveWindow(sheet);
        QTest::mouseClick(qr->m_buttonKind[CQRCodeData::kAddressBook], Qt::LeftButton);
        for (const Typed &t : typed) {
            QTest::mouseClick(qr->m_editRow[size_t(t.row)], Qt::LeftButton);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(t.text));
        }
        // The quiet zone one step on, then the size: 大, by the keys on the
        // boxes as they have the focus.
        qr->m_comboQuiet->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        qr->m_comboSize->setFocus();
        for (int i = 0; i < 4 && qr->m_comboSize->currentText() != QStringLiteral("大"); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        size = qr->m_comboSize->currentText();
        quiet = qr->m_comboQuiet->currentText();
        for (const Typed &t : typed)
            afterSize.push_back(qr->m_editRow[size_t(t.row)]->text());
        confirmed = sheet->PressOK();
        if (!confirmed)
            sheet->PressCancel();
    });
    Menu(CVeskView::kQrCodeCommand);
    ASSERT_EQ(size, QStringLiteral("大"));
    EXPECT_EQ(quiet, QStringLiteral("5"));
    ASSERT_EQ(afterSize.size(), std::size(typed));
    for (size_t i = 0; i < std::size(typed); ++i)
        EXPECT_EQ(afterSize[i], QString::fromLatin1(typed[i].text)) << "row " << typed[i].row;
    ASSERT_TRUE(confirmed);

    // Placed by a click, the part holds what was typed and chosen.
    Focus();
    const QPoint at = OnSheet(0, 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    Idle();
    Key(Qt::Key_Escape);
    CLbQRcodeParts *made = nullptr;
    for (CLbParts *p : Page().GetParts())
        if (auto *q = dynamic_cast<CLbQRcodeParts *>(p))
            made = q;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_data.m_str[CQRCodeData::kName], "Sato");
    EXPECT_EQ(made->m_data.m_str[CQRCodeData::kReading], "sato");
    EXPECT_EQ(made->m_data.m_str[CQRCodeData::kTel1], "03-1234-5678");
    EXPECT_EQ(made->m_param.m_nSizePreset, 2);
    EXPECT_EQ(made->m_param.m_nQuietZone, 5);
}

} // namespace
