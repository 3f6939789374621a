// The question asked when a picture from the material browser meets a
// selected picture.
#include "view/ViewFixture.h"

#include "parts/LbImageParts.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

namespace {

struct ReplaceQuestion : ViewFixture {
    void SetUp() override
    {
        ViewFixture::SetUp();
        Open(0);
    }
    CLbImageParts *AddPhoto()
    {
        auto *part = new CLbImageParts(CRectD(-300, -200, 300, 200));
        EXPECT_TRUE(part->LoadImageFile(QStringLiteral(VESK_FIXTURES "/image/board-photo.jpg")));
        view->CurPage->AddPart(part);
        view->CurPage->Select(part, 1);
        return part;
    }
};

// Esc on the replace question: neither the selected block changes nor is a
// new one made.
TEST_F(ReplaceQuestion, EscChangesNothing)
{
    CLbImageParts *old = AddPhoto();
    QImage q(30, 30, QImage::Format_RGB888);
    q.fill(Qt::blue);
    const QString path = QDir::temp().filePath("vesk-replace.png");
    ASSERT_TRUE(q.save(path));
    auto *incoming = new CLbImageParts(CRectD(0, 0, 30, 30));
    ASSERT_TRUE(incoming->LoadImageFile(path));
    bool asked = false;
    QTimer::singleShot(0, [&] {
        QWidget *question = QApplication::activeModalWidget();
        asked = question && question->windowTitle() == QStringLiteral("イメージ置き換え");
        if (question)
            QTest::keyClick(question, Qt::Key_Escape);
    });
    view->InsertBrowserPart(incoming, 0);
    EXPECT_TRUE(asked);
    ASSERT_EQ(view->CurPage->GetParts().size(), 1u);
    EXPECT_EQ(view->CurPage->GetParts().front(), old);
    EXPECT_EQ(old->GetImageDib()->GetWidth(), 360);
}

} // namespace
