#include "gui/UserListView.h"

#include "chat/UserListIcons.h"
#include "gui/WindowStyle.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QStyleOptionHeader>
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

// The column titles, measured in the face they are drawn in. Qt measures every title in bold, in case it
// is drawn highlighted; these never are, and the bold face would be looked up and loaded before the list
// is first drawn only to measure "User" and "Lag".
class TitleHeader : public QHeaderView {
public:
    // Set up as a tree view's own header.
    explicit TitleHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent) {
        setSectionsMovable(true);
        setStretchLastSection(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.fontMetrics = fontMetrics();
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        if (isSortIndicatorShown())
            option.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

} // namespace

UserListView::UserListView(QWidget* parent)
    : QTreeView(parent) {
    setHeader(new TitleHeader(this));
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
