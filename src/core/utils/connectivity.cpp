#include "core/utils/connectivity.h"
