# mc_folder_lib(<target> [DEPS ...] [EXCLUDE <regex>] [ONLY <regex>])
# A static library of the .cpp/.h/.ui files of the current folder. A folder
# with no sources yet becomes an INTERFACE target so dependants still link.
function(mc_folder_lib target)
  cmake_parse_arguments(A "" "EXCLUDE;ONLY" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(A_ONLY)
    list(FILTER srcs INCLUDE REGEX "${A_ONLY}")
  endif()
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  set(has_cpp FALSE)
  foreach(f ${srcs})
    if(f MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                                                ${CMAKE_SOURCE_DIR}/managercenter)
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE mc_flags)
    set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}
                                                   ${CMAKE_SOURCE_DIR}/managercenter)
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# mc_add_test(<name> SOURCES ... LIBS ...)
# One QtTest executable registered with CTest, run offscreen with the
# project's font aliases so Chinese text renders as on the desktop.
function(mc_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:mc_res> $<TARGET_OBJECTS:mc_testenv>)
  target_link_libraries(${name} PRIVATE ${A_LIBS} mc_testsupport Qt5::Test mc_flags)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 1800
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/tests/support/fonts.conf;KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;KV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
