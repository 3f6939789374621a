// part-gallery merge-frames: merge frames fed by a small built-in address
// list: plain text justified, turned and mirrored, a value format, a postcard
// postcode, names in one and two rows with their titles, a vertical address
// with kanji numerals, a picture named by the record, a JAN-13 barcode and a
// customer barcode.
#include "Gallery.h"

#include "codeparts/LbFrameParts.h"
#include "codeparts/RecordPicture.h"
#include "platform/Codepage.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Text that cannot be converted becomes an empty string without any notice, so a blank frame on
// the sheet can come from here.
std::string Sjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// Address data of one record; the column titles give the address roles.
class SampleHost : public CLbEventDefine
{
public:
    // The values index titles, cells and types alike. These three lists have eleven entries each,
    // and a new column must be added at the same place in all of them.
    enum Column { kPostcode, kName, kAddress1, kAddress2, kTitle, kMemo, kAmount, kPicture, kJan, kCustomer, kName2 };
    std::vector<std::string> titles = {Sjis("郵便番号"), Sjis("名前"), Sjis("住所1"), Sjis("住所2"),
                                       Sjis("敬称"),     Sjis("メモ"), Sjis("金額"),  Sjis("写真"),
                                       "JAN",            Sjis("カスタマ"), Sjis("連名")};
    // The two literals of the customer column join into 10000051-2-3, the postcode directly
    // followed by the address numbers.
    std::vector<std::string> cells = {"100-0005",
                                      Sjis("山田　太郎"),
                                      Sjis("東京都千代田区丸の内一丁目2-3"),
                                      Sjis("丸の内ビルディング12階"),
                                      Sjis("様"),
                                      Sjis("お世話になっております。\r\n今後ともよろしく\r\nお願いいたします。"),
                                      "1234567.5",
                                      "pictures\\Sample.PNG",
                                      "4901234567894",
                                      "1000005" "1-2-3",
                                      Sjis("　花子")};
    // Plain text columns have 0; the picture has 1, the JAN-13 code 3 and the customer barcode 10.
    std::vector<int> types = {0, 0, 0, 0, 0, 0, 0, 1, 3, 10, 0};
    // Handed out as extra by GetFieldValue: 1 for address data, 0 for generic data.
    int mode = 1;
    std::string folder;

    // Print-like: no editing outlines over the frames.
    SampleHost() { m_bNoFrames = 1; }

    // Looks up the cell for a frame and reports its type and the mode. The pointer returned leads
    // into cells, so it holds while this host lives and the list is not changed.
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override
    {
        // The field is read as a row of 32-bit integers with the column in second place, so
        // whatever is passed in must have that layout.
        const int column = static_cast<const int32_t *>(field)[1];
        // A column outside the list gives null and leaves type and extra untouched.
        if (column < 0 || size_t(column) >= cells.size())
            return nullptr;
        type = types[size_t(column)];
        extra = mode;
        return &cells[size_t(column)];
    }
    int GetFieldRole(int column) override
    {
        if (column < 0 || size_t(column) >= titles.size())
            return 0;
        // A role is the place of the first matching title among the first four, counted from one:
        // the postcode gives 1, the name 2 and the addresses 3 and 4. Other columns give 0.
        // Comparing titles and not numbers lets a later column take a role by bearing the same
        // title.
        for (int i = 0; i < 4; ++i)
            if (titles[size_t(column)] == titles[size_t(i)])
                return i + 1;
        return 0;
    }
    std::string GetDocumentFolder() override { return folder; }
};

// The list owns the frame and the caller gets a plain pointer. It stays valid when the list grows,
// because the vector moves the unique_ptr and not the frame.
CLbFrameParts *Frame(std::vector<std::unique_ptr<CLbFrameParts>> &keep, int column, double x, double y, double w,
                     double h)
{
    auto f = std::make_unique<CLbFrameParts>();
    f->SetRectPoints({x, y}, {x + w, y + h});
    f->m_nColumn = column;
    keep.push_back(std::move(f));
    return keep.back().get();
}

