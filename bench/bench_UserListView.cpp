// Drawing the channel user list: the real list view on the real model, as the main window shows it,
// drawn whole into an image again and again, as a flood into a big channel has it drawn on every frame.
// Prints the time per drawing and per row drawn; fails when a row takes 200 us or more (today about 25).
//
// Runs on the desktop in DISPLAY, or on Qt's offscreen platform when there is none.

#include "chat/UserListModel.h"
#include "gui/UserListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UserListModel model;
    const QByteArray statstring = "PX2DUSEast,Mira,\x84\x80\x39\x02\x02\x02\x02\x10\xFF\x4C\x02\x02\x02";
    for (int i = 0; i < 1000; ++i) {
        const quint32 flags = i % 50 == 0 ? 2u : i % 7 == 0 ? 0x10u : 0u;
        const qint32 ping = i * 37 % 900;
        model.addShownUser(QStringLiteral("Player%1").arg(i), UserListModel::productIcon(statstring, flags),
                           UserListModel::lagBars(ping), flags, ping, UserListModel::Place::End,
                           UserListModel::productCode(statstring), i % 50 == 0 ? 0x808080u : 0xFFFFFFu);
    }
    UserListView view;
    view.setModel(&model);
    view.resize(200, 700);
    view.show();
    QApplication::processEvents();

    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    const int rows = view.viewport()->height() / view.sizeHintForRow(0);
    auto drawOnce = [&] {
        QPainter painter(&image);
        view.viewport()->render(&painter);
    };
    for (int i = 0; i < 20; ++i)
        drawOnce();
    constexpr int Drawings = 400;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Drawings; ++i)
        drawOnce();
    const double us = clock.nsecsElapsed() / 1e3 / Drawings;
    std::printf("user list of %d rows in sight: %.1f us per drawing, %.2f us per row\n", rows, us, us / rows);
    return us / rows < 200 ? 0 : 1;
}
