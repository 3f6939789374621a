/*
 * Answers a merge frame's callbacks from rows held in memory, so a test steers the frame by
 * setting public members such as record, types and mode before it draws. Cell values pass through
 * one shared string, while roles are worked out from the titles and lengths from the rows.
 */
#pragma once
// A host with a small address table for the merge frame tests: postcode,
// name, two address lines, company, memo, a barcode and a picture column.

#include "CodePartsTestSupport.h"
#include "codeparts/LbFrameParts.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

class FrameTestHost : public CLbEventDefine
{
public:
    FrameTestHost()
    {
        titles = {Sjis("郵便番号"), Sjis("名前"), Sjis("住所1"), Sjis("住所2"), Sjis("会社名"),
                  Sjis("メモ"),     "code",       "picture"};
        data = {
            {"123-4567", Sjis("山田　太郎"), Sjis("東京都千代田区丸の内１－２－３"), Sjis("丸の内ビル１２階"),
             Sjis("株式会社サンプル"), "Memo one", "", ""},
            {"9800811", Sjis("佐藤　花子"), Sjis("宮城県仙台市青葉区一番町四丁目７－１７"), "",
             Sjis("有限会社テスト商事"), "Second record memo", "", ""},
        };
        types.fill(0);
    }
    std::string Cell(int row, int column) const { return data[size_t(row)][size_t(column)]; }

    // The field is read as an array of 32-bit integers: entry 1 is the column, and entry 2 is
    // logged in printed even if the column is then refused. The returned pointer refers to answer,
    // so it holds only until the next successful call.
    const std::string *GetFieldValue(const void *field, int &type, int &extra) override
    {
        const int column = static_cast<const int32_t *>(field)[1];
        printed.push_back(static_cast<const int32_t *>(field)[2]);
        if (column < 0 || column >= columns)
            return nullptr;
        type = types[size_t(column)];
        extra = mode;
        // Here type and extra are already set, so a missing cell still reports them: column 8
        // passes the check against 64 but lies beyond the eight cells of a row.
        if (record < 0 || record >= int(data.size()) || size_t(column) >= data[size_t(record)].size())
            return nullptr;
        answer = data[size_t(record)][size_t(column)];
        return &answer;
    }
    int GetFieldRole(int column) override
    {
        if (column < 0 || size_t(column) >= titles.size())
            return 0;
        // Roles 1 to 4 follow the title text, not the position, so a later column that repeats the
        // second title also gets role 2.
        for (int i = 0; i < 4; ++i)
            if (titles[size_t(column)] == titles[size_t(i)])
                return i + 1;
        return 0;
    }
    int GetFieldMaxLength(int column) override
    {
        // Lengths are in bytes: column 0 gives 8, from "123-4567" against "9800811".
        int longest = 0;
        for (const auto &row : data)
            if (size_t(column) < row.size())
                longest = std::max(longest, int(row[size_t(column)].size()));
        return longest;
    }
    std::string GetDocumentFolder() override { return folder; }
    uint16_t GetDocumentWord(int flag) override { return flag == 0 ? postcodeBoxesOff : 0; }

    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> data;
    std::array<int, 64> types{};
    // Must not exceed the 64 entries of types, which GetFieldValue indexes after checking against
    // this.
    int columns = 64;
    int record = 0;
    int mode = 1;
    uint16_t postcodeBoxesOff = 0;
    std::string folder;
    std::string answer;
    std::vector<int> printed;
};

// A merge frame for one column over the rectangle r.
inline std::unique_ptr<CLbFrameParts> Frame(int column, CRectD r)
{
    auto f = std::make_unique<CLbFrameParts>();
    f->SetRectPoints({r.left, r.top}, {r.right, r.bottom});
    f->m_nColumn = column;
    return f;
}
