// The source file of the interface, so that its meta-object is generated and linked once.
#include "core/system/qr_scan_source.h"
