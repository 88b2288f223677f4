// Writes an RgbImage as an 8-bit RGB PNG file.
#pragma once
#include <string>

#include "tests/e2e/screenshot/screen_image.h"

namespace calvora::e2e {

// False with the reason in `error` (the file cannot be made, a full disk);
// no half-written file is left behind.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error);

}  // namespace calvora::e2e
