#include "gui/UserListView.h"

#include "chat/UserListIcons.h"
#include "gui/WindowStyle.h"

#include <QHeaderView>

UserListView::UserListView(QWidget* parent)
    : QTreeView(parent) {
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(UserListIcons::Width, UserListIcons::Height));

    setFont(WindowStyle::font());
    WindowStyle::paintTextWhiteOnBlack(this);
}

void UserListView::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    if (!model || model->columnCount() < 2)
        return;
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->resizeSection(1, LagColumnWidth);
}
