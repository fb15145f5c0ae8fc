/*
 * Passes the calls of the ProfileDisplay interface on to a real window that is made only when
 * first needed. window() is the one place that makes it, and the forwarding methods all go through
 * it. isLoaded() looks at the stored pointer instead, so that asking makes nothing.
 */
#include "gui/DeferredProfileWindow.h"

DeferredProfileWindow::DeferredProfileWindow(std::function<ProfileDisplay*()> window)
    : m_make(std::move(window)) {}

// m_window is mutable so that const calls such as name() can make the window too. m_make must not
// return null, as the result is dereferenced at once; nothing here deletes the window.
ProfileDisplay& DeferredProfileWindow::window() const {
    if (!m_window)
        m_window = m_make();
    return *m_window;
}

bool DeferredProfileWindow::isLoaded() const {
    return m_window && m_window->isLoaded();
}

void DeferredProfileWindow::load(const QString& name, bool canSet) {
    window().load(name, canSet);
}

void DeferredProfileWindow::clearFields() {
    window().clearFields();
}

void DeferredProfileWindow::setCanSet(bool canSet) {
    window().setCanSet(canSet);
}

void DeferredProfileWindow::setCaption(const QString& caption) {
    window().setCaption(caption);
}

void DeferredProfileWindow::setName(const QString& name) {
    window().setName(name);
}

QString DeferredProfileWindow::name() const {
    return window().name();
}

void DeferredProfileWindow::setSex(const QString& sex) {
    window().setSex(sex);
}

void DeferredProfileWindow::setAge(const QString& age) {
    window().setAge(age);
}

void DeferredProfileWindow::setLocation(const QString& location) {
    window().setLocation(location);
}

void DeferredProfileWindow::appendDescription(const QString& text, quint32 colour) {
    window().appendDescription(text, colour);
}

ProfileDisplay::Fields DeferredProfileWindow::fields() const {
    return window().fields();
}

void DeferredProfileWindow::showWindow() {
    window().showWindow();
}
