/*
 * Builds a small dialog of fixed size and opens the program's web page. The constructor creates
 * the widgets and their layout but leaves the three text labels empty; load() fills them and sets
 * the window title. The version and the web address come from macros defined by the build, and the
 * static methods that read them need no dialog.
 */
#include "gui/AboutDialog.h"

#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"
#include "platform/ProgramIcon.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The dialog's size, in twips: 15 to a pixel at 96 dots per inch.
constexpr int WidthTwips = 4695;
constexpr int HeightTwips = 2565;
// An inch has 1440 twips, which ties the sizes above to the screen's dots per inch.
constexpr int TwipsPerInch = 1440;

QLabel* label(const char* name, Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps the label from reading its content as markup; line breaks still show.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    WindowStyle::paintOnBlack(label);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : LoadingDialog(parent, WindowStyle::ToolWindow) {
    setObjectName(QStringLiteral("about"));
    setFont(WindowStyle::font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(ProgramIcon::icon().pixmap(32, 32));
    m_title = label("title", Qt::AlignCenter, this);
    m_version = label("version", Qt::AlignCenter, this);
    m_description = label("description", Qt::AlignLeft | Qt::AlignTop, this);
    m_description->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // The default button takes Enter; Esc closes any dialog.
    ok->setDefault(true);

    // The description's row and column take the spare space, so the icon and the button keep to
    // their edges.
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_version, 1, 1);
    layout->addWidget(m_description, 2, 1);
    layout->addWidget(ok, 3, 1, Qt::AlignRight);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);

    // Adding half the divisor rounds to the nearest pixel: at 96 dots per inch the size is 313 by
    // 171, at 120 it is 391 by 214 (from 391.25 and 213.75).
    const int dpi = logicalDpiX();
    setFixedSize((WidthTwips * dpi + TwipsPerInch / 2) / TwipsPerInch,
                 (HeightTwips * dpi + TwipsPerInch / 2) / TwipsPerInch);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString AboutDialog::versionText() {
    return QStringLiteral("%1.%2 (build %3)")
        .arg(KESTREL_VERSION_MAJOR)
        .arg(KESTREL_VERSION_MINOR)
        .arg(KESTREL_VERSION_BUILD);
}

QUrl AboutDialog::websiteAddress() {
    const QUrl address(QStringLiteral(KESTREL_WEBSITE), QUrl::StrictMode);
    const bool web = address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    return address.isValid() && web && !address.host().isEmpty() ? address : QUrl();
}

bool AboutDialog::openWebsite() {
    const QUrl address = websiteAddress();
    // The empty address is ruled out first, so the desktop is not asked to open nothing.
    return !address.isEmpty() && QDesktopServices::openUrl(address);
}

void AboutDialog::load() {
    placeOnTop(this);
    setWindowTitle(QStringLiteral("About ") + applicationTitle());
    m_version->setText(versionText());
    m_title->setText(applicationTitle() + QStringLiteral(" - Vorn"));
    m_description->setText(QStringLiteral("Special thanks:\nTamsel - lots-o-help!"));
}
