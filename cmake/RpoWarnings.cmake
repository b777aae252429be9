# One interface target that carries the project's warning flags; every target of ours links it.
add_library(rpoview_warnings INTERFACE)
target_compile_options(rpoview_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                   -Wconversion -Wsign-conversion)
if(RPOVIEW_WERROR)
  target_compile_options(rpoview_warnings INTERFACE -Werror)
endif()

# Helper for the project's static libraries: sources, public include root at src/.
function(rpo_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE rpoview_warnings)
endfunction()
