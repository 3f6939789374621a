#pragma once
// What the program hangs on the application beyond what the application's
// own library knows: the property sheets of every part kind, the print
// commands, the data window's template and the import dialog. The program
// and the tests that drive it whole make the same wiring.

#include "print/CuttingOutput.h"
#include "print/PrintCommands.h"

#include <memory>

class CVeskPrintApp;
namespace ui {
class DocTemplate;
}

// The data window's template (its frame and view), as the program makes it.
std::unique_ptr<ui::DocTemplate> MakeDataWindowTemplate();

class ProgramWiring
{
public:
    explicit ProgramWiring(CVeskPrintApp &app);
    ProgramWiring(const ProgramWiring &) = delete;
    ProgramWiring &operator=(const ProgramWiring &) = delete;

    // The print commands, registered on the application while this lives;
    // tests answer its dialogs through it.
    CPrintCommands printCommands;
    // The cutting output command (32979), registered while this lives.
    CCuttingOutput cuttingOutput;
};
