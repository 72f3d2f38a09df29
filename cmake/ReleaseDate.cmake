# SPDX-License-Identifier: GPL-3.0-or-later
# The release date, given once as KELDAR_RELEASE_DATE (YYYY-MM-DD), in the forms its readers
# write it:
#   KELDAR_RELEASE_DATE_TEXT       "02 Dec 2018", the Info window's version line
#   KELDAR_RELEASE_DATE_CHANGELOG  "Sun, 02 Dec 2018 12:00:00 +0000", the Debian changelog
# CMake formats dates only from the clock or SOURCE_DATE_EPOCH, so the date becomes that epoch
# (noon UTC) for the time it takes to format it.
if(NOT KELDAR_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "KELDAR_RELEASE_DATE must be YYYY-MM-DD, not '${KELDAR_RELEASE_DATE}'")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
# Leading zeros would read as octal.
string(REGEX REPLACE "^0" "" month "${month}")
string(REGEX REPLACE "^0" "" day "${day}")

# Days since 1970-01-01 of a proleptic Gregorian date, years counted from March.
if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
else()
    math(EXPR shifted_month "${month} - 3")
endif()
math(EXPR era "${year} / 400")
math(EXPR year_of_era "${year} - ${era} * 400")
math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR release_epoch "(${era} * 146097 + ${day_of_era} - 719468) * 86400 + 43200")

set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${release_epoch})
string(TIMESTAMP KELDAR_RELEASE_DATE_TEXT "%d %b %Y" UTC)
string(TIMESTAMP KELDAR_RELEASE_DATE_CHANGELOG "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP formatted "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
if(NOT formatted STREQUAL KELDAR_RELEASE_DATE)
    message(FATAL_ERROR "KELDAR_RELEASE_DATE ${KELDAR_RELEASE_DATE} is not a date")
endif()
