// The gradient pictures as they were computed pixel by pixel, with the
// library's trigonometry at every pixel: the reference that the stepped
// rendering must match within one step per colour channel.
#include "GradientReference.h"

#include "foundation/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The limits are tested before the cast because converting an out-of-range double to int is
// undefined. NaN is the one value unequal to itself and becomes 0.
int Trunc(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

int64_t Trunc64(double v)
{
    if (!(v == v))
        return 0;
    // The bound 9.0e18 lies just inside the 64-bit range, whose true maximum has no exact double.
    // Infinities are clamped as well.
    return int64_t(std::clamp(v, -9.0e18, 9.0e18));
}

double Rad(double deg)
{
    return deg * kPi / 180.0;
}

bool Finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Gives every percent from 0 to 100 the index of the last stop at or before it, and -1 ahead of
// the first stop. Stops at 0, 35 and 100 give 0 for 0 to 34, 1 for 35 to 99 and 2 for 100. The
// lower clamp bound d keeps a position smaller than its predecessor from moving backwards. The
// table is written into the caller's fdc.
void BuildStopTable(CFDC &fdc)
{
    const int stops = std::clamp(fdc.m_nGradStops, 1, 8);
    int d = 0;
    for (int i = 0; i < stops; ++i) {
        const int e = std::clamp(fdc.m_nGradPos[i], d, 100);
        for (; d < e; ++d)
            fdc.m_nStopIndex[d] = i - 1;
    }
    for (; d <= 100; ++d)
        fdc.m_nStopIndex[d] = stops - 1;
}

} // namespace

