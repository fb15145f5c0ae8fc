#include "gui/UserListView.h"

#include "chat/UserListIcons.h"
#include "gui/WindowStyle.h"

#include <QApplication>
#include <QCache>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>

#include <memory>
#include <utility>

namespace {

// Draws an entry as the style draws a view's item, with one difference: the text of each entry is laid
// out once and kept, where the style lays it out again (twice, to elide it) every time a row is drawn,
// which was most of the cost of drawing the list. Names that need no shaping are drawn glyph by glyph.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The style draws the background, the picture and the focus. The text's place does not depend
        // on the text where a selected row's picture is shown selected too, as in the list.
        if (!item.showDecorationSelected) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = std::exchange(item.text, QString());
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        if (text.isEmpty())
            return;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = textRect.adjusted(margin, 0, -margin, 0);
        const QTextLayout& layout = laidOut(text, item, area.width());

        QPalette::ColorGroup group =
            item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(item.rect);
        painter->setPen(item.palette.color(
            group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QSize size = layout.boundingRect().size().toSize();
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, item.displayAlignment, size, area);
        layout.draw(painter, QPointF(area.x(), placed.top()));
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (WindowStyle::drawsWithoutShaping(option->text))
            option->font.setStyleStrategy(QFont::PreferNoShaping);
    }

private:
    struct TextKey {
        QString text;
        QFont font;
        int width;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
        Qt::TextElideMode elideMode;

        bool operator==(const TextKey& other) const {
            return width == other.width && alignment == other.alignment && direction == other.direction &&
                   elideMode == other.elideMode && text == other.text && font == other.font;
        }
        friend size_t qHash(const TextKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.text, key.font, key.width);
        }
    };

    // The text laid out on one line of `width` as the style lays it out, elided as the style elides it.
    const QTextLayout& laidOut(const QString& text, const QStyleOptionViewItem& item, int width) const {
        TextKey key{text, item.font, width, item.displayAlignment, item.direction, item.textElideMode};
        if (const QTextLayout* kept = m_laidOut.object(key))
            return *kept;
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(item.direction);
        textOption.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
        auto layout = std::make_unique<QTextLayout>(text, item.font);
        layout->setTextOption(textOption);
        layOutLine(*layout, width);
        if (layout->lineAt(0).naturalTextWidth() > width) {
            layout->setText(QFontMetrics(item.font).elidedText(text, item.textElideMode, width));
            layOutLine(*layout, width);
        }
        layout->setCacheEnabled(true);
        const QTextLayout* kept = layout.get();
        m_laidOut.insert(std::move(key), layout.release());
        return *kept;
    }

    static void layOutLine(QTextLayout& layout, int width) {
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
    }

    // Enough for every row in sight, in both columns, many times over.
    mutable QCache<TextKey, QTextLayout> m_laidOut{2000};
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
