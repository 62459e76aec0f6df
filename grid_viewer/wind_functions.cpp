/*
 * Converts between direction and speed, u and v, and radial and tangential parts about the storm
 * centre, and recovers u and v from two beams' radial velocities. wdws_to_vtvr chains wdir2uv,
 * position_angle and split_wind, so a painter can call the last two itself and reuse one angle for
 * many winds.
 */
#include "grid_viewer/wind_functions.hpp"

#include <cmath>

namespace eyewall::grid_viewer {

int wdir2uv(float wd, float ws, float& u, float& v, float bad) {
    // The negated test also rejects NaN, since every comparison with NaN is false.
    if (!(wd >= 0.0f && wd <= 360.0f)) {
        u = bad;
        v = bad;
        return -1;
    }
    // The angle -(wd + 90) degrees gives u = -ws sin wd and v = -ws cos wd; a wind from 90 degrees
    // at 10 m/s gives u = -10, v = 0.
    const auto ang = static_cast<float>(-kDegreesToRadians * (static_cast<double>(wd) + 90.0));
    u = static_cast<float>(static_cast<double>(ws) * std::cos(static_cast<double>(ang)));
    v = static_cast<float>(static_cast<double>(ws) * std::sin(static_cast<double>(ang)));
    return 0;
}

int uv2wd(float u, float v, float& wd, float& ws, float bad) {
    if (!(u > bad)) {
        wd = bad;
        ws = bad;
        return -1;
    }
    const auto a = static_cast<float>(kRadiansToDegrees *
                                      std::atan2(static_cast<double>(v), static_cast<double>(u)));
    // This works out to (270 - a) mod 360: with u = -10 and v = 0, atan2 gives a = 180 and wd =
    // 90.
    wd = static_cast<float>(std::fmod(360.0 - (static_cast<double>(a) + 90.0), 360.0));
    // A remainder just below 360 can round to 360 in single precision: that is north, 0.
    if (wd >= 360.0f) wd = 0.0f;
    const float sum = u * u + v * v;
    ws = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    return 0;
}

PositionAngle position_angle(KmPoint point, KmPoint centre, const CentreCorrection& correction) {
    float xrel = point.x - centre.x;
    float yrel = point.y - centre.y;
    // The centre moves to centre - shift, so adding the shift gives the point's offset from the
    // shifted centre.
    if (correction.shift_flag != 0) {
        xrel = point.x - centre.x + correction.xc_shft;
        yrel = point.y - centre.y + correction.yc_shft;
    }
    PositionAngle angle;
    // Only an exact match counts; otherwise atan2(0, 0) would treat the point as lying along the x
    // axis.
    if (xrel == 0.0f && yrel == 0.0f) {
        angle.on_centre = true;
        return angle;
    }
    const double a = std::atan2(static_cast<double>(yrel), static_cast<double>(xrel));
    angle.cos_a = std::cos(a);
    angle.sin_a = std::sin(a);
    return angle;
}

void split_wind(float u, float v, const PositionAngle& angle, const CentreCorrection& correction,
                WindParts& out) {
    out.u = u;
    out.v = v;
    // The motion is removed before the split, so Vr and Vt are storm-relative as well.
    if (correction.motion_flag != 0) {
        out.u -= correction.u_storm;
        out.v -= correction.v_storm;
    }
    if (angle.on_centre) {
        out.vr = 0.0f;
        out.vt = 0.0f;
        return;
    }
    const double du = out.u;
    const double dv = out.v;
    // Vr is the projection onto the outward unit vector, Vt onto its counter-clockwise normal; a
    // point along the +x axis (cos 1, sin 0) has Vr = u and Vt = v.
    out.vr = static_cast<float>(du * angle.cos_a + dv * angle.sin_a);
    out.vt = static_cast<float>(dv * angle.cos_a - du * angle.sin_a);
}

int wdws_to_vtvr(float wdir, float wspd, KmPoint point, KmPoint centre,
                 const CentreCorrection& correction, WindParts& out, float bad_val) {
    float u = 0.0f, v = 0.0f;
    if (wdir2uv(wdir, wspd, u, v, bad_val) != 0) {
        out = WindParts{bad_val, bad_val, bad_val, bad_val};
        return -1;
    }
    split_wind(u, v, position_angle(point, centre, correction), correction, out);
    return 0;
}

int uv2VtVr(float u, float v, float phi, float& Vt, float& Vr) {
    const double c = std::cos(static_cast<double>(phi));
    const double s = std::sin(static_cast<double>(phi));
    Vr = static_cast<float>(u * c + v * s);
    Vt = static_cast<float>(v * c - u * s);
    return 0;
}

int VtVr2uv(float Vt, float Vr, float phi, float& u, float& v) {
    const double c = std::cos(static_cast<double>(phi));
    const double s = std::sin(static_cast<double>(phi));
    u = static_cast<float>(Vr * c - Vt * s);
    v = static_cast<float>(Vr * s + Vt * c);
    return 0;
}

int my_erwind(const BeamPair& beams, float /*w*/, float bad_val, float& u, float& v) {
    const auto radians = [](float degrees) {
        return static_cast<double>(static_cast<float>(kDegreesToRadians * degrees));
    };
    const double t1 = radians(beams.theta1);
    const double t2 = radians(beams.theta2);
    const double p1 = radians(beams.phi1);
    const double p2 = radians(beams.phi2);
    if (!(beams.vr1 > bad_val)) {
        u = bad_val;
        v = bad_val;
        return -1;
    }
    // The determinant equals cos p1 cos p2 sin(t2 - t1): zero for beams on the same or opposite
    // azimuths, or at 90 degrees elevation.
    const auto d = static_cast<float>(std::cos(t1) * std::cos(p1) * std::sin(t2) * std::cos(p2) -
                                      std::cos(t2) * std::cos(p2) * std::sin(t1) * std::cos(p1));
    if (d == 0.0f || !std::isfinite(d)) {
        u = bad_val;
        v = bad_val;
        return -1;
    }
    const double vr1 = beams.vr1;
    const double vr2 = beams.vr2;
    // Cramer's rule on the two equations, whose coefficients are cos t cos p for u and sin t cos p
    // for v.
    u = static_cast<float>((vr1 * std::sin(t2) * std::cos(p2) - vr2 * std::sin(t1) * std::cos(p1)) /
                           d);
    v = static_cast<float>((vr2 * std::cos(t1) * std::cos(p1) - vr1 * std::cos(t2) * std::cos(p2)) /
                           d);
    return 0;
}

}  // namespace eyewall::grid_viewer
