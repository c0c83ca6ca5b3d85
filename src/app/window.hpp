#pragma once
// The desktop application on GTK 3 + WebKitGTK: one window showing the embedded page, the bridge
// between the page and the dispatcher, and the stand-ins for the opener, the native save dialog
// and the updater.

namespace melvox::app {

// Builds and runs the desktop application; ends the process when the window has closed (status
// 0), or with status 101 when start-up fails.
[[noreturn]] void run(int argc, char** argv);

}  // namespace melvox::app
