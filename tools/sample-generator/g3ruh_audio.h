// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "hdlc_framing.h"

namespace keldar {

// The G3RUH scrambler, polynomial 1 + x^12 + x^17: each bit sent is the data bit XOR the bits
// sent 12 and 17 bits before. It keeps the 9600 baud signal free of long runs and DC.
class G3ruhScrambler {
public:
    std::uint8_t Next(std::uint8_t bit);

private:
    std::uint32_t m_sent = 0;  // bit k: the bit sent k + 1 bits ago
};

// Its inverse. It synchronises by itself: from the 18th bit received on, whatever state the
// sender started in, it gives back the data bits.
class G3ruhDescrambler {
public:
    std::uint8_t Next(std::uint8_t bit);

private:
    std::uint32_t m_received = 0;
};

struct AudioOptions {
    int sampleRate = 48000;    // Hz; a whole multiple of the bit rate
    int bitRate = 9600;        // bit/s
    int leadFlags = 32;        // flags before each frame, for the receiver to lock on
    int tailFlags = 4;         // flags after each frame
    double gapSeconds = 0.02;  // receiver noise alone before each transmission
    double amplitude = 0.2;    // peak of a lone pulse, fraction of full scale
    double noise = 0.01;       // standard deviation of the noise, fraction of full scale
    double rollOff = 0.5;      // of the raised-cosine pulses
    std::uint32_t seed = 1;
};

// Turns AX.25 frames into the audio a 9600 baud G3RUH FM receiver gives: HDLC flags, bit
// stuffing and FCS, NRZI (a 0 changes the level), the G3RUH scrambler, raised-cosine pulses
// and a little Gaussian noise, as 16-bit samples. Each frame is a transmission of its own.
class G3ruhModulator {
public:
    explicit G3ruhModulator(const AudioOptions& options = {});

    int SamplesPerBit() const { return m_samplesPerBit; }

    // A gap of noise, then the frame's transmission, until its last pulse has died away.
    std::vector<std::int16_t> Transmission(std::span<const std::uint8_t> frame);
    // How many samples `Transmission` gives for the frame.
    std::size_t TransmissionSamples(std::span<const std::uint8_t> frame) const;

    // Noise alone, as the receiver gives between transmissions.
    std::vector<std::int16_t> Quiet(int samples);

private:
    // The line levels of the HDLC bits, through NRZI and the scrambler (0 or 1 per bit).
    Bits LineBits(const Bits& hdlcBits);
    Bits HdlcBits(std::span<const std::uint8_t> frame) const;
    std::size_t GapSamples() const;
    std::int16_t Sample(double signal);

    AudioOptions m_options;
    int m_samplesPerBit;
    std::vector<double> m_pulse;  // raised cosine, centred, in full-scale units
    G3ruhScrambler m_scrambler;
    std::uint8_t m_level = 0;  // NRZI level, kept from one transmission to the next
    std::mt19937 m_random;
    double m_spareGauss = 0;
    bool m_haveSpare = false;
};

}  // namespace keldar
