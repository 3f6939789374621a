// The main frame's commands that belong to no single view: the environment
// settings, the end of text editing, the start menu's state and the start
// of the postcard address program.
#include "app/AddressTool.h"
#include "app/EnvSheet.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Document.h"
#include "view/VeskView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <optional>

namespace {
constexpr unsigned ID_ENVIRONMENT_SETTINGS = 32861;
constexpr unsigned ID_END_TEXT_EDIT = 32802;
constexpr unsigned ID_ADDRESS_TOOL = 33047;
constexpr unsigned ID_LABEL_CHANGE_DLG = 32957;
constexpr unsigned IDS_ADDRESS_TOOL_FAILED = 109;
} // namespace

void CMainFrame::RegisterShellCommands()
{
    OnCommand(ID_ENVIRONMENT_SETTINGS, [this](unsigned) { OnEnvironmentSettings(); });
    OnUpdate(ID_ENVIRONMENT_SETTINGS, [](ui::CmdUI &ui) { ui.Enable(); });
    OnCommand(ID_END_TEXT_EDIT, [this](unsigned) { OnEndTextEdit(); });
    OnUpdate(ID_END_TEXT_EDIT, [this](ui::CmdUI &ui) { ui.Enable(TextPaneActive()); });
    OnUpdate(CVeskPrintApp::ID_START_MENU, [this](ui::CmdUI &ui) {
        ui.SetCheck(false);
        ui.Enable(!TextPaneActive());
    });
    OnCommand(ID_ADDRESS_TOOL, [this](unsigned) { OnAddressTool(); });
    OnUpdate(ID_ADDRESS_TOOL, [](ui::CmdUI &ui) { ui.Enable(); });
    OnCommand(ID_LABEL_CHANGE_DLG, [this](unsigned) { ShowLabelChangeDlg(); });
    // Only a sheet of several labels has labels to switch between, and the
    // sheet view shows them all already.
    OnUpdate(ID_LABEL_CHANGE_DLG, [this](ui::CmdUI &ui) {
        CVeskView *view = ActiveDesignView();
        CVeskDoc *doc = view ? view->GetDocument() : nullptr;
        ui.Enable(doc && !view->SheetView && doc->Sheet.layoutKind != 0);
    });
}

CVeskView *CMainFrame::ActiveDesignView() const
{
    ui::ChildFrame *child = MDIGetActive();
    return child ? dynamic_cast<CVeskView *>(child->GetActiveView()) : nullptr;
}

bool CMainFrame::OnCmdMsg(unsigned id, ui::CmdUI *ui)
{
    std::optional<CVeskView::CommandScope> running;
    if (!ui)
        if (CVeskView *view = ActiveDesignView())
            running.emplace(*view);
    return ui::MainFrame::OnCmdMsg(id, ui);
}

bool CMainFrame::TextPaneActive() const
{
    const CVeskView *view = ActiveDesignView();
    return view && view->CurPage && view->CurPage->m_pInPlaceEditPart;
}

void CMainFrame::OnEnvironmentSettings()
{
    CEnvSheet sheet(this);
    sheet.SetPalette(&m_app.Palette());
    sheet.m_settings.Load(m_app.GetProfile());
    sheet.m_etc->browse = [this](const QString &title, QString &folder) { return m_app.BrowseForFolder(title, folder); };
    // The settings are written before the sheet closes: when the file
    // cannot be written the sheet stays with what was chosen, and Cancel
    // then leaves the settings as they were.
    Profile &profile = m_app.GetProfile();
    const EnvSettings before = sheet.m_settings;
    bool tried = false;
    sheet.m_store = [&] {
        tried = true;
        sheet.m_settings.Save(profile, before);
        if (profile.sync())
            return true;
        messageBox(QStringLiteral("設定を保存できませんでした。\n%1").arg(QDir::toNativeSeparators(profile.path())),
                   MB_OK | MB_ICONEXCLAMATION, &sheet);
        return false;
    };
    const int result = runEnvSheet ? runEnvSheet(sheet) : sheet.DoModal();
    if (result != IDOK) {
        if (tried)
            before.Save(profile, sheet.m_settings);
        return;
    }
    m_app.m_strDefaultFolder = sheet.m_settings.defaultFolder;
    // The views of the active document take the new settings now; what is
    // read only at start-up waits for the next one.
    CVeskView *active = ActiveDesignView();
    if (!active || !active->GetDocument())
        return;
    for (ui::View *view : active->GetDocument()->GetViews())
        if (auto *design = dynamic_cast<CVeskView *>(view)) {
            design->LoadViewSettings();
            design->InvalidateRect(nullptr, true);
        }
}

void CMainFrame::OnEndTextEdit()
{
    if (TextPaneActive())
        ActiveDesignView()->EndTextEditing();
}

void CMainFrame::OnAddressTool()
{
    if (addresstool::IsRunning()) {
        messageBox(QStringLiteral("はがき宛名印刷ツールは既に起動しています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    CVeskDoc *doc = m_app.ActiveLayoutDocument();
    bool clearModified = false;
    if (doc) {
        const bool address = doc->AddressData == 1;
        const QString start = QStringLiteral("はがき宛名印刷ツールを起動します。");
        const QString switchFirst =
            QStringLiteral("Veskのデータをはがき宛名印刷ツールに持って行く時には、宛名データに切り替えて下さい。");
        if (doc->IsModified()) {
            const QString text = (address ? start : switchFirst) + QLatin1Char('\n') +
                                 QStringLiteral("保存されていないデータがありますが、保存しますか？");
            switch (messageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, this)) {
            case IDYES:
                if (!doc->DoFileSave())
                    return;
                break;
            case IDNO:
                // The edits are given up only once the program has started:
                // a failed start keeps them with the document.
                clearModified = true;
                break;
            default:
                return;
            }
        } else {
            const QString text = address ? start : start + QLatin1Char('\n') + switchFirst;
            if (messageBox(text, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
                return;
        }
    }

    QString dataFile;
    if (doc && doc->AddressData == 1 && !doc->Records.empty()) {
        QTemporaryFile temp(QDir(QDir::tempPath()).filePath(QStringLiteral("VeskAtenaXXXXXX.csv")));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            messageBox(QStringLiteral("テンポラリファイルを作成できません。"), MB_OK | MB_ICONEXCLAMATION, this);
        } else {
            dataFile = temp.fileName();
            temp.close();
            if (!addresstool::ExportAddressData(*doc, dataFile)) {
                QFile::remove(dataFile);
                dataFile.clear();
            }
        }
    }

    // An argument vector, never a command line for a shell: the file's path
    // goes to the program as it is.
    if (!QProcess::startDetached(addresstool::ProgramPath(m_app.m_strExecFolder), addresstool::Arguments(dataFile),
                                 m_app.m_strExecFolder)) {
        if (!dataFile.isEmpty())
            QFile::remove(dataFile);
        messageBox(IDS_ADDRESS_TOOL_FAILED, MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    if (doc && clearModified)
        doc->SetModifiedFlag(false);
    if (doc)
        ExecuteCommand(ui::ID_FILE_CLOSE);
}
