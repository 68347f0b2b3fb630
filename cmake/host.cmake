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
