// The title of a raster window as the window manager sees it, for the display tests.
// Include after GoogleTest's headers (Xlib's macros None, Bool, ... clash with them).
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "raster_display/raster_window.hpp"

namespace eyewall::first_pass::leg {

inline std::string title_of(raster_display::RasterWindow& w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(w.display(), w.window_id(), &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace eyewall::first_pass::leg
