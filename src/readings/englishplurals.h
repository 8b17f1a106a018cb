#pragma once

// English singulars for the texts that count with tr()'s %n: the program ships no translation
// files, and without one Qt leaves "1 readings" as written. Installed once by main().

#include <QTranslator>

class EnglishPlurals : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
};
