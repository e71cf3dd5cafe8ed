# Writes the sorted list of IANA time-zone names, zones and their links alike,
# as a C++ array, so the executable carries the names and reads no file at run time.
#
# Input:  TZDATA_ZI  the compact zone source ("Z name ..." and "L target link" lines)
#         OUTPUT     the header to write
if(NOT TZDATA_ZI OR NOT OUTPUT)
  message(FATAL_ERROR "GenerateTzNames.cmake needs -DTZDATA_ZI=... and -DOUTPUT=...")
endif()

file(STRINGS "${TZDATA_ZI}" zone_lines REGEX "^Z ")
file(STRINGS "${TZDATA_ZI}" link_lines REGEX "^L ")

set(names "")
foreach(line IN LISTS zone_lines)
  string(REGEX MATCH "^Z ([^ ]+)" _ "${line}")
  list(APPEND names "${CMAKE_MATCH_1}")
endforeach()
foreach(line IN LISTS link_lines)
  string(REGEX MATCH "^L [^ ]+ ([^ ]+)" _ "${line}")
  list(APPEND names "${CMAKE_MATCH_1}")
endforeach()

list(REMOVE_DUPLICATES names)
# Byte-wise order, which is what the binary search in time_utils.cpp expects.
list(SORT names COMPARE STRING CASE SENSITIVE)
list(LENGTH names count)
if(count LESS 400)
  message(FATAL_ERROR "only ${count} time-zone names found in ${TZDATA_ZI}")
endif()

set(body "")
foreach(name IN LISTS names)
  string(APPEND body "    \"${name}\",\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${TZDATA_ZI} by cmake/GenerateTzNames.cmake; do not edit.
#pragma once

#include <array>
#include <string_view>

namespace lumora::generated {

inline constexpr std::array<std::string_view, ${count}> kTimeZoneNames = {
${body}};

}  // namespace lumora::generated
")
# Only touch the header when its content changes, so an unchanged list rebuilds nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
