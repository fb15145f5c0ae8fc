#pragma once

#include <QString>

// The profile window as the profile logic sees it. There is one window at a time: it is loaded by load()
// and stays loaded, keeping what it shows, until the user closes it; the next load() after that starts it
// afresh. The profile window implements it; tests record the calls.
class ProfileDisplay {
public:
    // What the four boxes hold, the description as plain text.
    struct Fields {
        QString sex;
        QString age;
        QString location;
        QString description;
    };

    virtual ~ProfileDisplay() = default;

    // Loaded and not closed since.
    virtual bool isLoaded() const = 0;
    // Loads the window: empty boxes and description, the first caption, `name` in the name label and the
    // Set button enabled exactly when `canSet`.
    virtual void load(const QString& name, bool canSet) = 0;
    // Empties the sex, age and location boxes and the description.
    virtual void clearFields() = 0;
    // Enables or disables the Set button.
    virtual void setCanSet(bool canSet) = 0;

    // Every text handed in here is shown as it stands, never read as markup.
    virtual void setCaption(const QString& caption) = 0;
    virtual void setName(const QString& name) = 0;
    virtual QString name() const = 0;
    virtual void setSex(const QString& sex) = 0;
    virtual void setAge(const QString& age) = 0;
    virtual void setLocation(const QString& location) = 0;
    // Appends the text at the end of the description in the colour (0x00BBGGRR, or a system colour).
    virtual void appendDescription(const QString& text, quint32 colour) = 0;
    virtual Fields fields() const = 0;

    // Shows the window, not modal.
    virtual void showWindow() = 0;
};
