# Host target: the simulated PC and the core linked against it, per version.

# One switch for sanitizers, for host code only: -DVIEWER_SANITIZE=address,undefined.
# The DOS objects keep their own flags (they have no run-time support for
# them). The root applies the flags to the host tools and tests as well.
set(VIEWER_SANITIZE "" CACHE STRING "Sanitizers for the host code, e.g. address,undefined")
set(HOST_SANITIZE_FLAGS "")
if(VIEWER_SANITIZE)
  set(HOST_SANITIZE_FLAGS -fsanitize=${VIEWER_SANITIZE} -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
endif()

file(GLOB SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sim/*.cpp)

add_library(simpc STATIC ${SIM_SOURCES})
target_include_directories(simpc PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/sim)
target_compile_options(simpc PRIVATE -Wall -Wextra PUBLIC ${HOST_SANITIZE_FLAGS})
target_link_options(simpc PUBLIC ${HOST_SANITIZE_FLAGS})

foreach(ver 110 130)
  add_library(core${ver} STATIC ${CORE_SOURCES})
  target_compile_definitions(core${ver} PUBLIC VIEWER_VERSION=${ver})
  target_include_directories(core${ver} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/sim)
  target_compile_options(core${ver} PRIVATE -Wall -Wextra)
  target_link_libraries(core${ver} PUBLIC simpc)
endforeach()

# The menu program on the simulated PC, per version, over that version's core.
foreach(ver 110 130)
  add_library(menucore${ver} STATIC ${MENU_SOURCES})
  target_link_libraries(menucore${ver} PUBLIC core${ver})
  target_compile_options(menucore${ver} PRIVATE -Wall -Wextra)
endforeach()

# A tool that runs a document on the simulated PC: NAME110 and NAME130, each
# linking its version's core (and LIBS110/LIBS130 beside it), and the front
# NAME, which reads a document's version and hands over to the right one.
# MAIN is built three times with VERSION_MACRO set to 110, 130 and 0.
function(add_versioned_tool name)
  cmake_parse_arguments(T "" "MAIN;VERSION_MACRO" "LIBS;LIBS110;LIBS130;DEFINITIONS" ${ARGN})
  foreach(ver 110 130 0)
    if(ver)
      set(exe ${name}${ver})
    else()
      set(exe ${name})
    endif()
    add_executable(${exe} ${T_MAIN})
    target_compile_definitions(${exe} PRIVATE ${T_VERSION_MACRO}=${ver} ${T_DEFINITIONS})
    target_link_libraries(${exe} PRIVATE ${T_LIBS})
    if(ver)
      target_link_libraries(${exe} PRIVATE ${T_LIBS${ver}} core${ver})
    endif()
    target_compile_options(${exe} PRIVATE -Wall -Wextra)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  endforeach()
  add_dependencies(${name} ${name}110 ${name}130)
endfunction()
