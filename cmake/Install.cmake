# What `cmake --install` puts under its prefix, as a Debian program has it: the programs, their
# man pages and shell completion made from the built programs and the docs, the desktop entry
# and its icon, the station's systemd units, and the documentation.

install(TARGETS varn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS chartrec chartrec-headless RUNTIME DESTINATION ${CHARTREC_MODULE_DIR})

# The man pages: the programs' own --help through help2man, with the keys, hotkeys, inputs and
# installed files taken from the docs, so that neither can drift from the page.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
    message(FATAL_ERROR "help2man makes the man pages: scripts/setup.sh installs it")
endif()
set(man_sections
    "--section=KEYS=${CMAKE_SOURCE_DIR}/README.md#The module's keys"
    "--section=HOTKEYS=${CMAKE_SOURCE_DIR}/README.md#Hotkeys"
    "--section=INPUTS=${CMAKE_SOURCE_DIR}/docs/running.md#Inputs"
    "--section=FILES=${CMAKE_SOURCE_DIR}/docs/install.md#Files")
set(man_sources ${CMAKE_SOURCE_DIR}/cmake/man_page.py ${CMAKE_SOURCE_DIR}/README.md
    ${CMAKE_SOURCE_DIR}/docs/running.md ${CMAKE_SOURCE_DIR}/docs/install.md)
set(man_folder ${CMAKE_BINARY_DIR}/man)
set(see_docs "README.md and docs/ in share/doc/chartrec/ under the prefix installed to")
set(by_hand "Starting chartrec by hand")
add_custom_command(OUTPUT ${man_folder}/varn.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_folder}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/man_page.py $<TARGET_FILE:varn>
            ${man_folder}/varn.1.gz --name "start the chart recorder module on its emulated PC"
            ${man_sections}
            "--see-also=chartrec(1); ${see_docs}"
    DEPENDS varn ${man_sources} COMMENT "Making the man page of varn" VERBATIM)
add_custom_command(OUTPUT ${man_folder}/chartrec.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_folder}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/man_page.py $<TARGET_FILE:chartrec>
            ${man_folder}/chartrec.1.gz --name "the chart recorder module on its emulated PC"
            "--section=STARTED BY HAND=${CMAKE_SOURCE_DIR}/docs/running.md#${by_hand}"
            ${man_sections}
            "--see-also=varn(1); ${see_docs}"
    DEPENDS chartrec ${man_sources} COMMENT "Making the man page of chartrec" VERBATIM)

# The shell completion, printed by a program built with the option table.
add_executable(varn_completion launcher/completion_main.cpp)
target_link_libraries(varn_completion PRIVATE chartrec_launcher chartrec_warnings)
set(completion_folder ${CMAKE_BINARY_DIR}/completion)
add_custom_command(OUTPUT ${completion_folder}/varn ${completion_folder}/_varn
    COMMAND ${CMAKE_COMMAND} -E make_directory ${completion_folder}
    COMMAND varn_completion bash > ${completion_folder}/varn
    COMMAND varn_completion zsh > ${completion_folder}/_varn
    DEPENDS varn_completion COMMENT "Making varn's shell completion")

# The icon at the sizes desktops look for, drawn from the one picture.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert draws the icon's sizes: scripts/setup.sh installs it")
endif()
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_source ${CMAKE_SOURCE_DIR}/packaging/chartrec.svg)
foreach(size IN LISTS icon_sizes)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/chartrec.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} ${icon_source} --output ${icon}
        DEPENDS ${icon_source} VERBATIM)
    list(APPEND icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_target(chartrec_install_files ALL
    DEPENDS ${man_folder}/varn.1.gz ${man_folder}/chartrec.1.gz ${completion_folder}/varn
            ${completion_folder}/_varn ${icons})

install(FILES ${man_folder}/varn.1.gz ${man_folder}/chartrec.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${completion_folder}/varn
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${completion_folder}/_varn
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/chartrec.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The station's units name varn where this install puts it: written at install time, when the
# prefix given to `cmake --install` is known, and straight to their place (the build folder may
# not be the installing user's to write to).
set(unit_source ${CMAKE_SOURCE_DIR}/packaging/chartrec-station.service.in)
install(CODE "
    file(READ ${unit_source} unit)
    set(units \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
    set(VARN \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/varn\")
    foreach(station \"chartrec-station;station;/etc/chartrec/station.conf;chartrec/station\"
                    \"chartrec-station@;station %i;/etc/chartrec/stations/%i.conf;chartrec/stations/%i\")
        list(GET station 0 name)
        list(GET station 1 STATION_NAME)
        list(GET station 2 STATION_CONF)
        list(GET station 3 STATION_STATE)
        string(CONFIGURE \"\${unit}\" made @ONLY)
        message(STATUS \"Installing: \$ENV{DESTDIR}\${units}/\${name}.service\")
        file(WRITE \"\$ENV{DESTDIR}\${units}/\${name}.service\" \"\${made}\")
        file(CHMOD \"\$ENV{DESTDIR}\${units}/\${name}.service\"
             PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${units}/\${name}.service\")
    endforeach()")

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, once the project has one, where Debian's tools look for it.
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
endif()
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES packaging/station.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The README shows the icon from here.
install(FILES packaging/chartrec.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/packaging)
