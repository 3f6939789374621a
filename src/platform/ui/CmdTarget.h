#pragma once
// Commands and their states. Every object that can handle a command (view,
// document, template, child frame, application, main frame) is a CmdTarget
// with a table of handlers by command number; the frames pass a command from
// target to target in a fixed order until one handles it:
//
//   active view -> its document -> the document's template
//     -> the active child frame -> the application -> the main frame
//
// The state of a command (enabled, checked, text) is asked the same way
// before a menu opens and at idle time for every tool-bar button: the first
// target with an update handler answers; a target that has only a command
// handler answers "enabled"; a command that no target handles is disabled.

#include <QString>

#include <functional>
#include <vector>

class QAction;

namespace ui {

// The state of one command as update handlers set it. A fresh record says
// nothing; Apply() changes only what a handler set.
class CmdUI
{
public:
    explicit CmdUI(unsigned id) : m_nID(id) {}

    void Enable(bool on = true)
    {
        m_enabled = on;
        m_enableSet = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int state = 1)
    {
        m_check = state;
        m_checkSet = true;
    }
    // A check drawn as a dot; on a tool button the same as SetCheck.
    void SetRadio(bool on = true)
    {
        m_check = on ? 1 : 0;
        m_checkSet = true;
        m_radio = true;
    }
    void SetText(const QString &text)
    {
        m_text = text;
        m_textSet = true;
    }
    // Lets the command go on to the next target after this handler.
    void ContinueRouting() { m_continue = true; }

    // The menu item or button this state goes to.
    void Apply(QAction *action) const;

    unsigned m_nID;
    bool m_enabled = false;
    bool m_enableSet = false;
    int m_check = 0;
    bool m_checkSet = false;
    bool m_radio = false;
    QString m_text;
    bool m_textSet = false;
    bool m_continue = false;
};

class CmdTarget
{
public:
    using Handler = std::function<void(unsigned id)>;
    using Updater = std::function<void(CmdUI &ui)>;

    CmdTarget() = default;
    virtual ~CmdTarget() = default;
    CmdTarget(const CmdTarget &) = delete;
    CmdTarget &operator=(const CmdTarget &) = delete;

    // The handler of one command or of a range (first to last, inclusive).
    // A later entry for the same number wins.
    void OnCommand(unsigned id, Handler handler) { OnCommandRange(id, id, std::move(handler)); }
    void OnCommandRange(unsigned first, unsigned last, Handler handler);
    // The update handler of one command or of a range.
    void OnUpdate(unsigned id, Updater update) { OnUpdateRange(id, id, std::move(update)); }
    void OnUpdateRange(unsigned first, unsigned last, Updater update);

    // Routing. With ui null, runs the command and answers whether a target
    // took it; with ui given, asks its state and answers whether a target
    // answered. The default is this target alone; documents and frames pass
    // the command on in the order above.
    virtual bool OnCmdMsg(unsigned id, CmdUI *ui) { return HandleHere(id, ui); }

protected:
    // This target's own table only.
    bool HandleHere(unsigned id, CmdUI *ui);

private:
    struct CommandEntry {
        unsigned first, last;
        Handler handler;
    };
    struct UpdateEntry {
        unsigned first, last;
        Updater update;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

} // namespace ui
