// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <span>

// A loudness meter for the music tests. The integrated loudness of a stereo signal is the one
// ITU-R BS.1770-4 defines: K-weighting, mean squares over 400 ms blocks every 100 ms, gated at
// -70 LUFS and 10 LU below the mean of the blocks above that gate. Like ffmpeg's ebur128 filter it
// counts whole blocks only, so a signal shorter than 400 ms has no loudness (-infinity).
double integratedLoudness(std::span<const float> left, std::span<const float> right,
                          int sampleRate);

// The largest sample of either channel, in dBFS.
double samplePeak(std::span<const float> left, std::span<const float> right);

// The largest value the signal reaches between its samples too, in dBTP: four times oversampled
// by a windowed sinc. A signal that starts or stops with a jump overshoots there, as the real
// band-limited signal would.
double truePeak(std::span<const float> left, std::span<const float> right);
