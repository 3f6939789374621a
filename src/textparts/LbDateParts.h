#pragma once
// The date part: a text part whose text is a date in one of the formats of
// the date engine. The date can stay fixed, follow the current time when
// the file is opened, record the moment of saving, or show the moment of
// printing; an offset of years, months, days or hours and minutes can be
// added to it.

#include "textengine/TextRecords.h"
#include "textparts/DateEdit.h"
#include "textparts/LbTextParts.h"

// The date record: thirteen 32-bit integers, stored raw.
struct DATEPARAM : textrec::RawRecord<52> {
    enum Field : size_t {
        Format = 0,
        Year = 4, // years since 1900
        Month = 8, // 1-12
        Day = 12,
        Hour = 16,
        Minute = 20,
        Update = 24,
        OffsetKind = 28,
        AddYears = 32,
        AddMonths = 36,
        AddDays = 40,
        AddHours = 44,
        AddMinutes = 48,
    };
    int32_t operator[](Field f) const { return get<int32_t>(f); }
    void Set(Field f, int32_t v) { set<int32_t>(f, v); }
};
static_assert(sizeof(DATEPARAM) == 52);

class CLbDateParts : public CLbTextParts
{
    VESK_DECLARE_SERIAL(CLbDateParts)
public:
    enum UpdateMode { UPDATE_NEVER = 0, UPDATE_ON_OPEN = 1, UPDATE_ON_SAVE = 2, UPDATE_ON_PRINT = 3 };
    enum OffsetKind { OFFSET_NONE = 0, OFFSET_YEARS = 1, OFFSET_MONTHS = 2, OFFSET_DAYS = 3, OFFSET_HOURS = 4 };

    CLbDateParts();
    CLbDateParts(const CLbDateParts &other);
    ~CLbDateParts() override;

    void Serialize(Archive &ar) override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void Draw(Dc *dc, DRAWOPTIONS *options) override;
    CLbParts *Clone(int extra = 0) override;

    // The values of the text attribute sheet and its date page.
    void ApplySettings(const DATEPARAM &date, TextMetricsProvider *window, const TEXTSTYLE &style,
                       const TEXTLAYOUT &layout, const TEXTGRAD &fillGrad, const TEXTGRAD &shadowGrad);
    void StoreBoxSize();
    // 0 when the new text cannot be laid out within a stored text's
    // limits: the part then keeps its text and place.
    int RebuildText();
    // Sets the record's date and time to now; the text of its format then.
    std::string SetDateToNow(DATEPARAM &date) const;
    // The record's offset applied to a time holding its date; the text.
    static std::string ApplyDateOffset(DateTime &time, const DATEPARAM &date);
    // The text the record gives (offset applied); the date page shows the
    // same text.
    static std::string BuildText(const DATEPARAM &date);

    DATEPARAM m_date;
    std::string m_strText;
    CDateEdit m_dateEdit;
    double m_dBoxWidth = 0, m_dBoxHeight = 0;
};
