# `cmake --install` of a web build: the whole page, every file of host/web/page/ and the
# WebAssembly with its loader and the MQTT client with its licence, as the build made them, in
# share/chartrec/web/ and nothing else.
# cmake -DBUILD=<web build folder> -DSOURCE=<source tree> -P page_install.cmake
set(prefix ${BUILD}/page-install-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install ${BUILD} failed")
endif()
file(GLOB page RELATIVE ${SOURCE}/host/web/page ${SOURCE}/host/web/page/*)
list(APPEND page chartrec.js chartrec.wasm mqtt.min.js mqtt.LICENSE.md)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS page)
    list(REMOVE_ITEM installed share/chartrec/web/${file})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILD}/${file}
                            ${prefix}/share/chartrec/web/${file} RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "share/chartrec/web/${file} is not the page's ${file}")
    endif()
endforeach()
file(REMOVE_RECURSE ${prefix})
if(installed)
    message(FATAL_ERROR "installed beside the page: ${installed}")
endif()
