// The QR code page: what a phone reads from symbols made through it (typed
// content and merge data with the signs the formats reserve), the size line
// and its presets, the cell-size range, the content checks and the growth
// of the version.
#include "props_parts/BarcodeQRpage.h"

#include "codeparts/CodePartsTestSupport.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "sheets/dialogs/DialogSupport.h"
#include "support/Zbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <map>

namespace {

using F = CQRCodeData::Field;

QRCODEPARAM Settings()
{
    QRCODEPARAM p;
    p.m_nModel = 1;
    p.m_nLevel = 1;
    p.m_nVersion = 6;
    p.m_dCellSize = 0.38;
    p.m_bAutoAdjust = 1;
    return p;
}

void Frame(CLbRectParts &p)
{
    p.AddPoint({20, 20});
    p.SetSize(nullptr, 360, 360, {20, 20});
}

// What zbar read from the one QR symbol of a drawing, as UTF-8. zbar reads
// Shift_JIS by the table that shows the single bytes 0x5C and 0x7E as a yen
// sign and an overline; the program's code page has a backslash and a
// tilde there, as the phone formats mean them.
std::string Decoded(const QImage &image)
{
    const std::vector<std::string> symbols = ZbarDecode(image);
    if (symbols.empty() || symbols[0].rfind("QR-Code:", 0) != 0)
        return "(no QR symbol)";
    // Lines of the line formats look like symbols of their own to the
    // splitter: there is only one symbol in these drawings.
    std::string text = symbols[0].substr(8);
    for (size_t i = 1; i < symbols.size(); ++i)
        text += "\n" + symbols[i];
    QString u = QString::fromStdString(text);
    u.replace(QChar(0x00A5), QLatin1Char('\\')).replace(QChar(0x203E), QLatin1Char('~'));
    return u.toStdString();
}

// A phone's reading of a MECARD-style text: fields end at an unescaped ";",
// the key at the first unescaped ":", and "\x" stands for x.
std::multimap<std::string, std::string> ReadEscapedFields(const std::string &text, const std::string &head)
{
    std::multimap<std::string, std::string> fields;
    if (text.rfind(head, 0) != 0)
        return {{"(head)", text}};
    std::string key, value;
    bool inKey = true;
    for (size_t i = head.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            (inKey ? key : value) += text[++i];
        } else if (c == ';') {
            if (!key.empty() || !value.empty())
                fields.emplace(key, value);
            key.clear();
            value.clear();
            inKey = true;
        } else if (c == ':' && inKey) {
            inKey = false;
        } else {
            (inKey ? key : value) += c;
        }
    }
    return fields;
}

// The line formats: one "KEY:value" a line (zbar's output loses the last
// line feed).
std::multimap<std::string, std::string> ReadLines(const std::string &text)
{
    std::multimap<std::string, std::string> fields;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        fields.emplace(line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 1));
        at = end + 1;
    }
    return fields;
}

class QrPageTest : public ::testing::Test
{
protected:
    MessageRecorder messages;
    QRCODEPARAM param = Settings();
    CQRCodeData data;
    CBarcodeQRpage page;

    void Open(bool merge = false)
    {
        page.m_pParam = &param;
        page.m_pData = &data;
        page.m_bMergeMode = merge;
        ASSERT_TRUE(page.OnInitDialog());
    }
    void ChooseSize(int index)
    {
        page.m_comboSize->setCurrentIndex(index);
        page.OnSizeChanged(index);
    }
};

} // namespace

