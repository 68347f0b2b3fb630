# Browser target (emscripten): the host core and the simulated PC, as for
# docshot (host/pcrun), linked per version with the page's front into viewer110.js/.wasm
# and viewer130.js/.wasm, and the page's own files beside them, all in
# WEB_OUTPUT_DIR (tools/docweb/CMakeLists.txt sets it).
set(WEB_OUTPUT_DIR ${CMAKE_BINARY_DIR}/out CACHE PATH "Where the browser modules go")

# The simulated PC stops a run by throwing; the key wait of the page saves
# and rebuilds the stack (Asyncify).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

include(${CMAKE_CURRENT_LIST_DIR}/host.cmake)

# What the page shares with docshot: the machines and the colours shown
# (host/pcrun).
add_subdirectory(${CMAKE_SOURCE_DIR}/host ${CMAKE_BINARY_DIR}/host)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/tools/docweb/web)
foreach(ver 110 130)
  add_executable(viewer${ver} ${WEB_DIR}/viewer_web.cpp)
  target_link_libraries(viewer${ver} PRIVATE core${ver} pcrun)
  target_link_options(viewer${ver} PRIVATE
    -sENVIRONMENT=web -sMODULARIZE -sEXPORT_NAME=createViewer${ver}
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=8MB
    -sEXPORTED_FUNCTIONS=_RunDocument,_ConsoleAfterLastPicture,_ReadScreenRows -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
    -sINCOMING_MODULE_JS_API=wasmBinary,instantiateWasm,print,printErr
    -sFILESYSTEM=1 -sFORCE_FILESYSTEM=1)
  set_target_properties(viewer${ver} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_OUTPUT_DIR})
endforeach()

# page.js and page.html come from the host build, with the viewer's tables
# filled in (tools/docweb/page_script.cpp).
foreach(file page.css icon.svg)
  configure_file(${WEB_DIR}/${file} ${WEB_OUTPUT_DIR}/${file} COPYONLY)
endforeach()
