// The source file of the interface, so that its meta-object is generated and linked once.
#include "feature/add_server/qr_scan_source.h"
