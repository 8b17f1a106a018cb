#include "readings/englishplurals.h"

#include <QRegularExpression>

// The counted word right after %n or %Ln, for one of it, loses its plural 's'; the words
// that are no plural ("not a number") stay.
QString EnglishPlurals::translate(const char * /*context*/, const char *sourceText,
                                  const char * /*disambiguation*/, int n) const {
    if (n != 1 || !sourceText)
        return {};
    static const QRegularExpression counted(QStringLiteral("(%L?n )([A-Za-z]+)s\\b"));
    QString text = QString::fromUtf8(sourceText);
    if (!text.contains(counted))
        return {};
    text.replace(counted, QStringLiteral("\\1\\2"));
    return text;
}
