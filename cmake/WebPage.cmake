# The page: the recorder built to WebAssembly with emscripten, and the files served beside it.
# build/<preset>/ then holds index.html, page.js, turns.js, runCalls.js, microphone.js, roll.js,
# touchKeys.js, settings.js, logs.js, rollPages.js, zip.js, page.css, chartrec.js and
# chartrec.wasm: any static file server can serve that folder as it is.

chartrec_layer(chartrec_host_web SOURCES ${host_web_rules}
    host/web/EndedRun.cpp host/web/WebFrontEnd.cpp host/web/WebLog.cpp host/web/WebRoll.cpp
    host/web/WebRollPages.cpp host/web/WebRun.cpp
    LINKS chartrec_host chartrec_config)

add_executable(chartrec_page host/web/web_main.cpp)
target_link_libraries(chartrec_page PRIVATE chartrec_host_web chartrec_warnings)
set_target_properties(chartrec_page PROPERTIES OUTPUT_NAME chartrec SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(chartrec_page PRIVATE
    # The module's cycle never returns: the run gives the browser its turn from inside it, and
    # ASYNCIFY keeps its stack meanwhile.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    # The page calls these directly (page.js: callRun), never through ccall.
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_chartrec_page_key,_chartrec_page_request,_chartrec_page_mark,\
_chartrec_page_wheel,_chartrec_page_drag,_chartrec_page_roll_describe,_chartrec_page_roll_download,\
_chartrec_page_log_save,_chartrec_page_log_fault,_chartrec_page_roll_pages")

set(page_files index.html page.js turns.js runCalls.js microphone.js roll.js touchKeys.js settings.js
    logs.js rollPages.js zip.js
    page.css)
foreach(file IN LISTS page_files)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/web/page/${file}
                ${CMAKE_BINARY_DIR}/${file}
        DEPENDS ${CMAKE_SOURCE_DIR}/host/web/page/${file} VERBATIM)
    list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(chartrec_page_files ALL DEPENDS ${page_outputs})
add_dependencies(chartrec_page chartrec_page_files)

# `cmake --install build/web --prefix PREFIX` puts the page where it can be served from.
install(FILES ${page_outputs} ${CMAKE_BINARY_DIR}/chartrec.js ${CMAKE_BINARY_DIR}/chartrec.wasm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/chartrec/web)
