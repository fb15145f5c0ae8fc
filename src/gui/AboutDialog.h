#pragma once

#include "gui/LoadingDialog.h"
#include <QUrl>

class QLabel;

// The program's name, version and thanks, with an OK button (also Enter and Esc) that closes it.
class AboutDialog : public LoadingDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The program's title as the About texts use it: its name in lower case.
    static QString applicationTitle() { return QStringLiteral("kestrel"); }
    // "2.0 (build 239)".
    static QString versionText();
    // The program's web page, given when the program is built (KESTREL_WEBSITE), empty when it was given
    // none or one that is no http or https address; and opening it in the desktop's browser (false when
    // there is none or nothing could open it).
    static QUrl websiteAddress();
    static bool openWebsite();

private:
    void load() override;

    QLabel* m_title;
    QLabel* m_version;
    QLabel* m_description;
};
