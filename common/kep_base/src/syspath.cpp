#include "kep_syspath.h"
