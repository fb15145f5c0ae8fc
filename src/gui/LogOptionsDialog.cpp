#include "gui/LogOptionsDialog.h"

#include "gui/PlaceOnTop.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(const QString& caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* textBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

LogOptionsDialog::LogOptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("logOptions"));
    setWindowTitle(QStringLiteral("Log Options..."));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    m_logChat = checkBox(QStringLiteral("Enable logging"), "logChat", this);
    m_logTalk = checkBox(QStringLiteral("Talk"), "logTalk", this);
    m_logEmote = checkBox(QStringLiteral("Emote"), "logEmote", this);
    m_logWhisper = checkBox(QStringLiteral("Whispers"), "logWhisper", this);
    m_logJoinLeave = checkBox(QStringLiteral("Join/Leave"), "logJoinLeave", this);
    m_logInfo = checkBox(QStringLiteral("Info"), "logInfo", this);
    m_logPagers = checkBox(QStringLiteral("Pagers"), "logPagers", this);
    m_pager1 = textBox("pager1", this);
    m_pager2 = textBox("pager2", this);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));

    auto* events = new QVBoxLayout;
    for (QCheckBox* box : {m_logTalk, m_logEmote, m_logWhisper, m_logJoinLeave, m_logInfo, m_logPagers})
        events->addWidget(box);
    auto* selections = new QGroupBox(QStringLiteral("Event Selections"), this);
    selections->setLayout(events);

    auto* pagers = new QGridLayout;
    pagers->addWidget(new QLabel(QStringLiteral("Pagers"), this), 0, 0, 1, 2);
    pagers->addWidget(new QLabel(QStringLiteral("#1"), this), 1, 0);
    pagers->addWidget(m_pager1, 1, 1);
    pagers->addWidget(new QLabel(QStringLiteral("#2"), this), 2, 0);
    pagers->addWidget(m_pager2, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_logChat);
    layout->addWidget(selections);
    layout->addLayout(pagers);
    layout->addWidget(ok, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void LogOptionsDialog::setVisible(bool visible) {
    if (visible && !m_loaded) {
        m_loaded = true;
        load();
    } else if (!visible) {
        m_loaded = false;
    }
    QDialog::setVisible(visible);
}

void LogOptionsDialog::load() {
    placeOnTop(this);
    for (QCheckBox* box :
         {m_logChat, m_logTalk, m_logEmote, m_logWhisper, m_logJoinLeave, m_logInfo, m_logPagers})
        box->setChecked(false);
    m_pager1->clear();
    m_pager2->clear();
}
