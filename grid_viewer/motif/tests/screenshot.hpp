// Saves a drawable's image as a PNG for people to look at, in the build folder's
// "screenshots" (its colours looked up in the screen's default colour map).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <string>

namespace eyewall::grid_viewer::screenshots {

std::filesystem::path save_screenshot(Display* d, XImage* image, const std::string& name);

}  // namespace eyewall::grid_viewer::screenshots
