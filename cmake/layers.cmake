# orvi_layer([USES layer...] [LIBRARIES library...])
#
# Makes the sources below the current folder a layer: a target named after the folder
# (src/platform/core gives platform_core) that becomes part of liborvi.so.
#
# No layer has src/ on its include path. It sees its own folder and those of the layers it USES,
# through links in the build tree, so a wrong-way include does not compile. LIBRARIES stay private.
function(orvi_layer)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "USES;LIBRARIES")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${folder})

  set(view ${PROJECT_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${view}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)

  foreach(used IN LISTS arg_USES)
    if(NOT TARGET ${used})
      message(FATAL_ERROR "${name} may not use ${used}: it is not listed before it in src/CMakeLists.txt")
    endif()
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${view})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_LIBRARIES})
  target_link_libraries(orvi PRIVATE ${name})
endfunction()
