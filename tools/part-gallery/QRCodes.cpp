// part-gallery qrcodes: QR code parts of each content kind, level, version
// and model, turned, with kanji, Micro QR, a merge QR code fed by a record,
// and a setting that cannot be made.
#include "Gallery.h"

#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "platform/Codepage.h"

#include <string>

namespace {

using F = CQRCodeData::Field;

std::string Sjis(const char *utf8)
{
    // A text that cannot be converted becomes an empty string, so the sheet still draws, with that
    // field blank.
    return codepage::fromUtf8(utf8).value_or("");
}

// One record of merge data: column 0 a name, column 1 a telephone number.
class GalleryHost : public CLbEventDefine
{
public:
    std::string cells[2] = {Sjis("山田太郎"), "03-1234-5678"};
    // The field is read as an array of 32-bit integers whose second element is the column, so it
    // must point to at least two. Column 1 gives the telephone number; column 2 or -1 gives null.
    // The returned pointer refers to a member, so it holds only while the host lives.
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override
    {
        const int column = static_cast<const int32_t *>(field)[1];
        type = 0;
        extra = 1;
        return column >= 0 && column < 2 ? &cells[column] : nullptr;
    }
};

struct Case {
    const char *caption;
    // As the captions show, mode 0 goes with kind 0 for an address book and 1 for mail, mode 1
    // with kind 2 for a bookmark, and mode 2 with kind 3 for plain text.
    int mode, kind;
    std::vector<std::pair<F, std::string>> fields;
    // Levels 0 to 3 stand for L, M, Q and H. Model 0 is QR model 1, and 2 is Micro QR, where
    // version 2 means M2.
    int model, level, version, autoAdjust;
    double angle;
};

void Draw(Dc &dc, int)
{
    const Case cases[] = {
        {"text, level L", 2, 3, {{F::kTextBody, "https://example.jp/"}}, 1, 0, 1, 1, 0},
        {"kanji, level M", 2, 3, {{F::kTextBody, Sjis("東京都千代田区丸の内一丁目")}}, 1, 1, 1, 1, 0},
        {"address book (MECARD), Q", 0, 0,
         {{F::kName, Sjis("山田,太郎")}, {F::kTel1, "03-1234-5678"}, {F::kMail1, "taro@example.jp"}}, 1, 2, 1, 1, 0},
        {"mail (MATMSG), H", 0, 1, {{F::kMailTo, "a@example.jp"}, {F::kSubject, Sjis("件名")}}, 1, 3, 1, 1, 0},
        {"bookmark, SoftBank/au", 1, 2, {{F::kUrl, "http://example.jp/"}}, 1, 1, 1, 1, 90},
        {"version 10 fixed", 2, 3, {{F::kTextBody, std::string(150, '7')}}, 1, 1, 10, 0, 0},
        {"Micro QR M2", 2, 3, {{F::kTextBody, "12345"}}, 2, 0, 2, 1, 0},
        {"45 degrees", 2, 3, {{F::kTextBody, "turned 45"}}, 1, 1, 1, 1, 45},
        {"model 1: cannot be made", 2, 3, {{F::kTextBody, "model 1"}}, 0, 1, 1, 1, 0},
    };
    int i = 0;
    CLbEventDefine options;
    for (const Case &c : cases) {
        const gallery::Cell cell = gallery::GridCell(i++, 3, 50, 60, 680, 560);
        gallery::Caption(dc, cell.x, cell.y, c.caption);
        // A new part for each case, so fields and parameters a case does not set cannot carry over
        // from the one before.
        CLbQRcodeParts p;
        p.m_data.m_nMode = c.mode;
        p.m_data.m_nKind = c.kind;
        for (const auto &[f, v] : c.fields)
            p.m_data.m_str[f] = v;
        p.m_param.m_nModel = c.model;
        p.m_param.m_nLevel = c.level;
        p.m_param.m_nVersion = c.version;
        p.m_param.m_bAutoAdjust = c.autoAdjust;
        p.m_param.m_dCellSize = 0.6;
        p.m_param.m_bQuietZone = 1;
        p.AddPoint({cell.x + 40, cell.y + 60});
        // The fixed point is the same corner that AddPoint has just set, so the part grows from
        // there to 420 by 420.
        p.SetSize(nullptr, 420, 420, {cell.x + 40, cell.y + 60});
        p.SetAngle(c.angle);
        p.DrawDirect(&dc, &options);
    }
    // After the loop i is 9, the number of cases, so the merge code takes the next free cell.
    const gallery::Cell cell = gallery::GridCell(i, 3, 50, 60, 680, 560);
    gallery::Caption(dc, cell.x, cell.y, "merge QR: name and telephone of a record");
    CLbFrameQRcodeParts merge;
    merge.m_qr.m_data.m_nKind = CQRCodeData::kAddressBook;
    merge.m_nColumns[0] = 0;
    // The index is the slot in the address book and the value the record column: slot 0 reads the
    // name from column 0, slot 2 the telephone number from column 1.
    merge.m_nColumns[2] = 1;
    merge.AddPoint({cell.x + 40, cell.y + 60});
    merge.SetSize(nullptr, 420, 420, {cell.x + 40, cell.y + 60});
    GalleryHost host;
    // Passes the GalleryHost in place of the plain options used above, since the contents come
    // from its GetFieldValue.
    merge.DrawDirect(&dc, &host);
}

const gallery::Registrar reg{{"qrcodes", "QR code parts: kinds, levels, versions, Micro QR, merge QR", 1, &Draw}};

} // namespace
