# Warnings as errors for our own targets only (third-party headers come in as system includes).
# GCC 12 at -O3 reports std::string copies as overlapping (-Wrestrict): a known false positive.
function(pa_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# pa_library(NAME SOURCES ... DEPS ...): one library per subsystem, headers found from src/.
function(pa_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  pa_warnings(${name})
endfunction()

# Stricter warnings for code where a silent narrowing or a hidden name is a real risk (the weighing
# core's arithmetic): shadowed names and implicit conversions that may lose value.
function(pa_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wshadow -Wconversion)
endfunction()