// Draws an N x N picture that stands for the bounds bl, bt, br, bb; l, t, r, b is the unturned box
// and cx, cy the centre of its turn. Each branch turns a pixel into a measure v out of a total and
// lets GetGradientColorAt choose the colour. Bounds of zero width or height, or that are not
// finite, give a null image, as toPixels divides by both sizes.
QImage ReferenceRenderGradient(CFDC &fdc, double bl, double bt, double br, double bb, double l, double t, double r,
                               double b, double angle, double cx, double cy)
{
    const double Wb = br - bl, Hb = bb - bt;
    if (Wb == 0 || Hb == 0 || !Finite(Wb, Hb, bl, bt))
        return {};
    const int N = std::clamp(fdc.m_nGradSize, 16, 512);
    QImage img(N, N, QImage::Format_RGB32);
    if (img.isNull())
        return {};
    BuildStopTable(fdc);

    double A = std::isfinite(angle) ? angle : 0;
    // Each flip reverses the sense of the turn, to match the mirroring of the finished picture at
    // the end. Two flips cancel: 360 - (360 - A) is A. One flip of an angle of 0 leaves 360, so
    // such a picture still counts as turned.
    if (fdc.m_wGradFlags & 0x100)
        A = 360 - A;
    if (fdc.m_wGradFlags & 0x200)
        A = 360 - A;
    const double gradAngle = std::isfinite(fdc.m_dGradAngle) ? fdc.m_dGradAngle : 0;
    const double f = (A + gradAngle) * kPi / 180;
    const double Ar = Rad(A), cosA = std::cos(Ar), sinA = std::sin(Ar);
    const double offX = std::isfinite(fdc.m_ptGradOffset.x) ? fdc.m_ptGradOffset.x : 0;
    const double offY = std::isfinite(fdc.m_ptGradOffset.y) ? fdc.m_ptGradOffset.y : 0;
    // Offsets are percentages: 0, 50 and 100 become -1, 0 and 1.
    double g = offX / 50 - 1, h = offY / 50 - 1;
    const int type = fdc.m_nGradType;
    if (type >= 4) {
        const double c = std::cos(-Ar), s = std::sin(-Ar);
        // The offset is negated because the sampled plane must move against the pattern. With p1
        // at 50, offX at 100 and no turn, g is -1 and the origin of the pattern falls on the right
        // edge.
        const double ng = c * (-g) - s * (-h), nh = s * (-g) + c * (-h);
        g = ng;
        h = nh;
    }
    // Keeps the scale s = p1 / 50 from becoming exactly zero.
    const double p1 = fdc.m_wGradParam1 == 0 ? 1e-30 : fdc.m_wGradParam1;
    const double p2 = fdc.m_wGradParam2;
    const bool turned = A != 0;
    // A point of the unturned box, turned about the centre and mapped to pixels.
    auto toPixels = [&](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        // With y downward, a positive A turns counter-clockwise: at 90 degrees a point one unit
        // right of the centre lands one unit above it.
        const double xt = cx + dx * cosA + dy * sinA, yt = cy + dy * cosA - dx * sinA;
        return CPointD{N * (xt - bl) / Wb, N * (yt - bt) / Hb};
    };
    QRgb *row = nullptr;
    int rowY = -1;
    auto put = [&](int x, int y, COLORREF c) {
        // Keeps the row pointer between calls, so scanLine is asked only when y changes; pixels
        // may still come in any order.
        if (y != rowY) {
            row = reinterpret_cast<QRgb *>(img.scanLine(y));
            rowY = y;
        }
        // COLORREF holds red in its lowest byte and QRgb holds blue there, so the channels are
        // repacked one by one.
        row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    const bool saw = fdc.m_wGradFlags & 1;
    auto W = [&](double z) { return saw ? SawtoothWave(z) : TriangleWave(z); };

    if (type >= 1 && type <= 3) {
        CPointD C = turned ? toPixels(l + (r - l) * offX / 100, t + (b - t) * offY / 100)
                           : CPointD{N * offX / 100, N * offY / 100};
        const double gaNorm = NormalizeDegrees(gradAngle);
        const double beta = Rad(-A - gaNorm);
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                const double dx = x - C.x, dy = y - C.y;
                double total, v;
                if (type == 1) {
                    total = N / 2;
                    // Circular rings. In a centred picture of 512 the corners are about 362 from
                    // the centre, so v can exceed the total of 256.
                    v = std::sqrt(dx * dx + dy * dy);
                } else if (type == 2) {
                    total = N / 2;
                    // Square rings: the larger of the two distances along axes turned by beta.
                    // Without a turn the sines and cosines drop out.
                    if (beta == 0)
                        v = std::max(std::fabs(dx), std::fabs(dy));
                    else
                        v = std::max(std::fabs(dy * std::sin(beta) + dx * std::cos(beta)),
                                     std::fabs(dy * std::cos(beta) - dx * std::sin(beta)));
                } else {
                    total = 180;
                    double w = GetVectorAngle(dx, dy) * 180 / kPi - A - gaNorm;
                    w = NormalizeDegrees(w);
                    // Folds the circle at 180 degrees, so 270 counts as 90 and the colours run out
                    // and back without a seam.
                    v = w > 180 ? 360 - w : w;
                }
                put(x, y, fdc.GetGradientColorAt(total, v));
            }
        }
    } else if (type == 4) {
        // For N = 512 and p2 = 30 this is 256 * 70 / 100 + 1 = 180.2, so k is 180.
        int k = Trunc(N / 2 * (100 - p2) / 100 + 1);
        if (k == 0)
            k = 1; // a zero range would divide by zero
        // With p1 = 50 and k = 180, q is about 91, so the 15-bit random number maps to 0 to 360,
        // twice the total.
        const double q = (32767 - p1 * 32767 / 100 + 1) / k;
        // Seeded from the size alone, so the noise repeats exactly. One number is drawn per pixel,
        // row by row; another loop order would give another picture.
        uint32_t seed = uint32_t(N * N);
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                seed = seed * 214013u + 2531011u;
                const int rnd = int((seed >> 16) & 0x7FFF);
                put(x, y, fdc.GetGradientColorAt(k, Trunc(q == 0 ? 0 : rnd / q + 0.5)));
            }
        }
    } else if (type >= 5 && type <= 13) {
        const double s = p1 / 50;
        // These types turn the plane itself by f. The others use only theta and rho, where the
        // same turn is an addition to theta.
        const bool turnPlane = type == 5 || type == 6 || type == 7 || type == 8 || type == 12;
        const double cf = std::cos(f), sf = std::sin(f);
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                double X, Y;
                // Here g and h are scaled along with the plane, so the centre stays put when s
                // changes; in the other branch it shifts with s.
                if (type == 11) {
                    X = s * (g - 1) + 2 * s * x / N;
                    Y = s * (h - 1) + 2 * s * y / N;
                } else {
                    X = g - s + 2 * s * x / N;
                    Y = h - s + 2 * s * y / N;
                }
                double u = X, v = Y;
                if (turnPlane) {
                    u = X * cf - Y * sf;
                    v = X * sf + Y * cf;
                }
                const double theta = std::atan2(v, u) + f + 2 * kPi;
                const double rho = std::sqrt(u * u + v * v);
                double val = 0;
                switch (type) {
                case 5: {
                    const double z = 4 * u * v;
                    val = saw ? 5000 + 5000 * SawtoothWave(kPi / 2 + 3 * kPi * std::fabs(z) + kPi)
                              : 5000 - 5000 * TriangleWave(kPi / 2 + 1.5 * kPi * z);
                    break;
                }
                case 6:
                    // Each cosine lies between -1 and 1, so val covers 0 to 10000, the total
                    // passed below; at the origin it is 0.
                    val = 5000 + 2500 * (-std::cos(5 * kPi * u) - std::cos(kPi * (p2 / 10) * v));
                    break;
                case 7:
                    val = 5000 - 5000 * W(kPi / 2 + 5 * kPi * u);
                    break;
                case 8:
                    val = 5000 + 2500 * (W(kPi / 2 + 5 * kPi * u) + W(kPi * (p2 / 10) * v + kPi / 2));
                    break;
                case 9: {
                    const double c = Trunc(p2 / 10 + 1);
                    const double z = 4 * kPi * rho;
                    // Numbers the rings, each c / 4 wide in rho; odd rings wind the other way by
                    // adding theta instead of subtracting it. c is at least 1, so the division is
                    // sound.
                    const int64_t n = Trunc64(z / (c * kPi));
                    if (n % 2 == 0)
                        val = saw ? 5000 - 5000 * SawtoothWave(z - theta + kPi / 2)
                                  : 5000 + 5000 * TriangleWave(z - theta + kPi / 2);
                    else
                        val = 5000 + 5000 * W(z + theta + kPi / 2);
                    break;
                }
                case 10: {
                    const double z = kPi * rho;
                    val = 5000 + 2500 * (W(2 * z + theta) + W(4 * z - theta));
                    break;
                }
                case 11: {
                    // A whole c turns the jump of atan2 at the negative axis into a whole number
                    // of turns.
                    const double c = Trunc(p2 / 5);
                    val = saw ? 5000 + 5000 * SawtoothWave(c * theta + 4 * kPi * rho + 3 * kPi / 2)
                              : 5000 - 5000 * TriangleWave(c * theta + 4 * kPi * rho + kPi / 2);
                    break;
                }
                case 12: {
                    const double c = Trunc(p2 / 10);
                    const double tt = kPi * c * u, z = 2 * kPi * v;
                    bool odd = true;
                    if (c != 0) {
                        const int64_t n = Trunc64(tt / (c * kPi));
                        // Strips one unit of u wide alternate. Truncation toward zero would join
                        // the two strips around u = 0, so negative values count one more: u = -0.5
                        // gives 1 + 0, odd, and u = -1.5 gives 1 - 1, even. With p2 below 10, c is
                        // 0 and the division is skipped.
                        odd = ((tt < 0 ? 1 : 0) + int(n % 2)) != 0;
                    }
                    if (odd)
                        val = 5000 + 5000 * W(kPi / 2 + tt + z);
                    else
                        val = saw ? 5000 - 5000 * SawtoothWave(kPi / 2 + tt - z)
                                  : 5000 + 5000 * TriangleWave(kPi / 2 + tt - z);
                    break;
                }
                case 13: {
                    // Five rings up to the distance 1.4142136, each turned by p2 / 50 half turns
                    // more than the one inside it, then starting over.
                    const int64_t k = Trunc64(rho / 1.4142136 * 5) % 5;
                    double a = k * (p2 / 50) * kPi + theta;
                    a = NormalizeRadians(a);
                    // Maps one full turn to 0 to 10000; an angle of pi gives 5000.
                    val = a / kPi * 0.5 * 10000;
                    break;
                }
                }
                put(x, y, fdc.GetGradientColorAt(10000, val));
            }
        }
    } else {
        // Type 0 and any type outside 1 to 13 end here as a straight gradient from S to E.
        const double ga = NormalizeDegrees(gradAngle);
        CPointD S, E;
        if (!turned) {
            GetGradientAxis(0, 0, N, N, ga, S, E);
        } else {
            GetGradientAxis(l, t, r, b, ga, S, E);
            S = toPixels(S.x, S.y);
            E = toPixels(E.x, E.y);
        }
        // Shifts both ends by a percentage of the axis's own extent, so its length and direction
        // stay the same.
        const double sx = offX / 100 * (E.x - S.x), sy = offY / 100 * (E.y - S.y);
        S = {S.x + sx, S.y + sy};
        E = {E.x + sx, E.y + sy};
        const double phi = -A - ga;
        // Upright stripes depend on x alone. This case and the next, where the tangent below has
        // its pole, are taken out before the slanted one.
        if (std::fmod(phi, 180) == 0) {
            const double total = std::fabs(E.x - S.x);
            for (int x = 0; x < N; ++x) {
                COLORREF c = fdc.GetGradientColorAt(total, std::fabs(x - S.x));
                for (int y = 0; y < N; ++y)
                    put(x, y, c);
            }
        } else if (std::fmod(phi, 90) == 0) {
            const double total = std::fabs(E.y - S.y);
            for (int y = 0; y < N; ++y) {
                COLORREF c = fdc.GetGradientColorAt(total, std::fabs(y - S.y));
                for (int x = 0; x < N; ++x)
                    put(x, y, c);
            }
        } else {
            const double k = -std::tan(Rad(phi));
            // Distances are measured along the row from the slanted line through S. Both total and
            // v use that measure, so their ratio equals that of the true distances.
            const double total = std::fabs(k * (E.y - S.y)) + std::fabs(E.x - S.x);
            for (int y = 0; y < N; ++y) {
                const double x0 = k * (y - S.y) + S.x;
                for (int x = 0; x < N; ++x)
                    put(x, y, fdc.GetGradientColorAt(total, std::fabs(x - x0)));
            }
        }
    }
    const bool flipV = fdc.m_wGradFlags & 0x100, flipH = fdc.m_wGradFlags & 0x200;
    // Must come last, since everything above was computed for the unmirrored picture.
    if (flipV || flipH)
        img = img.mirrored(flipH, flipV);
    return img;
}
