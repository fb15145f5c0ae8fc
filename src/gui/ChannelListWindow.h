#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCloseEvent;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The public channels the chat server lists after every logon, with names of the user's own added or
// removed, and a way to join the selected one. Enter adds the name typed in the box (Add is the default
// button); Done, Cancel and Esc only hide the window; closing it with the close box forgets the list.
class ChannelListWindow : public QDialog {
    Q_OBJECT
public:
    // `sendChat` says a line in the chat (the chat sender).
    explicit ChannelListWindow(std::function<void(const QString& line)> sendChat, QWidget* parent = nullptr);

    // Replaces the list with the names of a channel list reply, in order; the window is not shown.
    void setChannels(const QStringList& channels);
    QStringList channels() const;

    void setVisible(bool visible) override;

    // Adds the add box's text at the end of the list, as it stands (empty or listed already included).
    void addChannel();
    // Removes the selected name; nothing without a selection.
    void removeChannel();
    // Sends "/join " and the selected name; nothing without a selection. The window stays.
    void joinChannel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addItem(const QString& name);

    std::function<void(const QString&)> m_sendChat;
    bool m_placed = false;

    QTreeWidget* m_channels;
    QLineEdit* m_addChannel;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_join;
    QPushButton* m_done;
    QPushButton* m_cancel;
};
