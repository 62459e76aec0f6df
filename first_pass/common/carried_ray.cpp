/*
 * Copies a ray's time, position and angles between the reader's ray with its params and header,
 * the carried-ray record and the per-ray sweep arrays. carry_ray fills a CarriedRay from the ray
 * that ends a sweep. restore_carried_ray writes it back as entry 0 of the next sweep. ray_position
 * builds the gate-location input from either source through one helper.
 */
#include "first_pass/common/carried_ray.hpp"

namespace eyewall::first_pass {

CarriedRay carry_ray(const ReadtapeRay& r, const params& par, const radar_input::rayheader& h) {
    CarriedRay c;
    c.time = r.time;
    c.latitude = r.latitude;
    c.longitude = r.longitude;
    c.altitude = r.altitude;
    c.azimuth = r.azimuth;
    c.elevation = r.elevation;
    // The rotation and tilt come corrected from params, while the raw angles and the vertical wind
    // come from the ray header.
    c.rotation = par.ROTATION;
    c.tilt = par.TILT;
    c.raw_tilt = h.angle1;
    c.raw_rotation = h.angle2;
    c.VREF = par.VREF;
    c.vws = h.vws;
    c.track = par.TRACK;
    c.heading = h.heading;
    return c;
}

namespace {

RayPosition position_of(float time, float lat, float lon, float alt, float el, float az) {
    RayPosition p;
    p.time = time;
    p.aircraft_lat = lat;
    p.aircraft_lon = lon;
    p.altitude = alt;
    p.elevation = el;
    p.direction = az;
    return p;
}

}  // namespace

RayPosition ray_position(const ReadtapeRay& r) {
    return position_of(r.time, r.latitude, r.longitude, r.altitude, r.elevation, r.azimuth);
}

RayPosition ray_position(const CarriedRay& c) {
    return position_of(c.time, c.latitude, c.longitude, c.altitude, c.elevation, c.azimuth);
}

// Only position, time, the corrected angle pair and the raw tilt reach the per-ray arrays;
// raw_rotation, VREF, vws, track and heading stay in the record.
void restore_carried_ray(const CarriedRay& c, SweepRays& rays) {
    rays.rayaz[0] = c.azimuth;
    rays.rayel[0] = c.elevation;
    rays.raylat[0] = c.latitude;
    rays.raylon[0] = c.longitude;
    rays.rayalt[0] = c.altitude;
    rays.raytime[0] = c.time;
    rays.azel[0] = KeyPair{c.rotation, c.tilt};
    rays.raytilt[0] = c.raw_tilt;
}

}  // namespace eyewall::first_pass
