#pragma once
// The video thumbnail of a project: its own look with the title as the only lyric line. Shared
// by the command-line `thumbnail` command and the desktop's thumbnail commands.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/compose.hpp"
#include "component/timeline.hpp"
#include "model/project.hpp"
#include "util/result.hpp"

namespace melvox::exporter {

// The title without Unicode white space at either end (possibly empty).
std::string trimmed_title(std::string_view title);

// Frames the title has been on screen at the requested frame: round(max(fps, 1) × 1.15) in
// single precision.
uint32_t thumbnail_lead_in(uint32_t fps);

// The one lyric line of a thumbnail at `frame`: "thumb-title", the trimmed title or "Untitled",
// kind chorus, starting a lead-in before the frame (not before 0) and lasting the lead-in plus
// eight seconds.
component::TimelineLine thumbnail_title_line(std::string_view title, uint32_t fps, uint32_t frame);

// The project's composition with its timeline replaced by the title line.
engine::Composition thumbnail_project(const model::Project& project, uint32_t frame);

// Attaches a backdrop file to the composition at its size: an image as a still, a video as a
// clip fitted inside the canvas. Nothing at the path attaches nothing and is no error; the
// failure of a file that exists is the reader's own.
Result<void> attach_backdrop_file(engine::Composition& composition, const std::filesystem::path& file,
                                  model::BackdropKind kind);

}  // namespace melvox::exporter
