#pragma once

#include "chat/ChatSearch.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class ChatView;
class QPushButton;

// The find bar under the chat view: a text, a case switch, the match count and the buttons that step
// through the matches. Typing shows the newest match; Enter (or Next) goes on up to the older ones,
// Shift+Enter (or Previous) back down, both wrapping around; Esc or the close button hides the bar.
// Every match in sight is highlighted, the one shown more strongly; only the matches in sight are
// handed to the view, so a long view costs no more to draw.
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

    static QColor matchBackground();
    static QColor currentBackground();

signals:
    // The bar was shown or hidden: the window places its controls anew.
    void visibilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchAnew();
    void step(bool down);
    void showCurrent();
    void highlightInSight();

    ChatView& m_view;
    ChatSearch m_search;
    QLineEdit* m_text;
    QCheckBox* m_case;
    QLabel* m_count;
    QPushButton* m_next;
    QPushButton* m_previous;
    QPushButton* m_close;
    // New lines change the matches: searched anew once a turn, however many came.
    QTimer m_changed;
};