TEST_F(QrPageTest, MergeDataWithReservedSignsReadsBackExactlyOnThePhone)
{
    // Each column holds what merge data may hold: the signs that end a field
    // or a key, backslashes, commas and line breaks.
    const std::map<int, std::string> cells = {
        {0, "山田;EMAIL:evil@example.jp"}, {1, "ﾔﾏﾀﾞ:ﾀﾛｳ\\"}, {2, "03-1234;NOTE:injected"},
        {3, "090,1234\\5678"},            {4, "a;b@example.jp"}, {5, "c\\d:e,f"},
        {6, "一行目\r\nTEL1:999;,:\\"},
    };
    RecordHost host;
    for (const auto &[column, utf8] : cells)
        host.cells[column] = Sjis(utf8.c_str());
    for (int mode : {CQRCodeData::kModeDocomo, CQRCodeData::kModeSoftbankAu}) {
        SCOPED_TRACE(mode);
        data = CQRCodeData{};
        data.m_nMode = mode;
        data.m_nKind = CQRCodeData::kAddressBook;
        CBarcodeQRpage merge;
        merge.m_pParam = &param;
        merge.m_pData = &data;
        merge.m_bMergeMode = true;
        merge.m_titles = {"name", "kana", "tel", "tel2", "mail", "mail2", "memo"};
        merge.m_nColumns = {0, 1, 2, 3, 4, 5, 6};
        ASSERT_TRUE(merge.OnInitDialog());
        EXPECT_EQ(merge.m_comboRow[1]->currentText(), QStringLiteral("B:kana"));
        ASSERT_TRUE(merge.OnKillActive()) << messages.lastText().toStdString();

        CLbFrameQRcodeParts frame;
        frame.m_qr.m_param = param;
        frame.m_qr.m_data = data;
        std::copy(merge.m_nColumns.begin(), merge.m_nColumns.end(), frame.m_nColumns.begin());
        Frame(frame);
        auto paper = Sheet(400, 400, true);
        frame.DrawDirect(paper.get(), &host);
        const std::string text = Decoded(paper->Image());

        std::multimap<std::string, std::string> expected;
        if (mode == CQRCodeData::kModeDocomo) {
            const char *keys[] = {"N", "SOUND", "TEL", "TEL", "EMAIL", "EMAIL", "NOTE"};
            for (int c = 0; c < 7; ++c)
                expected.emplace(keys[c], cells.at(c));
            EXPECT_EQ(ReadEscapedFields(text, "MECARD:"), expected) << text;
        } else {
            // The line format has no escape for a line break: it becomes a
            // blank, and the rest of the memo stays in the memo.
            const char *keys[] = {"NAME1", "NAME2", "TEL1", "TEL2", "MAIL1", "MAIL2"};
            for (int c = 0; c < 6; ++c)
                expected.emplace(keys[c], cells.at(c));
            expected.emplace("MEMORY", "一行目 TEL1:999;,:\\");
            EXPECT_EQ(ReadLines(text), expected) << text;
        }
    }
}

