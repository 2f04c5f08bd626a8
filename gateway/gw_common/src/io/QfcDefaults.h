// Default seams of the flow-controlled queues.
#pragma once

#include "VuzQfc.h"

// Timers on the gateway's shared reactor.
IQfcTimerSource* QfcDefaultTimerSource();
// Alarms to the gateway's emergency protection.
IQfcAlarmSink* QfcDefaultAlarmSink();
