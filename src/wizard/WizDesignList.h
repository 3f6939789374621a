#pragma once
// The wizard's designs: ready-made documents (".VWD") in a folder per kind
// and paper, grouped by sub-folder. Listing reads only each file's head
// (signature, version, thumbnail); design files come from outside and are
// read with the checks of any document.

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CDIB;
class QIODevice;

struct WizDesignThumb {
    std::unique_ptr<CDIB> image; // null: the design has no picture to show
    QString path;
};

struct WizDesignGroup {
    std::string name; // the sub-folder's name (code page 932), empty for the folder itself
    std::vector<WizDesignThumb> designs;
};

// The head of a design file: listed when the signature is the document's
// and the thumbnail kind positive; kinds 1 and 2 carry the picture.
bool ReadDesignHead(const QString &path, std::unique_ptr<CDIB> &thumbnail);
bool ReadDesignHead(QIODevice &device, std::unique_ptr<CDIB> &thumbnail);

// The groups of a design folder: one per sub-folder holding designs, in
// descending name order, with the designs lying in the folder itself as a
// group with an empty name in front; designs in ascending path order.
// Sub-folders named "曲名" are skipped for paper code 102. Empty when the
// folder cannot be read or holds no design.
std::vector<WizDesignGroup> BuildDesignGroups(const QString &folder, int paperCode);

// The wizard's data folder: "WIZDATA" in the program folder, else on a
// mounted disc; empty when there is none (found: whether a disc was
// mounted at all, for the message).
QString FindWizardDataFolder(const QString &programFolder, bool *discFound = nullptr);
