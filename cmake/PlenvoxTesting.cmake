include(GoogleTest)

# plenvox_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary; every test runs headless and finds the shared
# fixtures through PLENVOX_SOURCE_DIR.
function(plenvox_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE plenvoxtestsupport ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLENVOX_SOURCE_DIR=${CMAKE_SOURCE_DIR};PLENVOX_BIN_DIR=${PLENVOX_BIN_DIR}"
      TIMEOUT 300)
endfunction()
