// Default timer source of the flow-controlled queues.
#pragma once

#include "VuzQfc.h"

// The gateway's shared reactor, or null when it is not available.
IQfcTimerSource* QfcDefaultTimerSource();
