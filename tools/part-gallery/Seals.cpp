// part-gallery kind "seals": seals of one to four lines in both writing
// directions, round and square frames, thin and thick, inverted and with a
// transparent ground, turned and mirrored.
#include "Gallery.h"

#include "parts/LbStampParts.h"
#include "parts/StampLayout.h"
#include "platform/Codepage.h"

#include <memory>

namespace {

using gallery::Caption;
using gallery::Cell;
using gallery::GridCell;

std::string Sjis(const char *utf8)
{
    // The result is dereferenced without a test, so the texts passed in must be ones that can be
    // converted.
    return *codepage::fromUtf8(utf8);
}

void Draw(Dc &dc, int)
{
    // Entry n has n + 1 lines parted by CR LF, so the loop variable below picks both the text and
    // the size.
    const char *texts[] = {"印鑑", "山田\r\n太郎", "株式\r\n会社\r\n印", "東京\r\n商事\r\n株式\r\n会社"};
    struct Style {
        const char *name;
        bool vertical, square, thick, inverted, transparent;
        double angle;
        uint16_t flips;
    } styles[] = {
        {"縦・円", true, false, false, false, false, 0, 0},
        {"横・円", false, false, false, false, false, 0, 0},
        {"縦・角", true, true, false, false, false, 0, 0},
        {"横・角 太枠", false, true, true, false, false, 0, 0},
        {"縦・円 反転", true, false, true, true, false, 0, 0},
        {"横・角 透過 30°", false, true, false, false, true, 30, 0},
        {"縦・角 30° 左右反転", true, true, false, false, false, 30, CLbRectParts::FLIP_HORIZONTAL},
    };
    // COLORREF keeps red in the lowest byte, so these are three ever darker reds and a near black,
    // one for each line count.
    const COLORREF colors[] = {0x0000FF, 0x0000C0, 0x000080, 0x202020};
    int index = 0;
    for (const Style &s : styles) {
        for (int lines = 0; lines < 4; ++lines) {
            const Cell c = GridCell(index++, 4, 120, 120, 470, 390);
            Caption(dc, c.x, c.y, s.name, 24);
            CLbStampParts seal;
            StampRecord &r = seal.Record();
            // Replaces the whole record, so it has to come before the setters. The reference r
            // writes straight into the seal.
            r = StampRecord::Default();
            r.SetText(Sjis(texts[lines]));
            r.SetVertical(s.vertical);
            r.SetSquare(s.square);
            r.SetThickFrame(s.thick);
            r.SetInverted(s.inverted);
            r.SetColor(colors[lines]);
            if (s.transparent)
                r.SetStyle(StampRecord::STYLE_TRANSPARENT);
            seal.AddPoint({c.x + 80, c.y + 60});
            const double side = 200 + 40 * lines;
            // The sides are 200, 240, 280 and 320 for one to four lines. A square seal of two
            // lines is made lower, 240 by 192, to show a frame with unequal sides. The layout is
            // prepared once text, direction and frame are set, and before the seal is drawn.
            PrepareStampLayout(&dc, seal, CPointD(side, side * (s.square && lines == 1 ? 0.8 : 1.0)), true);
            seal.SetFlipFlags(s.flips);
            seal.SetAngle(s.angle);
            seal.Draw(&dc, nullptr);
        }
    }
}

const gallery::Registrar reg{{"seals", "seals of one to four lines in every style", 1, &Draw}};

} // namespace
