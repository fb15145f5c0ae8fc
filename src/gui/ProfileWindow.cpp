/*
 * Shows one account's profile in a small fixed-size dialog and gives back what the boxes hold. A
 * load() marks the window loaded and empties it, the setters and appendDescription() then fill it
 * piece by piece, and showWindow() puts it on the screen. The widgets themselves hold the data:
 * name() and fields() read them back, with no second copy to keep in step. A click on Set goes out
 * as a signal for the owner to act on. Closing ends in done(), which marks the window unloaded but
 * leaves the old text until the next load().
 */
#include "gui/ProfileWindow.h"

#include "base/Colours.h"
#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString FirstCaption = QStringLiteral("View profile...");
// The designed size in twips, 1440 to the inch.
constexpr int DesignedWidth = 3810;
constexpr int DesignedHeight = 3840;
constexpr qreal TwipsPerInch = 1440;

// A window title keeps "[*]" for the modified mark and shows a doubled one as "[*]": every one in the
// text is doubled, so that the title shows the text as it stands.
QString plainTitle(const QString& text) {
    // The replacement does not look again at what it has put in, so each mark is doubled once:
    // "a[*]b" becomes "a[*][*]b" and shows as "a[*]b".
    QString title = text;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return title;
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Set before the text: a label left to guess the format would render a name that looks like
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLineEdit* makeBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    WindowStyle::limitToFrame(box);
    WindowStyle::paintOnBlack(box, WindowStyle::buttonFaceText());
    return box;
}

} // namespace

ProfileWindow::ProfileWindow(QWidget* parent)
    : QDialog(parent, WindowStyle::ToolWindow) {
    setObjectName(QStringLiteral("ProfileWindow"));
    setWindowTitle(FirstCaption);
    setFont(WindowStyle::font());

    m_name = makeLabel(QStringLiteral("name"), QStringLiteral("Username"), this);
    m_sex = makeBox(QStringLiteral("sex"), this);
    m_age = makeBox(QStringLiteral("age"), this);
    m_location = makeBox(QStringLiteral("location"), this);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    // Text put in by appendDescription() would otherwise land on the undo stack, where Ctrl+Z
    // could take the loaded profile away. The user's own typing cannot be undone either.
    m_description->setUndoRedoEnabled(false);
    WindowStyle::paintOnBlack(m_description, WindowStyle::buttonFaceText());
    m_set = WindowStyle::button(QStringLiteral("&Set"), QStringLiteral("set"), this);
    m_close = WindowStyle::button(QStringLiteral("&Close"), QStringLiteral("close"), this);
    // Enter anywhere but in the description sets the profile (where it may be set); Escape closes.
    m_set->setDefault(true);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* fields = new QGridLayout;
    // Each label names its field, for a screen reader too.
    const auto labelFor = [this](QWidget* field, const QString& name, const QString& text) {
        QLabel* label = makeLabel(name, text, this);
        label->setBuddy(field);
        // The accessible name is the label without its colon: "Sex:" gives "Sex". A text passed
        // here must therefore end in one character that can be dropped.
        field->setAccessibleName(text.chopped(1));
        return label;
    };
    fields->addWidget(labelFor(m_sex, QStringLiteral("sexLabel"), QStringLiteral("Sex:")), 0, 0);
    fields->addWidget(labelFor(m_age, QStringLiteral("ageLabel"), QStringLiteral("Age:")), 0, 1);
    fields->addWidget(m_sex, 1, 0);
    fields->addWidget(m_age, 1, 1);
    fields->addWidget(labelFor(m_location, QStringLiteral("locationLabel"), QStringLiteral("Location:")), 2,
                      0, 1, 2);
    fields->addWidget(m_location, 3, 0, 1, 2);
    fields->addWidget(
        labelFor(m_description, QStringLiteral("descriptionLabel"), QStringLiteral("Description:")), 4, 0, 1,
        2);
    fields->addWidget(m_description, 5, 0, 1, 2);
    fields->setVerticalSpacing(2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_set);
    buttons->addWidget(m_close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_name);
    column->addWidget(line);
    column->addLayout(fields, 1);
    column->addLayout(buttons);

    // Twips become pixels by the screen's logical resolution: at 96 dots per inch, 3810 * 96 /
    // 1440 gives 254 wide and 3840 * 96 / 1440 gives 256 high. TwipsPerInch is a qreal, so the
    // division keeps its fraction for qRound.
    setFixedSize(qRound(DesignedWidth * logicalDpiX() / TwipsPerInch),
                 qRound(DesignedHeight * logicalDpiY() / TwipsPerInch));

    connect(m_set, &QPushButton::clicked, this, &ProfileWindow::setClicked);
    // Going through reject() brings the button to done(), the same end as Escape, so m_loaded is
    // cleared on both roads.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts afresh even when the window is already loaded: title, boxes, name and Set button all lose
// their former state. It does not show the window.
void ProfileWindow::load(const QString& name, bool canSet) {
    m_loaded = true;
    placeOnTop(this);
    setWindowTitle(FirstCaption);
    clearFields();
    m_name->setText(name);
    m_set->setEnabled(canSet);
}

// Leaves the name, the title and the Set button as they are, so it can empty the boxes of a
// profile that stays loaded.
void ProfileWindow::clearFields() {
    m_sex->clear();
    m_age->clear();
    m_location->clear();
    m_description->clear();
}

// While Set is disabled, Enter does nothing either, as a dialog does not click a disabled default
// button. The boxes stay editable.
void ProfileWindow::setCanSet(bool canSet) {
    m_set->setEnabled(canSet);
}

void ProfileWindow::setCaption(const QString& caption) {
    setWindowTitle(plainTitle(caption));
}

void ProfileWindow::setName(const QString& name) {
    m_name->setText(name);
}

QString ProfileWindow::name() const {
    return m_name->text();
}

void ProfileWindow::setSex(const QString& sex) {
    m_sex->setText(sex);
}

void ProfileWindow::setAge(const QString& age) {
    m_age->setText(age);
}

void ProfileWindow::setLocation(const QString& location) {
    m_location->setText(location);
}

// Adds to what is there, with no line break of its own: "ab" and then "cd" read "abcd". Each call
// can bring its own colour, adapted to the black background.
void ProfileWindow::appendDescription(const QString& text, quint32 colour) {
    if (text.isEmpty())
        return;
    QTextCharFormat format;
    format.setForeground(Colour::onBlack(colour));
    // A cursor of its own on the document, so the text goes to the end wherever the user's cursor
    // stands.
    QTextCursor end(m_description->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text, format);
}

ProfileDisplay::Fields ProfileWindow::fields() const {
    // The box keeps its lines apart with "\n"; profiles keep them with "\r\n", as they arrive.
    QString description = m_description->toPlainText();
    // Two lines "a" and "b" are read as "a\nb" and leave as "a\r\nb". The colours are not part of
    // the result.
    description.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The values are matched by position and are all strings, so two in the wrong order would
    // still compile.
    return {m_sex->text(), m_age->text(), m_location->text(), description};
}

void ProfileWindow::showWindow() {
    show();
}

void ProfileWindow::done(int result) {
    // Cleared before the base class hides the window and emits its signals, so a slot run by them
    // already finds isLoaded() false.
    m_loaded = false;
    QDialog::done(result);
}
