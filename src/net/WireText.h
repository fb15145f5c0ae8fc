#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text as it crosses the wire. Servers and other clients send UTF-8 or the Windows-1252 code page of
// older clients; what we send is UTF-8.

// Valid UTF-8 is read as UTF-8; anything else as Windows-1252 (its five unused bytes keep their
// Latin-1 value, as Windows itself reads them).
QString textFromWire(QByteArrayView bytes);
QByteArray textToWire(const QString& text);
