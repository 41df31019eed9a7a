# Compiler warnings for every C++ target of a build. They are errors only with QUORIN_WARNINGS_AS_ERRORS
# (scripts/test turns it on), so a newer compiler's new warning does not stop a user's own build.
include_guard(GLOBAL)
option(QUORIN_WARNINGS_AS_ERRORS "Make compiler warnings errors (the test suite's build)" OFF)
set(QUORIN_WARNING_FLAGS -Wall -Wextra)
if(QUORIN_WARNINGS_AS_ERRORS)
  list(APPEND QUORIN_WARNING_FLAGS -Werror)
endif()
# C++ only: the Windows build also compiles resources with windres.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${QUORIN_WARNING_FLAGS}>")
