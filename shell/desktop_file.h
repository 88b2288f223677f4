// The desktop file CALVORA.DSK: the windows open on the desktop and the
// current application palette, kept from one run to the next.
//
// File layout (numbers little-endian):
//   offset   size      meaning
//   0        1         n, the number of palette entries that follow (71)
//   1        n         the current application palette, entries 1..n
//   1+n      255-n     filler (zero), not interpreted: a reader skips it
//   256      variable  the desktop's views, front-most first, each as an
//                      object (16-bit registration number, then its stored
//                      form); the desktop's background is not written
//   end      2         registration number 0, the end of the list
// A desktop with no windows is exactly 258 bytes.
//
// Both directions go through a buffered stream with a 1024-byte buffer.
// Restoring replaces the open windows only when every one of them agrees to
// close; the restored windows then re-read their tables (cmReloadRecords),
// so they show the tables as they are now, not as they were when saved.
#pragma once
#include <cstdint>
#include <string>

#include "tui/application.h"
#include "tui/stream.h"

namespace calvora::shell {

inline constexpr const char* kDesktopFileName = "CALVORA.DSK";
inline constexpr uint32_t kDesktopPaletteBlock = 256;
inline constexpr uint32_t kDesktopBufferSize = 1024;

// Saves the desktop of `app` to `path`. A failure shows "Error N (M) saving
// desktop." and deletes the file, so a half-written desktop is never
// restored.
void SaveDesktop(tui::Application& app, const std::string& path = kDesktopFileName);
// Restores the desktop from `path`: "Could not open desktop file" when it
// cannot be opened, "Error reading desktop file" when its bytes are damaged
// (the windows read before the damage stay).
void RestoreDesktop(tui::Application& app, const std::string& path = kDesktopFileName);

// The two halves over any stream, for tests and the fuzz target.
void WriteDesktop(tui::Application& app, tui::Stream& out);
// Closes the desktop's windows (unless one refuses: then false, nothing
// read) and reads the palette block and the windows. The stream's status
// tells whether the bytes were sound.
bool ReadDesktop(tui::Application& app, tui::Stream& in);

}  // namespace calvora::shell
