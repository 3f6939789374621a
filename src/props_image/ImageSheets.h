#pragma once
// The sheets of picture parts: the image adjustment sheet for image parts
// (with the position page last, the crop page in front) and the position
// page alone for metafiles, which take a typed angle before a typed size.

class PartSheetRegistry;

void RegisterImageSheets(PartSheetRegistry &registry);
