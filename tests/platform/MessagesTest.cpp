/*
 * Exercises message boxes and the numbered string table. While a MessageRecorder is in scope,
 * messageBox hands its request to the newest one, which logs it and supplies the answer: the
 * default button, a queued answer or a responder's choice. With none in scope, the box still
 * returns its default button. The other tests measure a QMessageBox after layout and load strings
 * from a temporary file.
 */
#include "platform/MessageBoxFit.h"
#include "platform/Messages.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Messages, RecorderSeesAndAnswersBoxes)
{
    MessageRecorder rec;
    EXPECT_EQ(messageBox("保存しますか？", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    // MB_DEFBUTTON2 makes the second button the default, so Yes/No answers No.
    EXPECT_EQ(messageBox("x", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(messageBox("x", MB_OKCANCEL | MB_DEFBUTTON3), IDOK); // no third button
    rec.answers = {IDCANCEL};
    EXPECT_EQ(messageBox("y", MB_OKCANCEL), IDCANCEL);
    rec.responder = [](const MessageBoxRequest &r) { return r.text == "retry?" ? IDRETRY : IDCANCEL; };
    EXPECT_EQ(messageBox("retry?", MB_RETRYCANCEL), IDRETRY);

    // Three default answers, one queued and one from the responder make five.
    ASSERT_EQ(rec.shown.size(), 5u);
    EXPECT_EQ(rec.shown[0].text, QString("保存しますか？"));
    EXPECT_EQ(rec.shown[0].type & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(rec.shown[0].caption, strings::text(strings::kAppTitle));
    EXPECT_EQ(rec.lastText(), QString("retry?"));

    {
        // The nested recorder takes the boxes until its scope ends; the outer count then goes from
        // 5 to 6 with "outer" alone.
        MessageRecorder inner;
        messageBox("inner");
        EXPECT_EQ(inner.shown.size(), 1u);
    }
    messageBox("outer");
    EXPECT_EQ(rec.shown.size(), 6u);
}

TEST(Messages, WithoutRecorderTheOffscreenBoxTakesItsDefault)
{
    EXPECT_EQ(messageBox("no screen", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(messageBox("no screen", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3), IDIGNORE);
}

TEST(Messages, ABoxIsAsWideAsItsLongestLine)
{
    // Japanese has no spaces: a box narrower than a line broke it inside a
    // word ("削除され" / "ます。").
    const QString text = QStringLiteral("新しい用紙にはラベルが足りないため、デザインのある3枚のラベルが削除されます。\n"
                                        "よろしいですか？");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vesk"), text, QMessageBox::Yes | QMessageBox::No);
    fitMessageBoxToText(box);
    box.show();
    // The label's width means something only once the layout has run.
    QApplication::processEvents();
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(line)) << line.toStdString();
    }
    // Two lines, as given.
    EXPECT_LT(label->heightForWidth(label->width()), 3 * metrics.lineSpacing());
    box.hide();
}

TEST(Strings, TableByNumber)
{
    EXPECT_FALSE(strings::text(strings::kAppTitle).isEmpty());
    EXPECT_TRUE(strings::text(4000000000u).isEmpty());
    EXPECT_FALSE(strings::has(4000000000u));

    QTemporaryDir dir;
    QFile f(dir.filePath("t.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each escape is still two characters in the file, and the line ends in CR LF: loading decodes
    // the escapes and drops the CR. The input is UTF-8, while bytes() gives code page 932.
    f.write("# comment\n4000000001\t\xe7\x94\xa8\xe7\xb4\x99\\n2\\t\\\\x\r\n\n");
    f.close();
    ASSERT_TRUE(strings::loadFile(f.fileName()));
    EXPECT_EQ(strings::text(4000000001u), QString::fromUtf8("用紙\n2\t\\x"));
    EXPECT_EQ(strings::bytes(4000000001u), std::string("\x97\x70\x8e\x86\n2\t\\x"));
}
