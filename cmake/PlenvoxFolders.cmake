# Folders list their sources by globbing, so work in one folder never needs an
# edit of another folder's build file.

# plenvox_core_folder([UI <names...>]): adds this folder's sources to
# libplenvoxcore, except the files named under UI (without their .cpp and .h),
# which show a window or ask the user and go to libplenvoxui.
function(plenvox_core_folder)
  cmake_parse_arguments(ARG "" "" "UI" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(ui_sources)
  foreach(name ${ARG_UI})
    list(APPEND ui_sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h)
  endforeach()
  if(ui_sources)
    list(REMOVE_ITEM sources ${ui_sources})
    target_sources(plenvoxui PRIVATE ${ui_sources})
  endif()
  target_sources(plenvoxcore PRIVATE ${sources})
endfunction()

# plenvox_ui_folder(): adds this folder's sources to libplenvoxui.
function(plenvox_ui_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  target_sources(plenvoxui PRIVATE ${sources})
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
