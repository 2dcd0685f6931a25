// Tests as assistive technology: accessibility made active on the platform (as a screen
// reader's arrival makes it) and every event Qt would hand to it recorded instead.
#pragma once

#include <QAccessible>
#include <QString>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <utility>
#include <vector>

// One event flattened into plain values, so it can be looked at after the event and its interface
// are gone. -1 stands for a row, column or change type that the event did not give.
struct CRecordedAccessibleEvent
{
    QAccessible::Event m_type = QAccessible::ObjectShow;
    QAccessible::Role m_role = QAccessible::NoRole;
    int m_nRow = -1; // of a table cell, or the first row of a table change
    int m_nCol = -1;
    int m_nLastRow = -1; // of a table change
    int m_nChange = -1;  // QAccessibleTableModelChangeEvent::ModelChangeType
    QString m_strName;
};

// Switches accessibility on for as long as the object lives. The event list is static, since the
// handler is a plain function without an object, so two of these alive at once would share it, and
// making the second would clear it.
class CAccessibilityOn
{
public:
    CAccessibilityOn()
    {
        Events().clear();
        // The handler goes in before activation, so events that the activation itself raises are
        // recorded; the destructor undoes the two in reverse order.
        m_previous = QAccessible::installUpdateHandler(&Record);
        SetActive(true);
    }
    ~CAccessibilityOn()
    {
        SetActive(false);
        QAccessible::installUpdateHandler(m_previous);
    }
    CAccessibilityOn(const CAccessibilityOn &) = delete;
    CAccessibilityOn &operator=(const CAccessibilityOn &) = delete;

    static bool IsOn() { return QAccessible::isActive(); }
    static std::vector<CRecordedAccessibleEvent> &Events()
    {
        static std::vector<CRecordedAccessibleEvent> events;
        return events;
    }
    static std::vector<CRecordedAccessibleEvent> Take() { return std::exchange(Events(), {}); }

private:
    static void SetActive(bool bActive)
    {
        if (QPlatformIntegration *pIntegration = QGuiApplicationPrivate::platformIntegration()) {
            if (QPlatformAccessibility *pAccessibility = pIntegration->accessibility())
                pAccessibility->setActive(bActive);
        }
    }

    static void Record(QAccessibleEvent *event)
    {
        CRecordedAccessibleEvent recorded;
        recorded.m_type = event->type();
        if (event->type() == QAccessible::TableModelChanged) {
            // The type checked above is what makes this cast valid.
            const auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
            recorded.m_nChange = change->modelChangeType();
            recorded.m_nRow = change->firstRow();
            recorded.m_nLastRow = change->lastRow();
            recorded.m_nCol = change->firstColumn();
        }
        // Without an interface, role and name keep their defaults. For a cell, the indexes below
        // replace any row and column set above.
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            recorded.m_role = iface->role();
            recorded.m_strName = iface->text(QAccessible::Name);
            if (QAccessibleTableCellInterface *cell = iface->tableCellInterface()) {
                recorded.m_nRow = cell->rowIndex();
                recorded.m_nCol = cell->columnIndex();
            }
        }
        Events().push_back(recorded);
    }

    QAccessible::UpdateHandler m_previous = nullptr;
};
