#pragma once
// Temporary files that must not outlive an interrupted command. Files a command writes beside
// its output (an export's video and mux files, a still's sibling) are registered while they
// exist; once interrupt cleanup is on, SIGINT and SIGTERM remove every registered file, print
// the command's error line and end the process, so Ctrl-C never leaves a 65 MB sibling behind
// and never touches an earlier output.
#include <filesystem>
#include <string>

namespace melvox::util {

void register_temp_file(const std::filesystem::path& path);
void unregister_temp_file(const std::filesystem::path& path);

// Catches SIGINT and SIGTERM, on whatever thread they land, and handles them on a thread of its
// own: every registered file is removed, `error_line` (with its newline) is written to standard
// error and the process exits with 1. Calling it again only changes the line.
void remove_temp_files_on_interrupt(const std::string& error_line);

}  // namespace melvox::util
