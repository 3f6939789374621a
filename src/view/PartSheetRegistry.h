#pragma once
// Which property sheet a part gets: one entry per part class, with the
// sheet's caption and a maker of the class's own pages. The design view
// looks a part up by its class, walking to the base class while a class has
// no entry of its own, adds the position page after the kind's pages, and
// applies OK and Apply to the part in one sequence (VeskViewProperties.cpp).
// The application owns the registry; each library of property pages
// registers its kinds from one function at start-up, replacing the
// position-only entries of RegisterPositionOnlySheets.

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

class CLbBackGround;
class CLbImageItem;
class CLbImageParts;
class CLbParts;
class CLbTextParts;
class CPositionPage;
class CVeskView;
struct PaletteColors;
struct RuntimeClass;

namespace ui {
class PropertySheet;
}
class QWidget;

// The pages one part kind adds to its sheet, alive while the sheet runs.
class PartSheetPages
{
public:
    virtual ~PartSheetPages() = default;
    // Adds the kind's pages to the sheet; they are loaded from the part
    // here or in their OnInitDialog.
    virtual void AddPages(ui::PropertySheet &sheet) = 0;
    // OK and Apply: the kind's own values go into the part. Runs after the
    // do-not-print flag and before the size, angle and position steps.
    virtual void Store(CLbParts &part) {}
    // Whether the typed width and height resize the part (kinds that lay
    // themselves out ignore them).
    virtual bool AppliesSize() const { return true; }
};

// What a maker of pages is handed.
struct PartSheetContext {
    CVeskView &view;
    CLbParts &part;
    // The position page, filled from the part; a kind may clear its size or
    // angle flags or set its wizard role before the sheet runs.
    CPositionPage &position;
    PaletteColors &palette;
};

struct PartSheetKind {
    QString caption;
    // The sheet keeps an Apply button.
    bool applyButton = true;
    // Null: the position page alone.
    std::function<std::unique_ptr<PartSheetPages>(PartSheetContext &)> makePages;
    // An editor of the kind's own that stands in for the sheet when it
    // answers true (it has run and done what OK does), such as the cell
    // dialogs of a table in cell-editing mode. Null or false: the sheet.
    std::function<bool(CVeskView &view, CLbParts &part)> editInstead;
    // Null: the plain sheet. A kind whose sheet is a class of its own (with
    // previews beside its pages) makes it here; the sheet runs `applied`
    // once OK or Apply took the values, as the plain sheet does.
    std::function<std::unique_ptr<ui::PropertySheet>(PartSheetContext &context, const QString &caption,
                                                     std::function<void()> applied, QWidget *parent)>
        makeSheet;
};

class PartSheetRegistry
{
public:
    // Registers (or replaces) the entry of a class; a null class is ignored.
    void Register(const RuntimeClass *cls, PartSheetKind kind);
    // The entry of the class or of its nearest base with one; null when
    // none has.
    const PartSheetKind *Find(const RuntimeClass *cls) const;
    size_t Size() const { return m_kinds.size(); }

    // The sheets the insert commands open (InsertServices says what each
    // does); the application's insert services ask here and keep their
    // defaults where nothing is registered.
    using NewPartEditor = std::function<bool(CVeskView &view, unsigned command, CLbParts &part)>;
    using BackgroundEditor =
        std::function<bool(CVeskView &view, CLbBackGround &background, int shapeCode, bool &remove)>;
    using MergeColumnChooser =
        std::function<bool(CVeskView &view, int &column, std::array<int, 4> &settings)>;
    using PolygonStyleAsker = std::function<bool(CVeskView &view, int &vertices, int &star, int &ratio)>;
    // The sheet of a new part made by insert command `command`.
    void RegisterNewPartEditor(unsigned command, NewPartEditor editor);
    const NewPartEditor *FindNewPartEditor(unsigned command) const;
    BackgroundEditor editBackground;
    MergeColumnChooser chooseMergeColumn;
    PolygonStyleAsker askPolygonStyle;
    // The figure settings command (32867): the selected graphic parts'
    // attributes, or the defaults for new figures; true when it changed any.
    std::function<bool(CVeskView &view)> editFigureSettings;
    // The text settings of the selection (or of the defaults when no text
    // part is selected), as the design view's text settings command opens
    // them.
    std::function<void(CVeskView &view)> editTextSettings;
    // The text settings of the text being typed in the view's text pane;
    // true when OK changed it.
    std::function<bool(CVeskView &view, CLbTextParts &part)> editTypedText;
    // The material browser of the browser command: the part chosen (kind 1:
    // a stamp), or null.
    std::function<CLbParts *(CVeskView &view, int &kind)> runBrowser;
    // The image adjustment sheet over a background's picture; on OK the
    // adjusted settings and fit mode are back in the background.
    std::function<bool(CVeskView &view, CLbBackGround &background, QWidget *parent)> adjustBackgroundImage;
    // The material browser of the background sheet (pdf: PDF files only):
    // a new picture item, or null.
    std::function<CLbImageItem *(CVeskView &view, bool pdf, QWidget *parent)> runBackgroundBrowser;
    // The image adjustment sheet over the picture of a new image part
    // before it is placed; true on OK, with the settings in the part.
    std::function<bool(CVeskView &view, CLbImageParts &part, QWidget *parent)> adjustNewImagePart;

private:
    std::unordered_map<const RuntimeClass *, PartSheetKind> m_kinds;
    std::unordered_map<unsigned, NewPartEditor> m_newPartEditors;
};

// Every part kind of the layout with its sheet's caption and the position
// page alone.
void RegisterPositionOnlySheets(PartSheetRegistry &registry);
