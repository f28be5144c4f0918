#pragma once
// Diagnostics categories; level set by QT_LOGGING_RULES or the settings file. Never log secrets.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcStation)
Q_DECLARE_LOGGING_CATEGORY(lcScale)
Q_DECLARE_LOGGING_CATEGORY(lcTrace)
Q_DECLARE_LOGGING_CATEGORY(lcLabels)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
