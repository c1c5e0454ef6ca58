# Compiler flags for the project's own sources (the framework's sources keep their own).
# Keep IEEE arithmetic: no fast-math, and no fused multiply-add contraction, because the
# gain stage and the true-peak detector fix the order and rounding of their arithmetic.
set(KAVRO_OWN_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wunused -Wcast-align -Wnull-dereference
    -ffp-contract=off -fno-fast-math)

# Extra options for our own sources only (the fast fuzzing build traces comparisons there).
set(KAVRO_OWN_EXTRA_FLAGS "" CACHE STRING "Extra compiler options for the project's own sources")
list(APPEND KAVRO_OWN_FLAGS ${KAVRO_OWN_EXTRA_FLAGS})

function(kavro_own_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${KAVRO_OWN_FLAGS}")
endfunction()
