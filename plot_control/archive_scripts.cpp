/*
 * Builds the archive scripts' lines as strings only, writing nothing itself. archive_tag is the
 * one place the F_BBBB_EEEE tag is formed. tarchanger_lines uses that tag in every filed name
 * except the radarfb copy, which carries the flight id alone.
 */
#include "plot_control/archive_scripts.hpp"

#include "foundation/fortran_edit.hpp"

namespace eyewall::plot_control {

std::string archive_tag(const std::string& flight_id, const HhmmWindow& window) {
    return flight_id + "_" + fortran::edit_I(window.begin, 4, 4) + "_" +
           fortran::edit_I(window.end, 4, 4);
}

std::vector<std::string> tarchanger_lines(const std::string& flight_id, const HhmmWindow& window) {
    const std::string tag = archive_tag(flight_id, window);
    return {
        "cp analysis.tar radardata/" + tag + "_analysis.tar",
        "mv analysis.tar ftpdir/" + tag + "_analysis.tar",
        "cp analysis_archive.tar radardata/" + tag + "_analysis_archive.tar",
        "cp passeditfile.txt.gz radardata/" + tag + "_archive_radials.txt.gz",
        "mv passeditfile.txt.gz SO/Raw/" + tag + "_radials.txt.gz",
        "cp realtimefile.txt.gz qobdata/" + tag + "_radials.txt.gz",
        "mv realtimefile.txt.gz radardata/" + tag + "_radials.txt.gz",
        "cp radarfb.dat radarfb/" + flight_id + "_radarfb.dat",
    };
}

std::string makearchive_line(const std::string& flight_id) {
    const std::string& f = flight_id;
    return "tar cvfz thumb" + f + ".tar.gz 20" + f + "/*TA* 20" + f + "/nr* radardata/*" + f +
           "* SO/SO/save/*" + f + "* wfiles/*" + f + "*";
}

}  // namespace eyewall::plot_control
