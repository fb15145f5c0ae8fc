#pragma once

#include <QByteArray>
#include <QString>

// " FF 0F 00": a blank and two upper-case hex digits per byte.
QString hexText(const QByteArray& data);
