# pelicarte_module(<target> <folder> [DEPS deps...] [EXCLUDE regex...])
# A static library of every .cpp file below <folder>.  A folder that holds no
# source yet becomes an interface library with the same dependencies.
function(pelicarte_module target folder)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(rx IN LISTS M_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY PELICARTE_MODULES ${target})
endfunction()

# pelicarte_link_cycle(<a> <b>): <a> also links <b>, when both are static
# libraries (a cycle between interface libraries is not allowed).
function(pelicarte_link_cycle a b)
  get_target_property(ta ${a} TYPE)
  get_target_property(tb ${b} TYPE)
  if(ta STREQUAL "STATIC_LIBRARY" AND tb STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${a} PUBLIC ${b})
    # An object taken from the last copy of an archive in the cycle (even for
    # a template instance another library wants) must still find the other
    # side after it, so the cycle is repeated once more than CMake's default.
    set_property(TARGET ${a} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endif()
endfunction()
