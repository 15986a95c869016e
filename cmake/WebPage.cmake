# The page: the recorder built to WebAssembly with emscripten, and the files served beside it.
# build/<preset>/ then holds index.html, page.js, turns.js, runCalls.js, microphone.js, roll.js,
# touchKeys.js, settings.js, logs.js, rollPages.js, zip.js, downloads.js, station.js, page.css,
# chartrec.js, chartrec.wasm, and the MQTT client mqtt.min.js with its licence, mqtt.LICENSE.md:
# any static file server can serve that folder as it is.

chartrec_layer(chartrec_host_web SOURCES ${host_web_rules}
    host/web/EndedRun.cpp host/web/WebFrontEnd.cpp host/web/WebLog.cpp host/web/WebRoll.cpp
    host/web/PageStation.cpp host/web/WebRollPages.cpp host/web/WebRun.cpp
    LINKS chartrec_host chartrec_config)

# The functions that may be on the stack when the run gives the browser its turn (emscripten's
# names, `*` any text), from main down to the waits: only these are instrumented by ASYNCIFY, so
# that the module's cycle and the host's calls off that path run at full speed. The virtual calls
# hide the path from ASYNCIFY's own analysis: the module's key poll reaches the host's
# beforeKeyPoll (its front end's turns, and a station's next second waited for there, as varn's
# mqtt:// input waits), waitForKey and pause. A conversion never waits, so that the card's port
# and the host's conversion stay off the list. A wait reached through any other function stops
# the page at once (asyncify-asserts: "unreachable" in the page's errors), and the page's browser
# tests fail.
set(page_yields
    main
    dynCall_* # the calls made through JavaScript's invoke_, inside C++'s try blocks
    runModuleFor*
    RunSetup::run*
    runRecorder*
    reportError*
    Keyboard::waitKey*
    RecorderHost::beforeKeyPoll*
    RecorderHost::pollDue*
    RecorderHost::waitForInput*
    RecorderHost::waitForKey*
    RecorderHost::pause*
    *PageStationInput::waitForFirstSecond*
    openPageStation*
    LiveLoop::serviceUntil*
    WebFrontEnd::pollEvents*
    WebFrontEnd::waitEvents*
    showEndedRun*)
list(JOIN page_yields "\n" page_yields_lines)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/page-yields.txt CONTENT "${page_yields_lines}\n" @ONLY)
add_executable(chartrec_page host/web/web_main.cpp)
target_link_libraries(chartrec_page PRIVATE chartrec_host_web chartrec_warnings)
set_property(TARGET chartrec_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/page-yields.txt)
set_target_properties(chartrec_page PROPERTIES OUTPUT_NAME chartrec SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(chartrec_page PRIVATE
    # The module's cycle never returns: the run gives the browser its turn from inside it, and
    # ASYNCIFY keeps its stack meanwhile (of page_yields alone).
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sASYNCIFY_ONLY=@${CMAKE_BINARY_DIR}/page-yields.txt
    -sBINARYEN_EXTRA_PASSES=--pass-arg=asyncify-asserts
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    # The page calls these directly (page.js: callRun), never through ccall.
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_chartrec_page_key,_chartrec_page_request,_chartrec_page_mark,\
_chartrec_page_wheel,_chartrec_page_drag,_chartrec_page_roll_describe,_chartrec_page_roll_download,\
_chartrec_page_log_save,_chartrec_page_log_fault,_chartrec_page_roll_pages")

set(page_files index.html page.js turns.js runCalls.js microphone.js roll.js touchKeys.js settings.js
    logs.js rollPages.js zip.js downloads.js station.js
    page.css)
foreach(file IN LISTS page_files)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/web/page/${file}
                ${CMAKE_BINARY_DIR}/${file}
        DEPENDS ${CMAKE_SOURCE_DIR}/host/web/page/${file} VERBATIM)
    list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
# The page's MQTT client, for a station watched through a broker's WebSocket listener: MQTT.js's
# browser bundle as npm ships it (tests/web/package.json pins it; scripts/setup.sh web installs
# it), self-contained, with its MIT licence beside it.
set(mqtt_client ${CMAKE_SOURCE_DIR}/tests/web/node_modules/mqtt)
if(NOT EXISTS ${mqtt_client}/dist/mqtt.min.js)
    message(FATAL_ERROR "The page's MQTT client is not in ${mqtt_client}: run scripts/setup.sh web")
endif()
foreach(pair "dist/mqtt.min.js:mqtt.min.js" "LICENSE.md:mqtt.LICENSE.md")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${to}
        COMMAND ${CMAKE_COMMAND} -E copy ${mqtt_client}/${from} ${CMAKE_BINARY_DIR}/${to}
        DEPENDS ${mqtt_client}/${from} VERBATIM)
    list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${to})
endforeach()
add_custom_target(chartrec_page_files ALL DEPENDS ${page_outputs})
add_dependencies(chartrec_page chartrec_page_files)

# `cmake --install build/web --prefix PREFIX` puts the page where it can be served from.
install(FILES ${page_outputs} ${CMAKE_BINARY_DIR}/chartrec.js ${CMAKE_BINARY_DIR}/chartrec.wasm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/chartrec/web)
