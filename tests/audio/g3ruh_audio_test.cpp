// SPDX-License-Identifier: GPL-3.0-or-later
#include "g3ruh_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "capture_builder.h"
#include "hdlc_receiver.h"

namespace keldar::testing {
namespace {

// Slices the audio at one sampling phase and undoes the line coding: descrambler, then
// NRZI (no change of level is a 1).
Bits Demodulate(const std::vector<std::int16_t>& samples, int samplesPerBit, int phase) {
    G3ruhDescrambler descrambler;
    Bits bits;
    std::uint8_t previous = 0;
    for (std::size_t i = static_cast<std::size_t>(phase); i < samples.size();
         i += static_cast<std::size_t>(samplesPerBit)) {
        const std::uint8_t level = descrambler.Next(samples[i] > 0 ? 1 : 0);
        bits.push_back(level == previous ? 1 : 0);
        previous = level;
    }
    return bits;
}

// The frames a receiver finds in one transmission, at the best sampling phase.
std::vector<Bytes> Receive(const std::vector<std::int16_t>& samples, int samplesPerBit) {
    std::vector<Bytes> best;
    for (int phase = 0; phase < samplesPerBit; ++phase) {
        HdlcReceiver receiver;
        receiver.Feed(Demodulate(samples, samplesPerBit, phase));
        if (receiver.frames.size() > best.size()) {
            best = receiver.frames;
        }
    }
    return best;
}

TEST(G3ruhScrambler, TapsAtTwelveAndSeventeen) {
    // A single 1 into 1 + x^12 + x^17: y(n) = x(n) ^ y(n-12) ^ y(n-17).
    G3ruhScrambler scrambler;
    std::vector<int> ones;
    for (int n = 0; n < 35; ++n) {
        if (scrambler.Next(n == 0 ? 1 : 0)) {
            ones.push_back(n);
        }
    }
    EXPECT_EQ(ones, (std::vector<int>{0, 12, 17, 24, 34}));
}

TEST(G3ruhScrambler, DescramblerFindsTheDataWhateverTheSenderState) {
    std::mt19937 random(3);
    for (int warmUp : {0, 1, 17, 1000}) {
        G3ruhScrambler scrambler;
        for (int i = 0; i < warmUp; ++i) {
            scrambler.Next(random() & 1);  // the sender was already running
        }
        G3ruhDescrambler descrambler;
        int wrongAfterSync = 0;
        int zerosOnLine = 0;
        for (int i = 0; i < 4000; ++i) {
            const std::uint8_t data = i < 2000 ? random() & 1 : 1;  // then a long run of ones
            const std::uint8_t line = scrambler.Next(data);
            zerosOnLine += line == 0;
            if (descrambler.Next(line) != data && i >= 17) {
                ++wrongAfterSync;
            }
        }
        EXPECT_EQ(wrongAfterSync, 0) << "after " << warmUp << " bits";
        EXPECT_GT(zerosOnLine, 1500) << "the run of ones must not reach the line as it is";
    }
}

TEST(G3ruhModulator, FramesComeBackFromTheAudio) {
    G3ruhModulator modulator;
    ASSERT_EQ(modulator.SamplesPerBit(), 5);
    std::mt19937 random(11);
    for (int n = 0; n < 6; ++n) {
        BeaconBuilder beacon;
        for (int p = 18; p <= 271; ++p) {
            beacon.Byte(p, static_cast<std::uint8_t>(n == 2 ? 0xFF : random()));
        }
        Bytes frame(beacon.Content().begin() + 1, beacon.Content().end());
        // One transmission after another: the scrambler and the NRZI level run on.
        const std::size_t announced = modulator.TransmissionSamples(frame);
        const std::vector<std::int16_t> audio = modulator.Transmission(frame);
        EXPECT_EQ(audio.size(), announced) << "frame " << n;
        const std::vector<Bytes> received = Receive(audio, modulator.SamplesPerBit());
        ASSERT_EQ(received.size(), 1u) << "frame " << n;
        EXPECT_EQ(received[0], frame) << "frame " << n;
    }
}

TEST(G3ruhModulator, LevelsStayInsideFullScaleWithALittleNoise) {
    AudioOptions options;
    G3ruhModulator modulator(options);
    const Bytes frame(270, 0x5A);
    const auto audio = modulator.Transmission(frame);
    const int peak = std::abs(*std::max_element(
        audio.begin(), audio.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
    EXPECT_LT(peak, 32000) << "no clipping";
    EXPECT_GT(peak, 32767 * options.amplitude * 0.8);

    // Before the transmission there is noise only, of the asked standard deviation.
    const auto gap = static_cast<std::size_t>(options.gapSeconds * options.sampleRate);
    double power = 0;
    for (std::size_t i = 0; i < gap; ++i) {
        power += static_cast<double>(audio[i]) * audio[i];
    }
    const double deviation = std::sqrt(power / static_cast<double>(gap)) / 32767;
    EXPECT_NEAR(deviation, options.noise, options.noise * 0.2);
}

}  // namespace
}  // namespace keldar::testing
