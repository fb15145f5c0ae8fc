#include "gui/UserListView.h"

#include "chat/UserListIcons.h"
#include "gui/WindowStyle.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Draws names that need no shaping glyph by glyph, which is most of the cost of painting a row.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (WindowStyle::drawsWithoutShaping(option->text))
            option->font.setStyleStrategy(QFont::PreferNoShaping);
    }
};

} // namespace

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
    setItemDelegate(new EntryDelegate(this));

    setFont(WindowStyle::font());
    WindowStyle::paintOnBlack(this);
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

bool UserListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    // A tool tip is rich text whenever it looks like markup; the entry's text is escaped into rich text
    // of our own, so that a statstring such as "<h1>" shows as it stands.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
                           QStringLiteral("</p>"),
                       viewport(), visualRect(index));
    return true;
}
