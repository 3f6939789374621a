#pragma once
// The small address list the data window's pictures show: five titled
// columns, four records, every other one checked.
#include "document/VeskDoc.h"
#include "platform/Codepage.h"

namespace screenshots {

inline void FillAddressSample(CVeskDoc &doc)
{
    const char *titles[] = {"名前", "郵便番号", "住所1", "住所2", "TEL"};
    for (int c = 0; c < 5; ++c)
        doc.ColumnTitles[size_t(c)] = *codepage::fromUtf8(titles[c]);
    const char *rows[][5] = {
        {"山田 太郎", "100-0001", "東京都千代田区千代田1-1", "", "03-1234-5678"},
        {"佐藤 花子", "530-0001", "大阪府大阪市北区梅田1-2-3", "梅田ビル 5階", "06-1111-2222"},
        {"鈴木 一郎", "460-0008", "愛知県名古屋市中区栄", "", "052-333-4444"},
        {"高橋 次郎", "812-0011", "福岡県福岡市博多区博多駅前", "", ""},
    };
    for (int r = 0; r < 4; ++r) {
        auto rec = doc.NewDataRecord(true);
        for (int c = 0; c < 5; ++c)
            rec->SetCell(size_t(c), *codepage::fromUtf8(rows[r][c]));
        rec->check = r % 2 == 0;
        doc.Records.push_back(rec);
    }
}

} // namespace screenshots
