#include "logio/host/HostFunctions.h"
#include "logio/host/HostDefs.h"

#include <cmath>
#include <numbers>
#include <utility>

// Geodesic distance on the WGS-84 ellipsoid.
//
// Main path: Vincenty's inverse method (iteration on the longitude on the
// auxiliary sphere, series for the distance). It is fast and, where it
// converges, its only error is the truncation of its longitude series: about
// 1e-11 of the distance (0.1 mm over 10,000 km, well under a micrometre for
// the steps and site distances of a drive test). It converges slowly or not at
// all for nearly antipodal points; there (no convergence after 200 steps, or a
// longitude beyond pi) the fallback takes over.
//
// Fallback: the exact integral form of the geodesic on the auxiliary sphere,
// solved for the azimuth at the first point by bisection. With the first point
// the one farther from the equator, put in the southern hemisphere, the
// longitude reached at the second point's latitude grows monotonically with
// that azimuth over [0, pi], so bisection always finds the shortest path.
// The two integrals (longitude correction and distance) use a 32-point
// Gauss-Legendre rule; their integrands are smooth and periodic, so the rule
// is exact to rounding. It costs about 60 integrals, but only runs for nearly
// antipodal pairs; its error is below 0.1 micrometre.
//
// The tests hold both paths to 1 micrometre + 1e-11 of the distance against an
// independent implementation.
namespace {

constexpr double kNoDistance = kNoValueD;

constexpr double kA = 6378137.0;                          // semi-major axis
constexpr double kF = 1.0 / 298.257223563;                // flattening
constexpr double kB = kA * (1.0 - kF);                    // semi-minor axis
constexpr double kEp2 = (kA * kA - kB * kB) / (kB * kB);  // second eccentricity squared
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// Sine and cosine of the reduced latitude on the auxiliary sphere.
void ReducedLatitude(double latDeg, double& sinBeta, double& cosBeta) {
    const double phi = latDeg * kDeg;
    const double s = (1.0 - kF) * std::sin(phi);
    const double c = std::cos(phi);
    const double h = std::hypot(s, c);
    sinBeta = s / h;
    cosBeta = c / h;
}

// Vincenty's inverse. False when the iteration does not settle.
bool VincentyInverse(double lat1, double lat2, double lon12Deg, double& s) {
    double sinU1, cosU1, sinU2, cosU2;
    ReducedLatitude(lat1, sinU1, cosU1);
    ReducedLatitude(lat2, sinU2, cosU2);
    const double L = lon12Deg * kDeg;
    double lambda = L;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0;
    bool converged = false;
    for (int step = 0;; ++step) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        if (sinSigma == 0) {  // coincident points
            s = 0;
            return true;
        }
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1 - sinAlpha * sinAlpha;
        // On the equator cos2Alpha is 0 and the term vanishes.
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double C = kF / 16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha));
        const double next =
            L + (1 - C) * kF * sinAlpha *
                    (sigma + C * sinSigma *
                                 (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // The values above belong to lambda: once it has settled, one more pass
        // evaluates them at the settled value (an error of 1e-12 rad in lambda
        // would still be 6 micrometres on the ground).
        if (converged) break;
        if (step == 200 || !(std::fabs(next) <= kPi)) return false;
        converged = std::fabs(next - lambda) < 1e-12;
        lambda = next;
    }
    const double u2 = cos2Alpha * kEp2;
    const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
    const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
    const double deltaSigma =
        B * sinSigma *
        (cos2SigmaM + B / 4 *
                          (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                           B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                               (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    s = kB * A * (sigma - deltaSigma);
    return true;
}

// Gauss-Legendre nodes and weights on [-1, 1].
struct GaussRule {
    static constexpr int kN = 32;
    double x[kN];
    double w[kN];
    GaussRule() {
        for (int i = 0; i < (kN + 1) / 2; ++i) {
            double z = std::cos(kPi * (i + 0.75) / (kN + 0.5));
            double dp = 1;
            for (int iter = 0; iter < 100; ++iter) {
                double p1 = 1, p2 = 0;
                for (int j = 1; j <= kN; ++j) {
                    const double p3 = p2;
                    p2 = p1;
                    p1 = ((2.0 * j - 1) * z * p2 - (j - 1.0) * p3) / j;
                }
                dp = kN * (z * p1 - p2) / (z * z - 1);
                const double z1 = z;
                z = z1 - p1 / dp;
                if (std::fabs(z - z1) < 1e-16) break;
            }
            x[i] = -z;
            x[kN - 1 - i] = z;
            w[i] = w[kN - 1 - i] = 2 / ((1 - z * z) * dp * dp);
        }
    }
};

const GaussRule& Rule() {
    static const GaussRule rule;
    return rule;
}

// Integral of f over [from, from + length].
template <typename F>
double Integrate(F f, double from, double length) {
    const GaussRule& r = Rule();
    const double half = length / 2, mid = from + half;
    double sum = 0;
    for (int i = 0; i < GaussRule::kN; ++i) sum += r.w[i] * f(mid + half * r.x[i]);
    return sum * half;
}

// Distance along the geodesic with parameter k2 = ep2 cos^2(alpha0), from
// sigma1 over sigma12 on the auxiliary sphere.
double ArcLength(double k2, double sigma1, double sigma12) {
    return kB * Integrate(
                    [k2](double t) {
                        const double st = std::sin(t);
                        return std::sqrt(1 + k2 * st * st);
                    },
                    sigma1, sigma12);
}

// Longitude correction integral: lambda = omega - f sin(alpha0) * this.
double LongitudeIntegral(double k2, double sigma1, double sigma12) {
    return Integrate(
        [k2](double t) {
            const double st = std::sin(t);
            return (2 - kF) / (1 + (1 - kF) * std::sqrt(1 + k2 * st * st));
        },
        sigma1, sigma12);
}

// The geodesic leaving point 1 (reduced latitude beta1 < 0, |beta1| >= |beta2|)
// with azimuth alpha1, followed to where it first crosses beta2 heading north.
struct Crossing {
    double lambda12;  // longitude gained
    double k2, sigma1, sigma12;
};

Crossing Follow(double sb1, double cb1, double sb2, double cb2, double alpha1) {
    const double sa1 = std::sin(alpha1), ca1 = std::cos(alpha1);
    const double salp0 = sa1 * cb1;
    const double calp0 = std::hypot(ca1, sa1 * sb1);
    // cos(alpha2) >= 0: the northward crossing. cb2 >= cb1 since |beta2| <= |beta1|.
    const double calp2 =
        cb2 > 0 ? std::sqrt(ca1 * ca1 * cb1 * cb1 + (cb2 - cb1) * (cb2 + cb1)) / cb2 : 1.0;
    // sigma and omega share positive scale factors with these pairs, so atan2 of
    // cross and dot products gives their differences directly.
    const double ssig1 = sb1, csig1 = ca1 * cb1;
    const double ssig2 = sb2, csig2 = calp2 * cb2;
    const double somg1 = salp0 * sb1, comg1 = ca1 * cb1;
    const double somg2 = salp0 * sb2, comg2 = calp2 * cb2;
    Crossing c;
    c.sigma1 = std::atan2(ssig1, csig1);
    c.sigma12 =
        std::atan2(std::fmax(0.0, csig1 * ssig2 - ssig1 * csig2), csig1 * csig2 + ssig1 * ssig2);
    const double omega12 =
        std::atan2(std::fmax(0.0, comg1 * somg2 - somg1 * comg2), comg1 * comg2 + somg1 * somg2);
    c.k2 = kEp2 * calp0 * calp0;
    c.lambda12 = omega12 - kF * salp0 * LongitudeIntegral(c.k2, c.sigma1, c.sigma12);
    return c;
}

}  // namespace

// Exposed for the tests, which hold it to the reference on every kind of pair.
namespace host_detail {
double GeodesicDistanceBySearch(double lat1, double lat2, double lon12Deg) {
    double sb1, cb1, sb2, cb2;
    ReducedLatitude(lat1, sb1, cb1);
    ReducedLatitude(lat2, sb2, cb2);
    const double lambda12 = std::fabs(lon12Deg) * kDeg;
    // Distances do not change under swapping the points or mirroring at the
    // equator: make point 1 the one farther from the equator, in the south.
    if (std::fabs(sb1) < std::fabs(sb2)) {
        std::swap(sb1, sb2);
        std::swap(cb1, cb2);
    }
    if (sb1 > 0) {
        sb1 = -sb1;
        sb2 = -sb2;
    }
    if (sb1 == 0) {
        // Both on the equator: the equator itself is shortest up to (1 - f) pi;
        // beyond, the path leaves at alpha1 < pi/2 and meets the equator again
        // half an orbit later, gaining pi - f sin(alpha1) * I in longitude,
        // which falls as alpha1 grows.
        if (lambda12 <= (1 - kF) * kPi) return kA * lambda12;
        double lo = 0, hi = kPi / 2;
        for (int i = 0; i < 200 && hi - lo > 4e-16; ++i) {
            const double mid = (lo + hi) / 2;
            const double k2 = kEp2 * std::cos(mid) * std::cos(mid);
            const double gained = kPi - kF * std::sin(mid) * LongitudeIntegral(k2, 0, kPi);
            (gained > lambda12 ? lo : hi) = mid;
        }
        const double alpha1 = (lo + hi) / 2;
        return ArcLength(kEp2 * std::cos(alpha1) * std::cos(alpha1), 0, kPi);
    }
    double lo = 0, hi = kPi;
    for (int i = 0; i < 200 && hi - lo > 4e-16; ++i) {
        const double mid = (lo + hi) / 2;
        (Follow(sb1, cb1, sb2, cb2, mid).lambda12 < lambda12 ? lo : hi) = mid;
    }
    const Crossing c = Follow(sb1, cb1, sb2, cb2, (lo + hi) / 2);
    return ArcLength(c.k2, c.sigma1, c.sigma12);
}
}  // namespace host_detail

double CalDistance(double lon1, double lat1, double lon2, double lat2) {
    if (!std::isfinite(lon1) || !std::isfinite(lat1) || !std::isfinite(lon2) ||
        !std::isfinite(lat2) || std::fabs(lat1) > 90 || std::fabs(lat2) > 90)
        return kNoDistance;
    // Reduce each longitude first so that far-out values cannot overflow.
    const double lon12 =
        std::remainder(std::remainder(lon2, 360.0) - std::remainder(lon1, 360.0), 360.0);
    double s;
    if (VincentyInverse(lat1, lat2, lon12, s)) return s;
    return host_detail::GeodesicDistanceBySearch(lat1, lat2, lon12);
}

CString ComposeFreqCPI(int frequency, int cellParameter) {
    return CString::Formatted("%d_%d", frequency, cellParameter);
}

bool IsNumber(const CString& text) {
    const std::string& s = text.str();
    size_t i = 0, end = s.size();
    while (i < end && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (end > i && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    if (i < end && (s[i] == '+' || s[i] == '-')) ++i;
    bool digit = false, point = false;
    for (; i < end; ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            digit = true;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool IsEqualDouble(double a, double b) {
    if (a == b) return true;
    const double d = std::fabs(a - b);
    if (!std::isfinite(d)) return false;  // a NaN, or an infinity against anything else
    return d <= 1e-6 || d <= 1e-15 * std::fmax(std::fabs(a), std::fabs(b));
}
