// SPDX-License-Identifier: GPL-3.0-or-later
#include "g3ruh_audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keldar {

namespace {

// At 48000 Hz and 9600 bit/s, 5 samples per bit give a pulse of 2 * 4 * 5 + 1 = 41 samples.
constexpr int kPulseHalfSpanBits = 4;  // the pulse is cut 4 bits either side of its peak

// The formula is sinc(t) * cos(pi * rollOff * t) / (1 - (2 * rollOff * t)^2). It is zero at every
// other whole t, so neighbouring bits add nothing at a bit's peak. With roll-off 0.5 the singular
// points are t = ±1.
double RaisedCosine(double t, double rollOff) {  // t in bit periods
    const double pi = std::numbers::pi;
    const double edge = 2 * rollOff * t;
    if (std::abs(std::abs(edge) - 1) < 1e-9) {
        // The removable singularity at t = 1 / (2 rollOff).
        return pi / 4 * std::sin(pi / (2 * rollOff)) / (pi / (2 * rollOff));
    }
    const double sinc = t == 0 ? 1 : std::sin(pi * t) / (pi * t);
    return sinc * std::cos(pi * rollOff * t) / (1 - edge * edge);
}

}  // namespace

std::uint8_t G3ruhScrambler::Next(std::uint8_t bit) {
    const std::uint8_t sent = (bit ^ (m_sent >> 11) ^ (m_sent >> 16)) & 1;
    // The bit just sent enters at bit 0. The 17-bit mask keeps exactly the history the two taps
    // reach.
    m_sent = ((m_sent << 1) | sent) & 0x1FFFF;
    return sent;
}

std::uint8_t G3ruhDescrambler::Next(std::uint8_t bit) {
    const std::uint8_t data = (bit ^ (m_received >> 11) ^ (m_received >> 16)) & 1;
    // The received line bit enters the history, not the data bit. After 17 bits the state depends
    // on the line alone, which is why the descrambler needs no shared start.
    m_received = ((m_received << 1) | (bit & 1)) & 0x1FFFF;
    return data;
}

// Integer division: 48000 / 9600 gives 5, while 44100 / 9600 gives 4. Both rates are guarded, so
// the result is at least 1.
G3ruhModulator::G3ruhModulator(const AudioOptions& options)
    : m_options(options),
      m_samplesPerBit(std::max(1, options.sampleRate / std::max(1, options.bitRate))),
      m_random(options.seed) {
    // Tap k samples the pulse at k / samplesPerBit bit periods, scaled by the amplitude.
    const int half = kPulseHalfSpanBits * m_samplesPerBit;
    for (int k = -half; k <= half; ++k) {
        m_pulse.push_back(m_options.amplitude *
                          RaisedCosine(static_cast<double>(k) / m_samplesPerBit, options.rollOff));
    }
}

// A 0 flips the level and a 1 keeps it, and the level then passes through the scrambler. Both
// states carry over between calls, so frames must be modulated in the order they are written.
Bits G3ruhModulator::LineBits(const Bits& hdlcBits) {
    Bits line;
    line.reserve(hdlcBits.size());
    for (std::uint8_t bit : hdlcBits) {
        if (bit == 0) {
            m_level ^= 1;
        }
        line.push_back(m_scrambler.Next(m_level));
    }
    return line;
}

std::int16_t G3ruhModulator::Sample(double signal) {
    // Gaussian noise by the Box-Muller transform over the generator's raw output, so the same
    // seed gives the same audio with every standard library. Each pair of draws gives two.
    double gauss = m_spareGauss;
    if (!m_haveSpare) {
        // Adding 1 puts u1 in (0, 1], so log(u1) is finite. Each draw is a 32-bit generator output
        // divided by 2^32.
        const double u1 = (static_cast<double>(m_random()) + 1) / 4294967296.0;
        const double u2 = static_cast<double>(m_random()) / 4294967296.0;
        const double radius = std::sqrt(-2 * std::log(u1));
        gauss = radius * std::cos(2 * std::numbers::pi * u2);
        m_spareGauss = radius * std::sin(2 * std::numbers::pi * u2);
    }
    // Calls alternate: one call draws a fresh pair and returns the cosine value, and the next call
    // returns the sine value stored with it.
    m_haveSpare = !m_haveSpare;
    const double value = std::round((signal + m_options.noise * gauss) * 32767);
    // Values past full scale are clipped. For example, 1.2 * 32767 gives 32767.
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

Bits G3ruhModulator::HdlcBits(std::span<const std::uint8_t> frame) const {
    Bits hdlc;
    AppendFlags(hdlc, m_options.leadFlags);
    AppendStuffedFrame(hdlc, frame);
    AppendFlags(hdlc, m_options.tailFlags);
    return hdlc;
}

// For example, 0.02 s at 48000 Hz gives 960 samples.
std::size_t G3ruhModulator::GapSamples() const {
    return static_cast<std::size_t>(std::lround(m_options.gapSeconds * m_options.sampleRate));
}

std::size_t G3ruhModulator::TransmissionSamples(std::span<const std::uint8_t> frame) const {
    // Follows the same length formula Transmission uses for its signal buffer, and
    // WriteSampleAudio sizes the WAV header from it. For example, 100 HDLC bits at 5 samples per
    // bit with a 41-tap pulse give 960 + 99 * 5 + 41 = 1496.
    return GapSamples() + (HdlcBits(frame).size() - 1) * static_cast<std::size_t>(m_samplesPerBit) +
           m_pulse.size();
}

std::vector<std::int16_t> G3ruhModulator::Transmission(std::span<const std::uint8_t> frame) {
    const Bits line = LineBits(HdlcBits(frame));

    // Each bit adds a pulse of its sign; pulse j peaks at sample gap + half + j * samplesPerBit.
    const std::size_t gap = GapSamples();
    const std::size_t bitStep = static_cast<std::size_t>(m_samplesPerBit);
    // The last pulse starts at gap + (n - 1) * bitStep, so the buffer ends exactly where that
    // pulse dies away.
    std::vector<double> signal(gap + (line.size() - 1) * bitStep + m_pulse.size(), 0.0);
    for (std::size_t j = 0; j < line.size(); ++j) {
        const double sign = line[j] ? 1.0 : -1.0;
        double* start = signal.data() + gap + j * bitStep;
        for (std::size_t k = 0; k < m_pulse.size(); ++k) {
            start[k] += sign * m_pulse[k];
        }
    }
    std::vector<std::int16_t> samples;
    samples.reserve(signal.size());
    for (double s : signal) {
        // Every sample gets noise, including those in the gap, where the signal is 0.
        samples.push_back(Sample(s));
    }
    return samples;
}

std::vector<std::int16_t> G3ruhModulator::Quiet(int samples) {
    std::vector<std::int16_t> out;
    // A negative count gives an empty vector. The noise comes from the same generator, so it
    // changes the noise of every later transmission.
    out.reserve(static_cast<std::size_t>(std::max(0, samples)));
    for (int i = 0; i < samples; ++i) {
        out.push_back(Sample(0));
    }
    return out;
}

}  // namespace keldar
