# -DSANITIZE=address,undefined builds every target with those sanitizers.
# Undefined behaviour stops the program at once instead of being reported
# and run past, so a test cannot pass over it.
set(SANITIZE "" CACHE STRING "Comma-separated sanitizers to build with (address,undefined)")
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZE})
  # GCC's sanitizer instrumentation hides from its flow analysis that
  # library code (std::regex, std::function) initialises what it reads.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  if(SANITIZE MATCHES "undefined")
    # GCC leaves a float converted to an integer it cannot hold out of its
    # "undefined"; clang has it in.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-fsanitize=float-cast-overflow)
    endif()
    add_compile_options(-fno-sanitize-recover=undefined)
    add_link_options(-fno-sanitize-recover=undefined)
  endif()
endif()
# A sanitized clang build is the one the fuzz targets run in: every layer
# reports the paths an input takes, so the fuzzer can steer by them.
if(SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
