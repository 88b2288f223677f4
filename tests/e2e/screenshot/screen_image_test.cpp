#include "tests/e2e/screenshot/screen_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/e2e/screenshot/png_file.h"

namespace calvora::e2e {
namespace {

class ScreenImageTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDefaultScreenshotFont)) GTEST_SKIP() << "no font";
    std::string error;
    ASSERT_TRUE(font.open(kDefaultScreenshotFont, 16, &error)) << error;
  }
  CellFont font;
};

TEST_F(ScreenImageTest, CellsTakeTheirPcColoursAndFramesReachTheEdges) {
  VirtualTerminal vt(4, 2);
  // Row 0: white on blue "A", then a double frame corner and line; row 1
  // default colours (light grey on black), a full block.
  vt.feed("\x1b[?25l\x1b[97;44mA\xe2\x95\x94\xe2\x95\x90\x1b[0m\r\n\xe2\x96\x88");
  const RgbImage img = RenderScreen(vt, font);
  const int w = font.cellWidth(), h = font.cellHeight();
  ASSERT_EQ(img.width, 4 * w);
  ASSERT_EQ(img.height, 2 * h);
  EXPECT_EQ(img.at(0, 0), VgaColour(1));  // the corner of "A" is background
  bool letter = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) letter = letter || img.at(x, y) == VgaColour(15);
  EXPECT_TRUE(letter);
  // The double line runs to both edges of its cell, so it joins the corner.
  bool leftEdge = false, rightEdge = false;
  for (int y = 0; y < h; ++y) {
    leftEdge = leftEdge || img.at(2 * w, y) == VgaColour(15);
    rightEdge = rightEdge || img.at(3 * w - 1, y) == VgaColour(15);
  }
  EXPECT_TRUE(leftEdge && rightEdge);
  EXPECT_EQ(img.at(0, h), VgaColour(7));  // full block, light grey
  EXPECT_EQ(img.at(w - 1, 2 * h - 1), VgaColour(7));
  EXPECT_EQ(img.at(w, h), VgaColour(0));  // blank cell, black
}

TEST_F(ScreenImageTest, PngFileReadsBackWithItsSizeAndPixels) {
  VirtualTerminal vt(3, 1);
  vt.feed("\x1b[31;42mx");
  const RgbImage img = RenderScreen(vt, font);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("shot-" + std::to_string(::getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(WritePng(path, img, &error)) << error;
  png_image back{};
  back.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&back, path.c_str()));
  back.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(back));
  ASSERT_TRUE(png_image_finish_read(&back, nullptr, rgb.data(), 0, nullptr));
  std::remove(path.c_str());
  EXPECT_EQ(static_cast<int>(back.width), img.width);
  EXPECT_EQ(static_cast<int>(back.height), img.height);
  EXPECT_EQ(rgb, img.rgb);
  // A path that cannot be made fails with a reason and leaves nothing.
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", img, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace calvora::e2e
