#pragma once

#include <QString>

// One field of a CSV file after RFC 4180, as the readings and the log save
// them: a field with a comma, a quote or a line break goes in quotes, its
// quotes doubled.
QString csvField(const QString &field);
