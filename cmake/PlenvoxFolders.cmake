# Folders list their sources by globbing, so work in one folder never needs an
# edit of another folder's build file.

# plenvox_core_folder(): adds this folder's sources to libplenvoxcore.
function(plenvox_core_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  target_sources(plenvoxcore PRIVATE ${sources})
endfunction()

# plenvox_folder_library(<name> [SHARED|STATIC] [LIBS <targets...>])
# A library of this folder's sources; nothing while the folder has none yet.
function(plenvox_folder_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC plenvoxcore ${ARG_LIBS})
endfunction()
