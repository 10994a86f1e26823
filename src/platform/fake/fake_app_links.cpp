#include "platform/fake/fake_app_links.h"
