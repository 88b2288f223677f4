/*
 * Encodes an image row by row with libpng into a stdio file. A failure once the file is open frees
 * libpng's structures, closes the file and then deletes it through fail().
 */
#include "tests/e2e/screenshot/png_file.h"

#include <png.h>

#include <cstdio>

namespace calvora::e2e {

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    std::remove(path.c_str());
    return false;
  };
  if (image.width <= 0 || image.height <= 0) return fail("an empty image");
  FILE* f = std::fopen(path.c_str(), "wb");
  // Does not use fail(), which would delete a file that already stands at the path but cannot be
  // opened.
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return fail("out of memory");
  }
  // libpng reports an error by a longjmp to here, so this comes before the first call that writes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return fail("writing " + path + " failed");
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, &image.rgb[static_cast<size_t>(y) * image.width * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // stdio buffers its output, so a full disk may show only at the flush or the close.
  if (std::fflush(f) != 0 || std::ferror(f)) {
    std::fclose(f);
    return fail("writing " + path + " failed");
  }
  if (std::fclose(f) != 0) return fail("writing " + path + " failed");
  return true;
}

}  // namespace calvora::e2e
