# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DGZIP=gzip -DSOURCE=FILE -DTARGET=FILE.gz -P compress.cmake
# Best compression and no name or time stamp in the header, as Debian wants.
execute_process(COMMAND ${GZIP} -9nc INPUT_FILE ${SOURCE} OUTPUT_FILE ${TARGET}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${TARGET})
    message(FATAL_ERROR "cannot compress ${SOURCE}")
endif()
