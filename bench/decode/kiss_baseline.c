// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_baseline.h"

#include <stdio.h>

// FEND opens and closes a record; inside one, FESC followed by TFEND or TFESC stands for a literal
// FEND or FESC.
enum { FEND = 0xC0, FESC = 0xDB, TFEND = 0xDC, TFESC = 0xDD };
// BETWEEN follows a closing FEND and needs a FEND to open the next record; any other byte there
// leads to DAMAGED, which skips up to the next FEND.
enum Phase { BETWEEN, DAMAGED, INSIDE };

int KissBaselineScan(const char* path, struct KissCounts* counts) {
    static unsigned char block[1 << 16];
    // Filled from index 1, so frame[1] is a record's first byte and frame[512] the last one kept;
    // frame[0] is never written.
    unsigned char frame[513];
    enum Phase phase = BETWEEN;
    int escape = 0;
    int length = 0;
    size_t count;
    FILE* file = fopen(path, "rb");
    if (!file) {
        return -1;
    }
    // The counts are zeroed only once the file is open, so a -1 return leaves them as they were.
    counts->records = 0;
    counts->beacons = 0;
    counts->checksum = 0;
    while ((count = fread(block, 1, sizeof block, file)) > 0) {
        for (size_t i = 0; i < count; ++i) {
            unsigned char b = block[i];
            switch (phase) {
                case BETWEEN:
                    if (b == FEND) {
                        phase = INSIDE;
                        length = 0;
                    } else {
                        phase = DAMAGED;
                    }
                    break;
                case DAMAGED:
                    if (b == FEND) {
                        phase = BETWEEN;
                    }
                    break;
                case INSIDE:
                    // An escape pair counts once: FESC raises length and the byte after it fills
                    // that slot, so C0 01 DB DC C0 gives frame[1]=01, frame[2]=C0, frame[3]=C0 and
                    // length 3.
                    if (b == FESC) {
                        if (length < 32767) {
                            ++length;
                        }
                        escape = 1;
                    } else if (escape && (b == TFEND || b == TFESC)) {
                        if (length >= 1 && length <= 512) {
                            frame[length] = b == TFEND ? FEND : FESC;
                        }
                        escape = 0;
                    } else {
                        if (length < 32767) {
                            ++length;
                        }
                        if (length <= 512) {
                            frame[length] = b;
                        }
                        // The closing FEND is counted in length too, so a 272-byte record holds
                        // 271 bytes before it.
                        if (b == FEND) {
                            ++counts->records;
                            if (length == 272 && frame[1] != 9) {
                                ++counts->beacons;
                                // All three indexes lie within the 272 bytes a beacon has, so they
                                // read this record's bytes.
                                counts->checksum += frame[34] + frame[150] + frame[210];
                            }
                            phase = BETWEEN;
                        }
                    }
                    break;
            }
        }
    }
    fclose(file);
    return 0;
}
