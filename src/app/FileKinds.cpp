/*
 * Sorts files into kinds: layout and generic data files by the end of the path and then their
 * signature, documents by the extension alone.
 */
#include "app/FileKinds.h"

#include "document/DocFileHeader.h"
#include "document/VeskDoc.h"

namespace {

bool HasExtension(const QString &path, const char *a, const char *b)
{
    const QString ext = path.right(3);
    return ext.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsLayoutFile(const QString &path)
{
    // The signature is looked at only if the extension fits.
    return HasExtension(path, "vlf", "vle") && HasDocFileSignature(path, DOCMODE_LAYOUT);
}

bool IsGenericDataFile(const QString &path)
{
    return HasExtension(path, "vdf", "vde") && HasDocFileSignature(path, DOCMODE_DATA);
}

bool IsDocumentExtension(const QString &ext)
{
    if (ext.size() != 3 || !ext.startsWith(QLatin1String("VP")))
        return false;
    // VP1 to VP9, VPA to VPF and VPT pass, in capitals; VP0 does not.
    const QChar c = ext[2];
    return (c >= QLatin1Char('1') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           c == QLatin1Char('T');
}
