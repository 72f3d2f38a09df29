# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSCDOC=scdoc -DGZIP=gzip -DSOURCE=page.1.scd -DROFF=page.1 -P build_man_page.cmake
# scdoc reads standard input and writes standard output, which add_custom_command cannot
# redirect portably. The page's date is the source's, so builds repeat.
file(TIMESTAMP ${SOURCE} epoch "%s" UTC)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${ROFF} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${ROFF})
    message(FATAL_ERROR "scdoc failed on ${SOURCE}")
endif()
execute_process(COMMAND ${GZIP} -9nc INPUT_FILE ${ROFF} OUTPUT_FILE ${ROFF}.gz
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${ROFF}.gz)
    message(FATAL_ERROR "cannot compress ${ROFF}")
endif()
