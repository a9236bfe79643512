# Warning flags shared by every target of the project.
add_library(loxel_warnings INTERFACE)
target_compile_options(loxel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  -Wno-unused-parameter)
# GCC 12 reports impossible overlaps inside std::string at -O2 (a known false
# positive of its -Wrestrict), which would break optimised -Werror builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(loxel_warnings INTERFACE -Wno-restrict)
endif()
if(LOXEL_WARNINGS_AS_ERRORS)
  target_compile_options(loxel_warnings INTERFACE -Werror)
endif()
if(LOXEL_SANITIZE)
  target_compile_options(loxel_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(loxel_warnings INTERFACE -fsanitize=address,undefined)
endif()
