/*
 * Builds a postal index in memory from eight hand-written records and hands out its bytes. The
 * index is made on the first call and kept until the program ends, so later calls get the same
 * string at no cost.
 */
#pragma once
// A small postal-code dictionary for the postal harnesses: two prefectures,
// a city-wide code, a town with two codes, a corporate code.
#include "platform/Codepage.h"
#include "platform/postal/ZipIndex.h"

#include <string>
#include <vector>

inline const std::string &ZipFixtureBytes()
{
    static const std::string bytes = [] {
        // The conversion result is dereferenced unchecked, so text added below must be convertible
        // to the code page.
        auto sj = [](const char *s) { return *codepage::fromUtf8(s); };
        std::vector<postal::ZipSourceRecord> recs;
        auto add = [&](uint32_t code, const char *pref, const char *city, const char *town, const char *corp,
                       const char *addr) {
            postal::ZipSourceRecord r;
            r.code = code;
            r.pref = sj(pref);
            r.city = sj(city);
            r.town = sj(town);
            r.corpName = sj(corp);
            r.corpAddress = sj(addr);
            recs.push_back(r);
        };
        add(1000000, "東京都", "千代田区", "", "", "");
        add(1000005, "東京都", "千代田区", "丸の内", "", "");
        add(1000006, "東京都", "千代田区", "有楽町", "", "");
        add(1006090, "東京都", "千代田区", "丸の内", "テスト　株式会社", "１丁目１番");
        add(1020072, "東京都", "千代田区", "飯田橋", "", "");
        // Codes are numbers without their leading zeros, which would make the literal octal:
        // 600810 is 060-0810 and 10010 is 001-0010.
        add(600810, "北海道", "札幌市北区", "北十条西", "", "");
        add(10010, "北海道", "札幌市北区", "北十条西", "", "");
        add(18501, "北海道", "札幌市北区", "北二十九条西", "創成学園", "２丁目１番１号");
        std::string out;
        postal::BuildZipIndex({sj("北海道"), sj("東京都")}, recs, "fixture", out);
        return out;
    }();
    return bytes;
}
