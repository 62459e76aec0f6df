// The viewer's wind conversions.  Directions are compass bearings the wind blows from, in
// degrees; speeds and components in m/s, u toward east (x), v toward north (y).  Positions
// are km from the grid's lower-left corner.  The angle phi and position angles are radians
// counter-clockwise from the x axis; the radial wind Vr is positive away from the centre,
// the tangential wind Vt positive counter-clockwise.
//
// Arguments and results are single precision, intermediate products double.  The routines
// return 0 for success and -1 for a missing input, and then write the missing value into
// their outputs.
#pragma once

#include <cstdint>

namespace eyewall::grid_viewer {

// Degrees to radians and back, as the viewer's routines use them.
inline constexpr double kDegreesToRadians = 0.0174533;
inline constexpr double kRadiansToDegrees = 57.2957795;

// u = -ws sin(wd), v = -ws cos(wd).  A direction below 0 or above 360 (or not a number)
// gives -1 and bad in u and v; 0 and 360 themselves are accepted.
int wdir2uv(float wd, float ws, float& u, float& v, float bad);

// Direction from 0 up to (not including) 360 and speed of (u, v).  A u that is not greater
// than bad gives -1 and bad in both (v is not tested).  A calm gives 270 degrees, 0 m/s.
int uv2wd(float u, float v, float& wd, float& ws, float bad);

// The centre shift and storm motion that the wind decomposition applies.
struct CentreCorrection {
    std::int32_t shift_flag = 0;  // non-zero: the centre lies at (xc - xc_shft, yc - yc_shft)
    float xc_shft = 0.0f, yc_shft = 0.0f;
    std::int32_t motion_flag = 0;  // non-zero: the storm motion is subtracted from u and v
    float u_storm = 0.0f, v_storm = 0.0f;
};

struct KmPoint {
    float x = 0.0f, y = 0.0f;
};

// The wind at a point split about the centre; u and v are storm-relative when the motion
// flag is set.
struct WindParts {
    float u = 0.0f, v = 0.0f, vr = 0.0f, vt = 0.0f;
};

// Converts (wdir, wspd) to u, v, applies the correction and splits the wind into Vr and Vt
// about the (shifted) centre.  An invalid direction gives -1 and bad_val in all four
// results.  A point on the centre gives Vr = Vt = 0.
int wdws_to_vtvr(float wdir, float wspd, KmPoint point, KmPoint centre,
                 const CentreCorrection& correction, WindParts& out, float bad_val);

// The two halves of wdws_to_vtvr, for painters that split many winds at one position (the
// position's angle is then worked out once): the angle of a point about the (shifted)
// centre, and the split of a valid u, v at that angle, the storm motion removed first.
// wdws_to_vtvr is exactly wdir2uv, then these two.
struct PositionAngle {
    bool on_centre = false;  // the point lies exactly on the centre: Vr = Vt = 0
    double cos_a = 1.0, sin_a = 0.0;
};
PositionAngle position_angle(KmPoint point, KmPoint centre, const CentreCorrection& correction);
void split_wind(float u, float v, const PositionAngle& angle, const CentreCorrection& correction,
                WindParts& out);

// Vr = u cos phi + v sin phi, Vt = v cos phi - u sin phi; and the inverse.  Both return 0.
int uv2VtVr(float u, float v, float phi, float& Vt, float& Vr);
int VtVr2uv(float Vt, float Vr, float phi, float& u, float& v);

// Two beams: azimuths theta (degrees counter-clockwise from east) and elevations phi.
struct BeamPair {
    float vr1 = 0.0f, vr2 = 0.0f;
    float theta1 = 0.0f, theta2 = 0.0f;
    float phi1 = 0.0f, phi2 = 0.0f;
};

// Solves vr1 = (u cos t1 + v sin t1) cos p1, vr2 = (u cos t2 + v sin t2) cos p2 for u and
// v (w is accepted and not used).  A vr1 not greater than bad_val, or beams whose
// determinant is 0 (parallel beams, or a vertical one), give -1 and bad_val in u and v.
int my_erwind(const BeamPair& beams, float w, float bad_val, float& u, float& v);

}  // namespace eyewall::grid_viewer
