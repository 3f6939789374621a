#pragma once
// The " イメージ確認 " page: the picture with its tone, blur, tint, mosaic,
// transparent colours, die-cut shape and border together, to check before
// OK. It never changes the record; leaving it drops the picture so that it
// is made again from the other pages' settings when it comes back.

#include "props_image/DibPage.h"

class CDibCheck : public CDibPage
{
public:
    explicit CDibCheck(DibSheetData &data, QWidget *parent = nullptr);

    bool OnKillActive() override;

    // The adjusted picture and the record it draws with (built when stale).
    const CDIB *CheckedPicture();
    const IMAGEEFFECT &DrawnRecord() const { return m_record; }

private:
    std::unique_ptr<CDIB> m_cache;
    IMAGEEFFECT m_record;
};
