#pragma once

#include <QTreeView>

// The channel user list on screen: white on black, the "User" column with the product picture taking
// the width the narrow "Lag" column leaves. Everything shown comes from the model (UserListModel); its
// tool tips, which hold server text, are shown as plain text.
class UserListView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int LagColumnWidth = 44;

    explicit UserListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

protected:
    bool viewportEvent(QEvent* event) override;
};
