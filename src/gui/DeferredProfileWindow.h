#pragma once

#include "tools/ProfileDisplay.h"

#include <QPointer>

#include <functional>

class ProfileWindow;
class QWidget;

// The profile window as the profile logic sees it, made when a profile is first loaded into it: most
// sessions show none, and the window is then never made. Until it is made, it is not loaded and holds
// nothing.
class DeferredProfileWindow : public ProfileDisplay {
public:
    // The window, once made, is a child of `parent`; `made` is called with it first.
    DeferredProfileWindow(QWidget* parent, std::function<void(ProfileWindow*)> made);

    bool isLoaded() const override;
    void load(const QString& name, bool canSet) override;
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
    ProfileWindow* window();

    QWidget* m_parent;
    std::function<void(ProfileWindow*)> m_made;
    QPointer<ProfileWindow> m_window;
};
