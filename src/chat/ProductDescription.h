#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <type_traits>

// The readable description of the product, and for Diablo II the character, that a user's statstring
// names. Statstrings are wire bytes; the functions read nothing else and change nothing.

// "Starcraft: Brood War (3 wins).", "Diablo II: Lord of Destruction (Slayer Mira, a level 85 sorceress on
// realm USEast).", ...; empty for a product it does not know.
QString productDescription(const QByteArray& statstring);

// The description of a "PX2D" or "VD2D" statstring. Parts of the character that are missing read as
// absent: an unreadable class gives "unknown class", a missing level is left out, missing flag bytes
// count as zero. It never reads past the statstring, whatever its bytes.
QString diabloIIDescription(const QByteArray& statstring);

// One value for appendFormat: a text, or a number written in decimal.
class FormatValue {
public:
    FormatValue(const QString& text)
        : m_text(text) {}
    template <typename Number,
              typename = std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, bool>>>
    FormatValue(Number number)
        : m_text(QString::number(number)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Fills each "%s" (or "%S") of the format, first to last, with the next value and appends the result to
// the output. Each value goes into the first "%s" left in the text, so a "%s" inside a value is filled by
// the values after it; a "%s" with no value left stays as it is.
void appendFormatValues(QString& output, QString format, const QList<FormatValue>& values);

template <typename... Values>
void appendFormat(QString& output, const QString& format, const Values&... values) {
    static_assert(sizeof...(Values) <= 8, "AppendFormat takes at most eight values");
    appendFormatValues(output, format, QList<FormatValue>{FormatValue(values)...});
}
