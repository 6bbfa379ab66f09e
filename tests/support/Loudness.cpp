// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/Loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;

    double operator()(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting, from the analogue filters behind BS.1770's table of
// coefficients for 48 kHz, so that they hold at the game's 44.1 kHz too: a high shelf of about
// +4 dB above 1.7 kHz (the head), then a high-pass at 38 Hz.
std::array<Biquad, 2> kWeighting(int sampleRate)
{
    const double pi = std::numbers::pi;
    double k = std::tan(pi * 1681.974450955533 / sampleRate);
    double q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                       (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
                       (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / sampleRate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    const Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    return {shelf, highPass};
}

double lufs(double meanSquare)
{
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare)
                          : -std::numeric_limits<double>::infinity();
}

double decibels(double amplitude)
{
    return 20 * std::log10(amplitude);
}

// The largest value the band-limited signal reaches at the samples and at three points between
// each two, interpolated by a windowed sinc 24 samples wide.
double truePeakOf(std::span<const float> samples)
{
    constexpr int Half = 12;
    constexpr int Phases = 4;
    // taps[i][phase]: the weight of the i-th neighbour for the point phase/4 past the sample.
    std::array<std::array<double, Phases>, 2 * Half> taps{};
    taps[Half - 1][0] = 1;
    for (int phase = 1; phase < Phases; ++phase) {
        double sum = 0;
        for (int i = 0; i < 2 * Half; ++i) {
            const double t = (i - Half + 1) - double(phase) / Phases;
            const double x = std::numbers::pi * t;
            const double hann = 0.5 * (1 + std::cos(std::numbers::pi * t / Half));
            taps[i][phase] = std::sin(x) / x * hann;
            sum += taps[i][phase];
        }
        for (auto& tap : taps)
            tap[phase] /= sum;
    }
    // Zeros on both sides, so that every point has all its neighbours.
    std::vector<double> padded(samples.size() + 2 * Half, 0.0);
    std::copy(samples.begin(), samples.end(), padded.begin() + Half);
    double peak = 0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double* around = padded.data() + n + 1;  // the sample n - Half + 1
        std::array<double, Phases> values{};
        for (int i = 0; i < 2 * Half; ++i)
            for (int phase = 0; phase < Phases; ++phase)
                values[phase] += taps[i][phase] * around[i];
        for (const double value : values)
            peak = std::max(peak, std::fabs(value));
    }
    return peak;
}

}  // namespace

double integratedLoudness(std::span<const float> left, std::span<const float> right, int sampleRate)
{
    // Mean squares of the K-weighted channels, summed, per 100 ms; a block is four of them.
    const std::size_t step = std::size_t(sampleRate / 10);
    const std::size_t frames = std::min(left.size(), right.size());
    std::vector<double> steps(frames / step, 0.0);
    for (const std::span<const float> channel : {left, right}) {
        auto filters = kWeighting(sampleRate);
        for (std::size_t i = 0; i < steps.size() * step; ++i) {
            const double weighted = filters[1](filters[0](channel[i]));
            steps[i / step] += weighted * weighted / double(step);
        }
    }
    std::vector<double> blocks;
    for (std::size_t i = 0; i + 4 <= steps.size(); ++i)
        blocks.push_back((steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / 4);

    auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (const double block : blocks) {
            if (lufs(block) > gate) {
                sum += block;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    const double relativeGate = lufs(gatedMean(-70)) - 10;
    return lufs(gatedMean(std::max(-70.0, relativeGate)));
}

double samplePeak(std::span<const float> left, std::span<const float> right)
{
    double peak = 0;
    for (const std::span<const float> channel : {left, right})
        for (const float sample : channel)
            peak = std::max(peak, double(std::fabs(sample)));
    return decibels(peak);
}

double truePeak(std::span<const float> left, std::span<const float> right)
{
    return decibels(std::max(truePeakOf(left), truePeakOf(right)));
}
