#pragma once
// A date part's text sheet opens with the date page. That page lives with
// the other part pages (props_parts, a library above this one), so the text
// sheet reaches it through this interface and is handed a maker at start-up.

#include <functional>
#include <memory>
#include <string>

namespace ui {
class PropertyPage;
}
struct DATEPARAM;

// What the date page asks of the sheet it sits in.
class DatePreviewSink
{
public:
    virtual ~DatePreviewSink() = default;
    // The formatted date (code page 932), drawn by the sheet's first preview
    // in place of its sample text.
    virtual void SetPreviewText(const std::string &text) = 0;
    virtual void UpdatePreview() = 0;
};

class FontSheetDatePage
{
public:
    virtual ~FontSheetDatePage() = default;
    // The page the sheet adds first; it belongs to this object.
    virtual ui::PropertyPage *Page() = 0;
    // OK and Apply: checks the page's values, telling the user what is wrong;
    // false keeps the sheet open. True stores them into Record().
    virtual bool CheckAndStore() = 0;
    // As loaded, or as the last successful CheckAndStore left it.
    virtual const DATEPARAM &Record() const = 0;
};

// Makes the date page loaded from a date part's record; null when the
// program has no date page (the sheet then opens without it).
using DatePageMaker =
    std::function<std::unique_ptr<FontSheetDatePage>(const DATEPARAM &record, DatePreviewSink &sheet)>;
