/*
 * Connects the application object to the import dialog, the property sheets, the wizard, the
 * material browser and the data window's template. The print and cutting commands are members,
 * built from the same application before the constructor's body runs.
 */
#include "program/ProgramWiring.h"

#include "app/VeskPrintApp.h"
#include "browser/MaterialBrowser.h"
#include "data/DataFrame.h"
#include "data/DataView.h"
#include "data/ImportItemDlg.h"
#include "platform/ui/DocTemplate.h"
#include "props_parts/PartPageSheets.h"
#include "wizard/WizSheet.h"

ProgramWiring::ProgramWiring(CVeskPrintApp &app) : printCommands(app), cuttingOutput(app)
{
    // The hook captures nothing, so it does not depend on this object's lifetime.
    app.importDialogHook = [](CVeskDoc &doc, datafile::ImportChoice &choice) {
        return RunImportItemDialog(doc, choice);
    };
    RegisterAllPropertySheets(app.PartSheets());
    InstallWizard(app);
    RegisterMaterialBrowser(app);
    app.dataTemplate = MakeDataWindowTemplate();
}

std::unique_ptr<ui::DocTemplate> MakeDataWindowTemplate()
{
    return std::make_unique<ui::DocTemplate>(
        130, ui::DocTemplate::Strings{QStringLiteral("ﾃﾞｰﾀ "), {}, {}, {}}, nullptr,
        [](ui::Document *) { return new CDataFrame; }, [](ui::Document *) { return new CDataView; });
}
