/*
 * Saves and restores the palette and the open windows. WriteDesktop() and ReadDesktop() handle the
 * same parts in the same order over any stream and leave faults in its status; SaveDesktop() and
 * RestoreDesktop() add the file and the error boxes.
 */
#include "shell/desktop_file.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dos_file.h"
#include "shell/commands.h"
#include "tui/message_box.h"
#include "tui/objstream.h"
#include "tui/stream_file.h"

namespace calvora::shell {

namespace {

// The list is a copy, so ReadDesktop() can close windows while walking it.
std::vector<tui::View*> DesktopWindows(const tui::Desktop& desktop) {
  std::vector<tui::View*> out;
  for (tui::View* v : desktop.subviews()) {
    if (v != desktop.background) out.push_back(v);
  }
  return out;
}

void WritePaletteBlock(tui::Application& app, tui::Stream& out) {
  const tui::Palette& palette = app.appPalette();
  // One byte of the block holds the count, leaving at most 255 entries.
  const size_t n = std::min<size_t>(palette.size(), kDesktopPaletteBlock - 1);
  std::vector<uint8_t> block(kDesktopPaletteBlock, 0);
  block[0] = static_cast<uint8_t>(n);
  std::copy_n(palette.begin(), n, block.begin() + 1);
  out.write(block.data(), block.size());
}

void ReadPaletteBlock(tui::Application& app, tui::Stream& in) {
  std::vector<uint8_t> block(kDesktopPaletteBlock);
  in.read(block.data(), block.size());
  if (!in.ok()) return;
  tui::Palette& palette = app.appPalette();
  // The count comes from the file, so a larger one than the palette holds must not write past its
  // end.
  const size_t n = std::min<size_t>({block[0], palette.size(), tui::kAppPaletteSize});
  std::copy_n(block.begin() + 1, n, palette.begin());
  app.redrawScreen();
}

}  // namespace

void WriteDesktop(tui::Application& app, tui::Stream& out) {
  WritePaletteBlock(app, out);
  tui::ObjStream s(out);
  if (app.desktop) {
    for (tui::View* v : DesktopWindows(*app.desktop)) {
      s.writeObject<tui::View>(v);
      if (!s.ok()) return;
    }
  }
  s.writeObject<tui::View>(nullptr);
}

bool ReadDesktop(tui::Application& app, tui::Stream& in) {
  tui::Desktop* desktop = app.desktop;
  if (!desktop) return false;
  // Asked of the whole desktop before any window is closed, so one refusal keeps them all.
  if (!desktop->valid(tui::cmClose)) return false;
  for (tui::View* v : DesktopWindows(*desktop)) {
    tui::message(v, tui::evCommand, tui::cmClose, nullptr);
  }
  ReadPaletteBlock(app, in);
  tui::ObjStream s(in);
  while (s.ok()) {
    std::unique_ptr<tui::View> v = s.readObject<tui::View>();
    // Null is either the end mark or a damaged object; the stream's status tells which.
    if (!v) break;
    // Each window goes in just above the background, behind those already read, which restores the
    // front-to-back order.
    if (app.validView(v.get())) desktop->insertBefore(std::move(v), desktop->background);
  }
  // The front-most window read is the one the user worked in.
  tui::View* front = desktop->firstView();
  if (front && front != desktop->background && (front->options & tui::ofSelectable)) {
    front->select();
  }
  tui::message(desktop, tui::evBroadcast, cmReloadRecords, nullptr);
  return true;
}

// A file that cannot even be created is reported too (with no file to
// delete): the user must not believe the desktop was saved.
void SaveDesktop(tui::Application& app, const std::string& path) {
  tui::FileStream out(path, tui::FileStreamMode::Create, kDesktopBufferSize);
  // Noted at once: a file that could not be created must not be deleted below.
  const bool created = out.isOpen();
  if (out.ok()) {
    WriteDesktop(app, out);
    out.close();
  }
  // Tested after close(), since buffered bytes may reach the disk, and fail, only there.
  if (out.ok()) return;
  const std::string text =
      "Error " + std::to_string(out.status()) + " (" + std::to_string(out.errorInfo()) + ") saving desktop.";
  out.close();
  if (created) FileDelete(path);
  tui::messageBox(text, tui::mfError | tui::mfOKButton);
}

void RestoreDesktop(tui::Application& app, const std::string& path) {
  tui::FileStream in(path, tui::FileStreamMode::Read, kDesktopBufferSize);
  if (!in.ok()) {
    tui::messageBox("Could not open desktop file", tui::mfError | tui::mfOKButton);
    return;
  }
  // False means a window refused to close, which is no read error and gets no box.
  if (ReadDesktop(app, in) && !in.ok()) {
    tui::messageBox("Error reading desktop file", tui::mfError | tui::mfOKButton);
  }
  in.close();
}

}  // namespace calvora::shell
