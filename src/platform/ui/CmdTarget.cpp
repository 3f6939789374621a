#include "platform/ui/CmdTarget.h"
#include "platform/ui/CmdHandlerQuery.h"

#include <QAction>

namespace ui {

namespace {
// Set while HasCommandHandler walks a routing: every target then answers
// only whether it has a handler. The user-interface thread alone routes
// commands.
bool g_handlerQuery = false;
} // namespace

bool HasCommandHandler(CmdTarget &route, unsigned id)
{
    CmdUI ui(id);
    g_handlerQuery = true;
    const bool found = route.OnCmdMsg(id, &ui);
    g_handlerQuery = false;
    return found;
}

void CmdUI::Apply(QAction *action) const
{
    if (!action)
        return;
    if (m_enableSet)
        action->setEnabled(m_enabled);
    if (m_checkSet) {
        action->setCheckable(true);
        action->setChecked(m_check != 0);
    }
    if (m_textSet)
        action->setText(m_text);
}

void CmdTarget::OnCommandRange(unsigned first, unsigned last, Handler handler)
{
    m_commands.push_back({first, last, std::move(handler)});
}

void CmdTarget::OnUpdateRange(unsigned first, unsigned last, Updater update)
{
    m_updates.push_back({first, last, std::move(update)});
}

bool CmdTarget::HandleHere(unsigned id, CmdUI *ui)
{
    // Newest entry first, so that a later registration overrides.
    const CommandEntry *command = nullptr;
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        if (id >= it->first && id <= it->last) {
            command = &*it;
            break;
        }
    if (ui && g_handlerQuery)
        return command != nullptr;
    if (!ui) {
        if (!command)
            return false;
        // Copy: the handler may change this target's tables or delete it.
        Handler h = command->handler;
        h(id);
        return true;
    }
    for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it)
        if (id >= it->first && id <= it->last) {
            ui->m_continue = false;
            Updater u = it->update;
            u(*ui);
            if (ui->m_continue) {
                ui->m_continue = false;
                return false;
            }
            return true;
        }
    if (command) {
        ui->Enable(true);
        return true;
    }
    return false;
}

} // namespace ui
