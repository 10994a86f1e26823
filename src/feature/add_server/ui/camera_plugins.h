#pragma once

// What Qt Multimedia's camera needs of GStreamer, on which it runs here.
namespace CameraPlugins {

// Whether GStreamer has every element a camera session is built of: the queue, tee, caps filter,
// identity and fake sink of its core, the conversion and scaling of its base plugins, and the
// video4linux source and JPEG decoder of its good plugins. Without them no camera is found, and a
// capture session made all the same fills the log with GStreamer's assertion failures. Looked up
// once a run.
bool installed();

}  // namespace CameraPlugins
