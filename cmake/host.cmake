# Host target: the simulated PC and the core linked against it, per version.
file(GLOB SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sim/*.cpp)

add_library(simpc STATIC ${SIM_SOURCES})
target_include_directories(simpc PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/sim)
target_compile_options(simpc PRIVATE -Wall -Wextra)
target_link_libraries(simpc PUBLIC docfile)  # the reader of document files, tools/docfile

foreach(ver 110 130)
  add_library(core${ver} STATIC ${CORE_SOURCES})
  target_compile_definitions(core${ver} PUBLIC VIEWER_VERSION=${ver})
  target_include_directories(core${ver} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/sim)
  target_compile_options(core${ver} PRIVATE -Wall -Wextra)
  target_link_libraries(core${ver} PUBLIC simpc)
endforeach()