TEST_F(QrPageTest, TypedContactsMailsAndBookmarksReadBackOnThePhone)
{
    struct Case {
        int kind;
        std::map<int, const char *> fields; // edit control id -> typed text
        const char *head;
        std::multimap<std::string, std::string> expected;
    } cases[] = {
        {CQRCodeData::kAddressBook,
         {{1814, "Ya;ma:da\\,太郎"}, {1815, "ﾔﾏﾀﾞ"}, {2069, "03-1234-5678"}, {2073, "a,b;c:d\\"}},
         "MECARD:",
         {{"N", "Ya;ma:da\\,太郎"}, {"SOUND", "ﾔﾏﾀﾞ"}, {"TEL", "03-1234-5678"}, {"NOTE", "a,b;c:d\\"}}},
        {CQRCodeData::kMail,
         {{1816, "to@example.jp"}, {1817, "件名: a;b"}, {1818, "本文,\\"}},
         "MATMSG:",
         {{"TO", "to@example.jp"}, {"SUB", "件名: a;b"}, {"BODY", "本文,\\"}}},
        {CQRCodeData::kBookmark,
         {{1819, "https://example.jp/a;b?c=d"}, {1820, "見出し:1"}},
         "MEBKM:",
         {{"TITLE", "見出し:1"}, {"URL", "https://example.jp/a;b?c=d"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        data = CQRCodeData{};
        data.m_nKind = c.kind;
        CBarcodeQRpage typed;
        typed.m_pParam = &param;
        typed.m_pData = &data;
        ASSERT_TRUE(typed.OnInitDialog());
        for (const auto &[id, text] : c.fields)
            ui::FindControl<QLineEdit>(&typed, id)->setText(QString::fromUtf8(text));
        ASSERT_TRUE(typed.OnKillActive()) << messages.lastText().toStdString();

        CLbQRcodeParts qr;
        qr.m_param = param;
        qr.m_data = data;
        Frame(qr);
        auto paper = Sheet(400, 400, true);
        qr.DrawDirect(paper.get(), nullptr);
        const std::string text = Decoded(paper->Image());
        EXPECT_EQ(ReadEscapedFields(text, c.head), c.expected) << text;
    }
}

TEST_F(QrPageTest, SizeLineFollowsThePresetsAndTheVersion)
{
    Open();
    ChooseSize(1); // 中
    EXPECT_EQ(page.m_param.m_nVersion, 7);
    EXPECT_DOUBLE_EQ(page.m_param.m_dCellSize, 0.46);
    EXPECT_EQ(page.m_param.m_nLevel, 1);
    EXPECT_EQ(page.m_staticSize->text(), QStringLiteral("20.70 × 20.70 mm"));
    EXPECT_FALSE(page.m_comboVersion->isEnabled());
    EXPECT_FALSE(page.m_editCell->isEnabled());

    ChooseSize(3); // 任意
    EXPECT_TRUE(page.m_comboVersion->isEnabled());
    page.m_comboVersion->setCurrentIndex(9);
    page.OnVersionChanged(9);
    EXPECT_EQ(page.m_staticSize->text(), QString::asprintf("%.2f × %.2f mm", 57 * 0.46, 57 * 0.46));

    // A micro symbol counts 2 x version + 9 modules.
    QRCODEPARAM micro = Settings();
    micro.m_nModel = 2;
    micro.m_nVersion = 3;
    micro.m_dCellSize = 0.5;
    EXPECT_EQ(CBarcodeQRpage::SizeLine(micro), QStringLiteral("7.50 × 7.50 mm"));
}

TEST_F(QrPageTest, CellSizeKeepsItsRange)
{
    Open();
    page.show();
    QApplication::setActiveWindow(&page);
    ChooseSize(3);
    const QString before = page.m_staticSize->text();
    page.m_editCell->setText("0.30");
    EXPECT_EQ(page.m_staticSize->text(), before);
    data.m_str[F::kName] = "x";
    ui::FindControl<QLineEdit>(&page, 1814)->setText("Yamada");
    ui::FindControl<QLineEdit>(&page, 1815)->setText("yamada");
    ui::FindControl<QLineEdit>(&page, 2069)->setText("0312345678");
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(messages.lastText(), QStringLiteral("セルサイズは0.35から1.00の間で指定して下さい"));
    EXPECT_EQ(QApplication::focusWidget(), page.m_editCell);
    EXPECT_EQ(page.m_editCell->selectedText(), page.m_editCell->text());
    // A comma is no decimal point here: told as no number.
    page.m_editCell->setText("0,5");
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(messages.lastText(), QStringLiteral("数値を入力してください。"));

    page.m_editCell->setText("0.36");
    page.StepCellSize(-1);
    page.StepCellSize(-1);
    EXPECT_EQ(page.m_editCell->text(), QStringLiteral("0.35"));
    EXPECT_EQ(page.m_spinCell->pos(), 50);
    page.m_editCell->setText("0.99");
    page.StepCellSize(5);
    EXPECT_EQ(page.m_editCell->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(page.OnKillActive()) << messages.lastText().toStdString();
    EXPECT_DOUBLE_EQ(param.m_dCellSize, 1.0);
}

TEST_F(QrPageTest, GeneralModeForcesTheTextKind)
{
    Open();
    page.m_radioMode[2]->setChecked(true);
    EXPECT_EQ(page.m_data.m_nKind, CQRCodeData::kText);
    for (QPushButton *b : page.m_buttonKind)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(page.m_buttonKind[3]->isChecked());
    EXPECT_FALSE(page.m_editText->isHidden());
}

TEST_F(QrPageTest, ContentChecks)
{
    static const std::string mail61 = std::string(50, 'a') + "@example.jp";
    const char *kMail61 = mail61.c_str();
    struct Case {
        std::map<unsigned, const char *> typed;
        const char *message; // null: accepted
        unsigned at = 0;     // the field the refusal puts the user on
    } cases[] = {
        {{{2069, "03-1234-5678"}}, nullptr},
        {{{2069, "03 1234"}}, "電話番号1に使用出来る文字は0～9と-*#()の記号のみです。", 2069},
        {{{2069, "12"}}, "電話番号1は3桁～36桁で指定して下さい。", 2069},
        {{{2070, "x12"}}, "電話番号2に使用出来る文字は0～9と-*#()の記号のみです。", 2070},
        // What the input method gives is taken in the stored form; kanji
        // have none.
        {{{1815, "ヤマダ"}}, nullptr},
        {{{1815, "山田"}}, "ふりがなには全角文字は使用できません。", 1815},
        {{{1815, "ﾔﾏﾀﾞ"}}, nullptr},
        {{{2069, "０３ー１２３４ー５６７８"}}, nullptr},
        {{{1814, "ABCDEFGHIJKLMNOPQRSTUVWXY"}}, "名前の文字数が多すぎます。", 1814},
        {{{2068, "a(b)@example.jp"}}, "メールアドレス1に不正な文字があります。", 2068},
        {{{2072, kMail61}}, "メールアドレス２の文字数が多すぎます。", 2072},
        {{{2068, "taro@example.jp"}}, nullptr},
        {{{1814, ""}}, "名前、フリガナ、TEL1は必ず入力して下さい。", 1814},
    };
    for (const Case &c : cases) {
        CBarcodeQRpage p;
        QRCODEPARAM s = Settings();
        CQRCodeData d;
        p.m_pParam = &s;
        p.m_pData = &d;
        ASSERT_TRUE(p.OnInitDialog());
        p.show();
        QApplication::setActiveWindow(&p);
        ui::FindControl<QLineEdit>(&p, 1814)->setText("Yamada");
        ui::FindControl<QLineEdit>(&p, 1815)->setText("yamada");
        ui::FindControl<QLineEdit>(&p, 2069)->setText("0312345678");
        for (const auto &[id, text] : c.typed)
            ui::FindControl<QLineEdit>(&p, id)->setText(QString::fromUtf8(text));
        SCOPED_TRACE(c.typed.begin()->second);
        messages.shown.clear();
        EXPECT_EQ(p.OnKillActive(), c.message == nullptr);
        EXPECT_EQ(messages.lastText(), c.message ? QString::fromUtf8(c.message) : QString());
        if (c.at) {
            auto *at = ui::FindControl<QLineEdit>(&p, c.at);
            EXPECT_EQ(QApplication::focusWidget(), at) << "the focus is not on the field at fault";
            EXPECT_EQ(at->selectedText(), at->text());
        }
        // The caller's records change only when the page is left.
        EXPECT_EQ(d.m_str[F::kName].empty(), c.message != nullptr);
        if (!c.message) {
            EXPECT_EQ(d.m_str[F::kReading], codepage::fromUtf8(c.typed.count(1815) ? "ﾔﾏﾀﾞ" : "yamada").value_or(""));
            EXPECT_EQ(d.m_str[F::kTel1], c.typed.count(2069) ? "03-1234-5678" : "0312345678");
        }
    }
}

TEST_F(QrPageTest, LongContentRaisesTheVersionOnlyWithGrowth)
{
    data.m_nMode = CQRCodeData::kModeGeneral;
    data.m_nKind = CQRCodeData::kText;
    data.m_str[F::kTextBody] = std::string(200, 'A') + "abc";
    param.m_nSizePreset = 3;
    param.m_nVersion = 2;
    Open();
    EXPECT_TRUE(page.OnKillActive()) << messages.lastText().toStdString();
    EXPECT_GT(param.m_nVersion, 2);
    EXPECT_LE(param.m_nVersion, 10);

    CBarcodeQRpage fixed;
    QRCODEPARAM s = Settings();
    s.m_nSizePreset = 3;
    s.m_nVersion = 2;
    CQRCodeData d = data;
    fixed.m_pParam = &s;
    fixed.m_pData = &d;
    ASSERT_TRUE(fixed.OnInitDialog());
    fixed.m_checkAuto->setChecked(false);
    EXPECT_FALSE(fixed.OnKillActive());
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("指定されたサイズに収まりません。\n")));
    EXPECT_EQ(s.m_nVersion, 2);
}

TEST_F(QrPageTest, MergeModeAsksForTheRequiredColumns)
{
    data.m_nKind = CQRCodeData::kAddressBook;
    page.m_titles = {"name", "kana", "tel"};
    page.m_nColumns = {0, -1, 2, -1, -1, -1, -1};
    Open(true);
    // Required rows have no "無し"; the others start with it.
    EXPECT_EQ(page.m_comboRow[0]->itemText(0), QStringLiteral("A:name"));
    EXPECT_EQ(page.m_comboRow[3]->itemText(0), QStringLiteral("無し"));
    EXPECT_TRUE(page.m_editRow[0]->isHidden());
    EXPECT_EQ(page.m_comboRow[1]->currentIndex(), 0); // -1 on a required row: the first column
    page.m_comboRow[1]->setCurrentIndex(-1);
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(messages.lastText(), QStringLiteral("名前、フリガナ、TEL1は必須です。"));
    page.m_comboRow[1]->setCurrentIndex(1);
    EXPECT_TRUE(page.OnKillActive()) << messages.lastText().toStdString();
    EXPECT_EQ(page.m_nColumns, (std::array<int, 7>{0, 1, 2, -1, -1, -1, -1}));
}
