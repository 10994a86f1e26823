#include "core/deeplink/app_links.h"
