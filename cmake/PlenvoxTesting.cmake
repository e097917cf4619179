include(GoogleTest)

# plenvox_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary; every test runs headless. The test main() defaults
# PLENVOX_SOURCE_DIR and PLENVOX_BIN_DIR to this build's folders (a list value
# in ENVIRONMENT would be split into separate properties here).
function(plenvox_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE plenvoxtestsupport ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
endfunction()

# plenvox_folder_test(<name> [LIBS <targets...>])
# One test binary for a test folder: every *_test.cpp in it, plus any helper
# sources (*.cpp without the suffix) the folder keeps beside them.
function(plenvox_folder_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  plenvox_add_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
endfunction()
