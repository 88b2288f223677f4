/*
 * Packs the planner's settings and desktop into one run of bytes and unpacks them into a new
 * application. Both functions use the same fixed offsets, so a field moved in one must move in the
 * other. The desktop fills everything after the header, which is why it comes last and needs no
 * length.
 */
#include "resident/planner_image.h"

#include <cstring>

#include "config/config_block.h"
#include "platform/bytes.h"
#include "shell/desktop_file.h"
#include "shell/working_date.h"
#include "tui/std_mouse_dialog.h"
#include "tui/stream.h"

namespace calvora::resident {

namespace {
constexpr char kMagic[4] = {'C', 'V', 'S', 'W'};
}  // namespace

std::vector<uint8_t> SavePlannerImage(tui::Application& app) {
  std::vector<uint8_t> head(kImageHeaderSize, 0);
  std::memcpy(head.data(), kMagic, 4);
  put_i32le(&head[4], shell::WorkingDate());
  put_u16le(&head[8], static_cast<uint16_t>(tui::mouseOptions().doubleClickMs));
  head[10] = tui::mouseOptions().reverseButtons ? 1 : 0;
  head[11] = Config().PrinterCodesOn() ? 1 : 0;
  put_u16le(&head[12], app.screenMode());
  tui::MemoryStream out;
  shell::WriteDesktop(app, out);
  std::vector<uint8_t> desk = out.takeBytes();
  head.insert(head.end(), desk.begin(), desk.end());
  return head;
}

bool RestorePlannerImage(tui::Application& app, const std::vector<uint8_t>& image) {
  // The size is tested first: a shorter image would put the magic and the fixed offsets below past
  // its end.
  if (image.size() < kImageHeaderSize || std::memcmp(image.data(), kMagic, 4) != 0) return false;
  shell::SetWorkingDate(get_i32le(&image[4]));
  const int click = get_u16le(&image[8]);
  // A time out of range leaves the current one standing, and the rest is still read.
  if (click >= tui::MouseOptions::kMinMs && click <= tui::MouseOptions::kMaxMs) {
    tui::mouseOptions().doubleClickMs = click;
  }
  tui::mouseOptions().reverseButtons = image[10] != 0;
  Config().SetPrinterCodesOn(image[11] != 0);
  app.setScreenMode(get_u16le(&image[12]));
  tui::MemoryStream in(std::vector<uint8_t>(image.begin() + kImageHeaderSize, image.end()));
  return shell::ReadDesktop(app, in) && in.status() == 0;
}

}  // namespace calvora::resident
