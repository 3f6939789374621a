#pragma once
// The sheet of merge frames: the frame page, and by the column's kind the
// conversion and postcode pages (text) or the barcode page (barcodes).

class PartSheetRegistry;

void RegisterMergeFrameSheets(PartSheetRegistry &registry);
