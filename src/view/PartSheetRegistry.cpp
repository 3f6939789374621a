/*
 * Two lookup tables, one from part class to property sheet and one from insert command to the
 * editor of a new part, with a function that fills the first with basic entries. Lookups hand out
 * pointers into the tables, so an entry that is replaced or erased changes under whoever still
 * holds one.
 */
#include "view/PartSheetRegistry.h"

#include "platform/Archive.h"

void PartSheetRegistry::Register(const RuntimeClass *cls, PartSheetKind kind)
{
    if (cls)
        m_kinds[cls] = std::move(kind);
}

const PartSheetKind *PartSheetRegistry::Find(const RuntimeClass *cls) const
{
    // Bounded by the depth of the class tree.
    for (; cls; cls = cls->base)
        if (auto it = m_kinds.find(cls); it != m_kinds.end())
            return &it->second;
    // Reached for a null class too, as the loop then never runs.
    return nullptr;
}

void PartSheetRegistry::RegisterNewPartEditor(unsigned command, NewPartEditor editor)
{
    // An empty function takes the command's entry out, so a found editor can be called without a
    // further test.
    if (editor)
        m_newPartEditors[command] = std::move(editor);
    else
        m_newPartEditors.erase(command);
}

const PartSheetRegistry::NewPartEditor *PartSheetRegistry::FindNewPartEditor(unsigned command) const
{
    auto it = m_newPartEditors.find(command);
    return it == m_newPartEditors.end() ? nullptr : &it->second;
}

void RegisterPositionOnlySheets(PartSheetRegistry &registry)
{
    // Captions as the kinds' own sheets will carry them. A date part is a
    // text part with a caption of its own; figure sheets name the figure.
    static const struct {
        const char *cls;
        const char *caption;
    } kinds[] = {
        {"CLbImageParts", "イメージ"},
        {"CLbWmfParts", "メタファイル"},
        {"CLbArtTextParts", "ｱｰﾄﾃｷｽﾄ"},
        {"CLbDateParts", "日付の設定"},
        {"CLbTextParts", "文字の設定"},
        {"CLbFrameParts", "流し込み"},
        {"CLbFrameQRcodeParts", "流し込みQRｺｰﾄﾞ枠"},
        {"CLbOLEParts", "ｵﾌﾞｼﾞｪｸﾄ"},
        {"CLbBarcodeParts", "ﾊﾞｰｺｰﾄﾞ"},
        {"CLbCustomerBarParts", "ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"},
        {"CLbNumberingParts", "ﾅﾝﾊﾞﾘﾝｸﾞ"},
        {"CLbStampParts", "印鑑"},
        {"CLbCalendarParts", "暦"},
        {"CLbHyouParts", "表罫線"},
        {"CLbQRcodeParts", "QRｺｰﾄﾞ"},
        {"CLbLineParts", "直線"},
        {"CLbPolyParts", "連続直線"},
        {"CLbBezierParts", "ﾍﾞｼﾞｪ曲線"},
        {"CLbFigParts", "図形の設定"},
        {"CLbGroupParts", "ｸﾞﾙｰﾌﾟ"},
    };
    // A class name that find does not know gives null, which Register skips. Registering replaces,
    // so this has to run before the libraries add their own sheets, or it would overwrite them.
    for (const auto &k : kinds)
        registry.Register(RuntimeClass::find(k.cls), PartSheetKind{QString::fromUtf8(k.caption), true, nullptr});
}
