// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace keldar {

constexpr int kParameterCount = 27;

// One decoded beacon: the 27 engineering values and the timestamp text it was received under.
struct BeaconRecord {
    // Values[k] is parameter k (1..27); index 0 is unused so the numbers match the catalogue.
    std::array<double, kParameterCount + 1> Values{};
    std::string Timestamp;

    double Value(int k) const { return Values[static_cast<std::size_t>(k)]; }
};

// Every beacon one Open command stores, numbered from 1. It holds as many entries as the
// 16-bit beacon count can number (32767), so every beacon number the browser, the scroll bar
// or the chart can reach has an entry. Never cleared: entries above the current count keep
// what earlier commands stored.
class BeaconTable {
public:
    static constexpr int kCapacity = 32767;

    BeaconTable() : m_records(kCapacity + 1) {}

    static constexpr bool Contains(int n) { return n >= 1 && n <= kCapacity; }

    // Entry n for n in 1..kCapacity; any other number gives an empty record.
    const BeaconRecord& At(int n) const {
        return Contains(n) ? m_records[static_cast<std::size_t>(n)] : m_records[0];
    }

    BeaconRecord& Entry(int n) { return m_records[static_cast<std::size_t>(n)]; }

private:
    // Index 0 stays zero and empty and stands in for any number outside the table.
    std::vector<BeaconRecord> m_records;
};

}  // namespace keldar
