#pragma once

class QAction;
class QMenu;
class QWidget;

namespace lookup {

// The two pop-up menus both lookup dialogs carry: the grid's (Localizar, OK, Cancela) and the search
// box's (Localizar). The shortcuts only label the commands; the dialogs handle the keys themselves.
struct LookupMenus
{
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QAction *Localizar1 = nullptr;
};

// Creates the menus, owned by owner.
LookupMenus createLookupMenus(QWidget *owner);

} // namespace lookup
