// The command layer of one main window: one QAction per command number, one handler bound
// to each number by the class that owns the command (view, frame or application), and the
// enabled and checked states computed by update handlers. States are brought up to date
// when the event loop is about to block, only after something was marked as changed, and
// again before a menu opens and before a command runs, so a disabled command never runs.
#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

// What an update handler sets for its command.
class CCmdUI
{
public:
    explicit CCmdUI(int nID) : m_nID(nID) {}
    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    void SetCheck(bool bCheck = true) { m_bChecked = bCheck; }
    // Keeps the state the command had (while a table drag is under way).
    void LeaveUnchanged() { m_bUnchanged = true; }
    int m_nID;
    bool m_bEnabled = true;
    bool m_bChecked = false;
    bool m_bUnchanged = false;
};

class CCommandManager : public QObject
{
    Q_OBJECT

public:
    explicit CCommandManager(QObject *parent = nullptr);
    ~CCommandManager() override;

    // The action of a command of the command table; null for an unknown number.
    QAction *Action(int nID) const;

    using Handler = std::function<void(int nID)>;
    using Updater = std::function<void(CCmdUI *)>;
    // Binds the numbers nFirst to nLast to one handler (and update handler, if any).
    void BindRange(int nFirst, int nLast, Handler handler, Updater updater = {});

    template <class T>
    void Bind(int nID, T *owner, void (T::*handler)(), void (T::*updater)(CCmdUI *) = nullptr)
    {
        BindRange(
            nID, nID, [owner, handler](int) { (owner->*handler)(); },
            updater ? Updater([owner, updater](CCmdUI *ui) { (owner->*updater)(ui); }) : Updater());
    }
    template <class T>
    void BindRange(int nFirst, int nLast, T *owner, void (T::*handler)(int),
                   void (T::*updater)(CCmdUI *) = nullptr)
    {
        BindRange(
            nFirst, nLast, [owner, handler](int nID) { (owner->*handler)(nID); },
            updater ? Updater([owner, updater](CCmdUI *ui) { (owner->*updater)(ui); }) : Updater());
    }

    // Runs the command now when its update handler enables it. False when it did not run.
    bool Execute(int nID);
    // Runs the command after the current event has been handled (a posted command).
    void Post(int nID);
    // The enabled state as the update handler computes it now.
    bool IsEnabled(int nID);

    // While a long operation runs on another thread, no command may run.
    void SetBusy(bool bBusy)
    {
        m_bBusy = bBusy;
        m_bDirty = true;
    }
    bool IsBusy() const { return m_bBusy; }

    // Something that an update handler reads has changed.
    void Invalidate() { m_bDirty = true; }
    // Runs every update handler and applies the results to the actions.
    void UpdateAll();
    // Keeps the states of the menu's items current whenever it opens.
    void WatchMenu(QMenu *pMenu);

private:
    struct CBinding
    {
        Handler m_handler;
        Updater m_updater;
    };
    const CBinding *FindBinding(int nID) const;
    CCmdUI Query(int nID, const CBinding *pBinding) const;
    void Apply(int nID, const CCmdUI &ui);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

    QHash<int, QAction *> m_actions;
    QHash<int, CBinding> m_bindings;
    bool m_bDirty = true;
    bool m_bBusy = false;
};
