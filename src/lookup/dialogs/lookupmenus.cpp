#include "lookupmenus.h"

#include <QAction>
#include <QMenu>

namespace lookup {

namespace {

QAction *addNamedAction(QMenu *menu, const QString &text, const QString &name, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // The keys themselves are handled once, in the dialog's key handling; the shortcut only labels
    // the command, and Enter is labelled "Enter" as the user's keyboard says, both Enter keys working.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

} // namespace

LookupMenus createLookupMenus(QWidget *owner)
{
    LookupMenus m;
    m.PopupMenu1 = new QMenu(owner);
    m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m.Pesquisar1 = addNamedAction(m.PopupMenu1, QStringLiteral("&Localizar"), QStringLiteral("Pesquisar1"),
                                  QKeySequence(Qt::Key_F3));
    m.PopupMenu1->addSeparator();
    m.OK1 = addNamedAction(m.PopupMenu1, QStringLiteral("OK"), QStringLiteral("OK1"),
                           QKeySequence(Qt::Key_Enter));
    m.Cancela1 = addNamedAction(m.PopupMenu1, QStringLiteral("Cancela"), QStringLiteral("Cancela1"),
                                QKeySequence(Qt::Key_Escape));
    m.PopupMenu2 = new QMenu(owner);
    m.PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    m.Localizar1 = addNamedAction(m.PopupMenu2, QStringLiteral("Localizar"), QStringLiteral("Localizar1"),
                                  QKeySequence(Qt::Key_Enter));
    return m;
}

} // namespace lookup
