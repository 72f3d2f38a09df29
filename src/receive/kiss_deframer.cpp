// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_deframer.h"

#include <utility>

#include "kiss_escape.h"

namespace keldar {

KissDeframer::KissDeframer(RecordHandler onRecord) : m_onRecord(std::move(onRecord)) {}

void KissDeframer::Feed(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        // A FEND ends the record being built and opens the next. Every phase becomes InsideRecord
        // here, so a FEND also ends pre-FEND noise and the dropping of an oversized record.
        if (b == kFend) {
            if (m_phase == Phase::InsideRecord && !m_record.empty()) {
                m_onRecord(m_record);
            }
            m_record.clear();
            m_escape = false;
            m_phase = Phase::InsideRecord;
            continue;
        }
        if (m_phase != Phase::InsideRecord) {
            continue;
        }
        if (m_escape) {
            m_escape = false;
            // An escape followed by anything but TFEND or TFESC keeps that byte, as the
            // usual KISS implementations do.
            b = b == kTfend ? kFend : b == kTfesc ? kFesc : b;
        } else if (b == kFesc) {
            m_escape = true;
            continue;
        }
        // The check comes before the push, so a record of exactly kMaxRecordBytes bytes is kept.
        // The byte that would make it 65537 drops it, and shrink_to_fit gives back the buffer's
        // memory.
        if (m_record.size() == kMaxRecordBytes) {
            ++m_oversized;
            m_record.clear();
            m_record.shrink_to_fit();
            m_phase = Phase::Oversized;
            continue;
        }
        m_record.push_back(b);
    }
}

void KissDeframer::Reset() {
    // The oversized count is kept; only the record in progress and the escape state are forgotten.
    m_record.clear();
    m_escape = false;
    m_phase = Phase::BeforeFirstFend;
}

}  // namespace keldar
