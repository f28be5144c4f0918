/*
 * Defines the logging categories, enabled from info level up; debug messages need a rule that
 * turns them on.
 */
#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcDb, "pesagem.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStation, "pesagem.station", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScale, "pesagem.scale", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTrace, "pesagem.trace", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLabels, "pesagem.labels", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHttp, "pesagem.http", QtInfoMsg)
