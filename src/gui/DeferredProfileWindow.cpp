#include "gui/DeferredProfileWindow.h"

#include "gui/ProfileWindow.h"

#include <utility>

DeferredProfileWindow::DeferredProfileWindow(QWidget* parent, std::function<void(ProfileWindow*)> made)
    : m_parent(parent)
    , m_made(std::move(made)) {}

ProfileWindow* DeferredProfileWindow::window() {
    if (!m_window) {
        m_window = new ProfileWindow(m_parent);
        if (m_made)
            m_made(m_window);
    }
    return m_window;
}

bool DeferredProfileWindow::isLoaded() const {
    return m_window && m_window->isLoaded();
}

void DeferredProfileWindow::load(const QString& name, bool canSet) {
    window()->load(name, canSet);
}

void DeferredProfileWindow::setCaption(const QString& caption) {
    window()->setCaption(caption);
}

void DeferredProfileWindow::setName(const QString& name) {
    window()->setName(name);
}

QString DeferredProfileWindow::name() const {
    return m_window ? m_window->name() : QString();
}

void DeferredProfileWindow::setSex(const QString& sex) {
    window()->setSex(sex);
}

void DeferredProfileWindow::setAge(const QString& age) {
    window()->setAge(age);
}

void DeferredProfileWindow::setLocation(const QString& location) {
    window()->setLocation(location);
}

void DeferredProfileWindow::appendDescription(const QString& text, quint32 colour) {
    window()->appendDescription(text, colour);
}

ProfileDisplay::Fields DeferredProfileWindow::fields() const {
    return m_window ? m_window->fields() : Fields{};
}

void DeferredProfileWindow::showWindow() {
    window()->showWindow();
}
