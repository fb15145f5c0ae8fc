#pragma once

#include "base/ChatSink.h"
#include "platform/MessageBox.h"
#include "platform/Notifier.h"
#include "platform/TickSource.h"
#include "tools/ProfileDisplay.h"

// The seams of a client that nobody watches: the fuzzers want the logic run, not its output kept.

// Keeps only the length of what was printed, so that the automatic clear still comes due.
class CountingChatSink : public ChatSink {
public:
    void addChatText(const QString& text1, quint32, const QString& text2, quint32) override {
        m_length += text1.size() + text2.size();
    }
    void appendChatText(const QString& text1, quint32, const QString& text2, quint32) override {
        m_length += text1.size() + text2.size();
    }
    void clearBuffers() override { m_length = 0; }
    qsizetype length() const override { return m_length; }

private:
    qsizetype m_length = 0;
};

// A clock that stands still: its timers never fire.
class FixedTicks : public TickSource {
public:
    qint64 now() const override { return 1000000; }
    void wake(ClockTimer&) const override {}
    void forget(ClockTimer&) const override {}
};

class NullNotifier : public Notifier {
public:
    void notify(const QString&, const QString&) override {}
};

class SilentMessageBox : public MessageBox {
public:
    void inform(const QString&) override {}
    bool confirm(const QString&, const QString&) override { return true; }
};

class NullProfileWindow : public ProfileDisplay {
public:
    bool isLoaded() const override { return m_loaded; }
    void load(const QString&, bool) override { m_loaded = true; }
    void setCaption(const QString&) override {}
    void setName(const QString&) override {}
    QString name() const override { return QString(); }
    void setSex(const QString&) override {}
    void setAge(const QString&) override {}
    void setLocation(const QString&) override {}
    void appendDescription(const QString&, quint32) override {}
    Fields fields() const override { return Fields(); }
    void showWindow() override {}

private:
    bool m_loaded = false;
};
