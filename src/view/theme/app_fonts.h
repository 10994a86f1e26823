#pragma once

// The faces that ship inside the application: Lato in the weights the text styles use (100, 300,
// 400, 700 and 900, upright and italic) and the logo's serif. They come from Debian's fonts-lato
// and fonts-oldstandard at build time, so every machine draws the same faces.
namespace AppFonts {

// Adds the faces to the application's font database; call once after the application object
// exists and before the first widget is shown. A face that cannot be read is logged and skipped:
// the texts then fall back to another family.
void load();

}  // namespace AppFonts
