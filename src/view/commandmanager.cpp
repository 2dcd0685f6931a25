#include "view/commandmanager.h"

#include "view/commandtable.h"
#include "view/menuresource.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QThread>

CCommandManager::CCommandManager(QObject *parent) : QObject(parent)
{
    QHash<int, QString> labels;
    for (const CMenuItem *item : CollectMenuCommands(GetMenuResource()))
        labels.insert(item->m_nID, item->m_strText);
    for (const CCommandInfo &info : GetCommandTable()) {
        auto *action = new QAction(labels.value(info.m_nID), this);
        action->setData(info.m_nID);
        action->setShortcut(info.m_key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(info.m_bCheckable);
        action->setStatusTip(GetCommandPrompt(info.m_nID));
        action->setToolTip(GetCommandTooltip(info.m_nID));
        const int id = info.m_nID;
        connect(action, &QAction::triggered, this, [this, action, id] {
            // A checkable action flips its own check before this runs; the update handler
            // owns the check mark, so put it back before the command decides.
            if (action->isCheckable())
                action->setChecked(!action->isChecked());
            Execute(id);
        });
        m_actions.insert(id, action);
    }
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_bDirty)
                UpdateAll();
        });
    }
    // Keys, clicks and focus changes may change any state; the widgets' own signals mark
    // the rest (see Invalidate callers).
    qApp->installEventFilter(this);
}

CCommandManager::~CCommandManager()
{
    qApp->removeEventFilter(this);
}

bool CCommandManager::event(QEvent *event)
{
    // A menu that no menu bar opened (a context menu) sends the prompt of its highlighted
    // item to the action's parent, this object; the window that owns the commands shows it.
    if (event->type() == QEvent::StatusTip && parent())
        return QCoreApplication::sendEvent(parent(), event);
    return QObject::event(event);
}

bool CCommandManager::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide:
        m_bDirty = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QAction *CCommandManager::Action(int nID) const
{
    return m_actions.value(nID);
}

void CCommandManager::BindRange(int nFirst, int nLast, Handler handler, Updater updater)
{
    for (int id = nFirst; id <= nLast; ++id)
        m_bindings.insert(id, {handler, updater});
    m_bDirty = true;
}

const CCommandManager::CBinding *CCommandManager::FindBinding(int nID) const
{
    const auto it = m_bindings.constFind(nID);
    return it == m_bindings.constEnd() ? nullptr : &it.value();
}

CCmdUI CCommandManager::Query(int nID, const CBinding *pBinding) const
{
    CCmdUI ui(nID);
    if (!pBinding)
        ui.Enable(false); // nothing handles it (yet)
    else if (pBinding->m_updater)
        pBinding->m_updater(&ui);
    return ui;
}

void CCommandManager::Apply(int nID, const CCmdUI &ui)
{
    QAction *action = m_actions.value(nID);
    if (!action || ui.m_bUnchanged)
        return;
    if (action->isEnabled() != ui.m_bEnabled)
        action->setEnabled(ui.m_bEnabled);
    if (action->isCheckable() && action->isChecked() != ui.m_bChecked)
        action->setChecked(ui.m_bChecked);
}

void CCommandManager::UpdateAll()
{
    // The update handlers read the workbook, which a job may be writing; the states are
    // brought up to date once it has ended.
    if (m_bBusy)
        return;
    m_bDirty = false;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        Apply(it.key(), Query(it.key(), FindBinding(it.key())));
}

bool CCommandManager::IsEnabled(int nID)
{
    const CBinding *binding = FindBinding(nID);
    const CCmdUI ui = Query(nID, binding);
    Apply(nID, ui);
    return ui.m_bUnchanged ? Action(nID) && Action(nID)->isEnabled() : ui.m_bEnabled;
}

bool CCommandManager::Execute(int nID)
{
    if (m_bBusy)
        return false;
    const CBinding *binding = FindBinding(nID);
    const CCmdUI ui = Query(nID, binding);
    Apply(nID, ui);
    const bool bEnabled = ui.m_bUnchanged ? Action(nID) && Action(nID)->isEnabled() : ui.m_bEnabled;
    if (!binding || !bEnabled)
        return false;
    // Copy: the handler may rebind or destroy what the binding refers to.
    const Handler handler = binding->m_handler;
    handler(nID);
    m_bDirty = true;
    return true;
}

void CCommandManager::Post(int nID)
{
    QMetaObject::invokeMethod(
        this, [this, nID] { Execute(nID); }, Qt::QueuedConnection);
}

void CCommandManager::WatchMenu(QMenu *pMenu)
{
    connect(pMenu, &QMenu::aboutToShow, this, &CCommandManager::UpdateAll);
}