// A small picture for the picture frame: a landscape of three bands.
void WritePicture(const QString &folder)
{
    QDir(folder).mkpath("pictures");
    QImage img(240, 160, QImage::Format_RGB32);
    img.fill(QColor(120, 180, 240));
    QPainter p(&img);
    p.fillRect(0, 100, 240, 60, QColor(70, 150, 70));
    p.setBrush(QColor(250, 200, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(180, 45), 24, 24);
    // The painter must be finished with the image before it is saved.
    p.end();
    // The record names this file as pictures\Sample.PNG, with a backslash and other letter case,
    // so finding it on a case-sensitive system takes more than opening the path as written.
    img.save(QDir(folder).filePath("pictures/sample.png"));
}

void Draw(Dc &dc, int)
{
    // The folder and the picture in it are deleted when this object goes out of scope, so it has
    // to live until the picture frame has been drawn.
    QTemporaryDir dir;
    WritePicture(dir.path());
    SampleHost host;
    host.folder = dir.path().toStdString();
    ClearRecordPictures();
    std::vector<std::unique_ptr<CLbFrameParts>> frames;

    // Left column: plain text frames (generic data).
    SampleHost plain = host;
    // A copy of the host with mode 0, which leaves the address host as it was for the frames
    // further down.
    plain.mode = 0;
    gallery::Caption(dc, 60, 60, "plain text, left");
    Frame(frames, SampleHost::kMemo, 60, 100, 900, 220)->DrawDirect(&dc, &plain);
    gallery::Caption(dc, 60, 360, "justified");
    {
        CLbFrameParts *f = Frame(frames, SampleHost::kMemo, 60, 400, 900, 220);
        f->m_style.SetAlignment(3);
        f->DrawDirect(&dc, &plain);
    }
    gallery::Caption(dc, 60, 660, "mirrored (one flip), three lines kept inside");
    {
        CLbFrameParts *f = Frame(frames, SampleHost::kMemo, 60, 700, 900, 220);
        f->SetFlipFlags(CLbRectParts::FLIP_HORIZONTAL);
        f->DrawDirect(&dc, &plain);
    }
    gallery::Caption(dc, 60, 960, "turned 15 degrees, centred");
    {
        CLbFrameParts *f = Frame(frames, SampleHost::kMemo, 100, 1020, 800, 200);
        f->m_style.SetAlignment(1);
        f->SetAngle(15);
        f->DrawDirect(&dc, &plain);
    }
    gallery::Caption(dc, 60, 1300, "value formats: separated, currency, era date");
    {
        const int formats[] = {CLbFrameParts::kFormatSeparated, CLbFrameParts::kFormatCurrency};
        for (int i = 0; i < 2; ++i) {
            // Frames of 420 at steps of 460 leave a gap of 40 between the two formats.
            CLbFrameParts *f = Frame(frames, SampleHost::kAmount, 60 + i * 460, 1340, 420, 90);
            f->m_nNumberFormat = formats[i];
            f->DrawDirect(&dc, &plain);
        }
        // The date goes into the amount column of a further copy, so the two number frames above
        // keep their value. The day chosen, 1 May 2019, is the first of the Reiwa era.
        SampleHost dated = plain;
        dated.cells[SampleHost::kAmount] = "2019/5/1";
        CLbFrameParts *f = Frame(frames, SampleHost::kAmount, 60, 1450, 880, 90);
        f->m_nNumberFormat = CLbFrameParts::kFormatEraDate;
        f->DrawDirect(&dc, &dated);
    }
    gallery::Caption(dc, 60, 1600, "picture named by the record (pictures\\Sample.PNG)");
    Frame(frames, SampleHost::kPicture, 60, 1640, 600, 400)->DrawDirect(&dc, &host);
    gallery::Caption(dc, 60, 2100, "JAN-13 and customer barcode columns");
    Frame(frames, SampleHost::kJan, 60, 2140, 500, 260)->DrawDirect(&dc, &host);
    Frame(frames, SampleHost::kCustomer, 60, 2460, 900, 120)->DrawDirect(&dc, &host);

    // Right column: a postcard's address side (address data).
    gallery::Caption(dc, 1080, 60, "postcard: postcode, vertical address with kanji numerals, names with titles");
    const double px = 1080, py = 100;
    // A Japanese postcard of 100 x 148 mm in units of 0.1 mm. The fifth point repeats the first,
    // because a polyline does not close itself.
    CPointD card[5] = {{px, py}, {px + 1000, py}, {px + 1000, py + 1480}, {px, py + 1480}, {px, py}};
    IntPoint outline[5];
    for (int i = 0; i < 5; ++i)
        outline[i] = {int(card[i].x), int(card[i].y)};
    dc.SelectPen(Pen::Create(PS_SOLID, 0, 0x808080));
    dc.Polyline(outline, 5);
    Frame(frames, SampleHost::kPostcode, px + 440, py + 120, 489, 95)->DrawDirect(&dc, &host);
    for (int line = 0; line < 2; ++line) {
        // Vertical lines are read from right to left, so the second address line moves left by
        // 110, from px + 820 to px + 710, which leaves 10 between the frames.
        CLbFrameParts *f =
            Frame(frames, line ? SampleHost::kAddress2 : SampleHost::kAddress1, px + 820 - line * 110, py + 300, 100,
                  900);
        f->m_style.SetVertical(1);
        f->m_bKanjiNumbers1 = f->m_bKanjiNumbers2 = 1;
        f->m_bConvertHyphen = 1;
        f->DrawDirect(&dc, &host);
    }
    // Two rows of names (the joint name below the name), each with its title.
    for (int row = 0; row < 2; ++row) {
        CLbFrameParts *name =
            Frame(frames, row ? SampleHost::kName2 : SampleHost::kName, px + 440 - row * 170, py + 300, 160, 900);
        name->m_style.SetVertical(1);
        if (row) {
            // The joint name is a name column of its own.
            SampleHost joint = host;
            // With the title of the name column, column 10 gets role 2 from GetFieldRole; with its
            // own title it would match none of the first four and get 0. The change is made on a
            // copy, so the other frames are not affected.
            joint.titles[SampleHost::kName2] = joint.titles[SampleHost::kName];
            name->DrawDirect(&dc, &joint);
        } else {
            name->DrawDirect(&dc, &host);
        }
        // Shares the left edge of the name frame and starts 10 below its end: 300 + 900 = 1200
        // against 1210.
        CLbFrameParts *title = Frame(frames, SampleHost::kTitle, px + 440 - row * 170, py + 1210, 160, 160);
        title->m_style.SetVertical(1);
        title->DrawDirect(&dc, &host);
    }
    gallery::Caption(dc, 1080, 1640, "one-row name, horizontal, underlined");
    {
        CLbFrameParts *f = Frame(frames, SampleHost::kName, 1080, 1680, 800, 160);
        // The font is taken as a copy, changed and set again, so the face and the other attributes
        // stay as they were.
        LOGFONT lf = f->m_style.JapaneseFont();
        lf.lfUnderline = 1;
        f->m_style.SetJapaneseFont(lf);
        f->DrawDirect(&dc, &host);
        Frame(frames, SampleHost::kTitle, 1890, 1680, 160, 160)->DrawDirect(&dc, &host);
    }
    gallery::Caption(dc, 1080, 1900, "horizontal address, digits kept");
    // The kanji number flags are left alone here, in contrast to the vertical address on the
    // postcard.
    Frame(frames, SampleHost::kAddress1, 1080, 1940, 960, 110)->DrawDirect(&dc, &host);
    Frame(frames, SampleHost::kAddress2, 1080, 2060, 960, 110)->DrawDirect(&dc, &host);
    gallery::Caption(dc, 1080, 2200, "customer barcode: 5 mm frame, bars only; 2.5 mm on screen, crossed out");
    Frame(frames, SampleHost::kCustomer, 1080, 2240, 900, 50)->DrawDirect(&dc, &host);
    {
        // Turns the print-like setting of the host off in a copy, so the small frame is drawn with
        // its editing marks. At 25 units it is half as high as the one above.
        SampleHost screen = host;
        screen.m_bNoFrames = 0;
        screen.m_nBlockFrameView = 0;
        Frame(frames, SampleHost::kCustomer, 1080, 2330, 900, 25)->DrawDirect(&dc, &screen);
    }
}

const gallery::Registrar reg{
    {"merge-frames", "merge frames: plain text, formats, postcode, names, addresses, picture, barcodes", 1, &Draw}};

} // namespace
