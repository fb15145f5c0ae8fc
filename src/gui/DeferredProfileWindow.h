#pragma once

#include "tools/ProfileDisplay.h"

#include <functional>

// The profile window as the session sees it, made the first time the session uses it (a window that was
// never made is not loaded, and need not be made to say so), so that the main window shows sooner.
class DeferredProfileWindow : public ProfileDisplay {
public:
    // `window` makes the window the first time and hands the same one after that.
    explicit DeferredProfileWindow(std::function<ProfileDisplay*()> window);

    bool isLoaded() const override;
    void load(const QString& name, bool canSet) override;
    void clearFields() override;
    void setCanSet(bool canSet) override;
    void setCaption(const QString& caption) override;
    void setName(const QString& name) override;
    QString name() const override;
    void setSex(const QString& sex) override;
    void setAge(const QString& age) override;
    void setLocation(const QString& location) override;
    void appendDescription(const QString& text, quint32 colour) override;
    Fields fields() const override;
    void showWindow() override;

private:
    ProfileDisplay& window() const;

    std::function<ProfileDisplay*()> m_make;
    mutable ProfileDisplay* m_window = nullptr;
};
