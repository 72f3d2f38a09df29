// SPDX-License-Identifier: GPL-3.0-or-later
/* A plain byte-at-a-time KISS state machine: the yardstick the decode pass is measured
   against. */
#ifndef KELDAR_KISS_BASELINE_H
#define KELDAR_KISS_BASELINE_H

#ifdef __cplusplus
extern "C" {
#endif

struct KissCounts {
    long records;
    long beacons;
    unsigned long checksum; /* of the beacons' bytes, so no byte goes unread */
};

/* Reads the file in blocks of 64 KiB and runs every byte through the state machine. Returns 0,
   or -1 when the file cannot be opened. */
int KissBaselineScan(const char* path, struct KissCounts* counts);

#ifdef __cplusplus
}
#endif

#endif
