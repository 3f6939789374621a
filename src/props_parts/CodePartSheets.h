#pragma once
// The sheets of barcodes, QR codes, merge QR frames and numbering parts, for
// the properties command and for the insert commands that make them.

class CBarcodePage;
class CLbBarcodeParts;
class PartSheetRegistry;

void RegisterCodePartSheets(PartSheetRegistry &registry);

// A barcode's values into the barcode page and back (withCode: the
// symbology and the code too; a numbering part sets those itself).
void FillBarcodePage(CBarcodePage &page, const CLbBarcodeParts &bar);
void StoreBarcodePage(const CBarcodePage &page, CLbBarcodeParts &bar, bool withCode);
