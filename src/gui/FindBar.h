#pragma once

#include "chat/ChatSearch.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class ChatView;
class QGridLayout;
class QToolButton;

// The find bar under the chat view: a text, a case switch, the match count and the buttons that step
// through the matches (in two rows where the view is narrow). Typing shows the newest match; Enter (or Next)
// goes on up to the older ones, Shift+Enter (or Previous) back down, both wrapping around; Esc or the close
// button hides the bar. Every match in sight is highlighted, the one shown more strongly; only the matches in
// sight are handed to the view, so a long view costs no more to draw.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(ChatView& view, QWidget* parent = nullptr);

    // Shows the bar with its text chosen, ready to type over.
    void open();
    // Hides the bar and takes the highlights away.
    void close();

    // "3 of 12", "No matches", or nothing while the text is empty.
    QString countText() const;
    const ChatSearch& search() const { return m_search; }

    // The least room the bar needs: its two rows'.
    QSize minimumSizeHint() const override;

    static QColor matchBackground();
    static QColor currentBackground();

signals:
    // The bar was shown or hidden: the window places its controls anew.
    void visibilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void searchAnew();
    void step(bool down);
    void showCurrent();
    void highlightInSight();
    // One row where everything fits in it, else the case switch and the count in a second row.
    void arrange(bool oneRow);
    int oneRowWidth() const;
    int leastTextWidth() const;

    ChatView& m_view;
    ChatSearch m_search;
    QLineEdit* m_text;
    QCheckBox* m_case;
    QLabel* m_count;
    QToolButton* m_next;
    QToolButton* m_previous;
    QToolButton* m_close;
    QGridLayout* m_layout;
    bool m_oneRow = false;
    // New lines change the matches: searched anew once a turn, however many came.
    QTimer m_changed;
};
