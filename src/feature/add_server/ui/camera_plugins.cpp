/*
 * Finds out once whether GStreamer starts and has each element named in the list, and keeps that
 * answer for the run.
 */
#include "feature/add_server/ui/camera_plugins.h"

#include <initializer_list>

#include <gst/gst.h>

namespace CameraPlugins {

bool installed() {
    static const bool found = [] {
        // Unlike gst_init(), the checking form returns false on failure instead of ending the
        // process.
        if (!gst_init_check(nullptr, nullptr, nullptr)) {
            return false;
        }
        for (const char* element : {"queue", "tee", "capsfilter", "identity", "fakesink",
                                    "videoconvert", "videoscale", "v4l2src", "jpegdec"}) {
            GstElementFactory* factory = gst_element_factory_find(element);
            if (factory == nullptr) {
                return false;
            }
            // A factory that was found comes with a reference the caller must release.
            gst_object_unref(factory);
        }
        return true;
    }();
    return found;
}

}  // namespace CameraPlugins
