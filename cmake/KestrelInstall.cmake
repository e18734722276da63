# What `cmake --install` and the Debian packages hold, by component:
#   library      libkestrel32.so.0 (the runtime)
#   library_qt   libkestrel32-qt.so, the certificate window (Qt); without it the library stays headless
#   development  libkestrel32.so, kestrel32.h, kestrel32.pc, the CMake package
#   programs     kestrel and gnre-sim, their man pages, kestrel's bash completion
#   editors      marimba, tessera and quillon, their desktop entries, icons and the GNRE file types
#   (each package also gets LICENSE as its copyright file and CHANGELOG.md: KestrelPackaging.cmake)
# Every install rule of a program is OPTIONAL, so a tree where only some targets were built
# installs what is there (cmake --install build --component library).

# kestrel_add_man_page(TARGET SUMMARY): TARGET.1 made from --help and --version by help2man, in
# UTF-8 and with Portuguese headings (scripts/portuguese_man_page.cmake).
function(kestrel_add_man_page target summary)
  find_program(KESTREL_HELP2MAN help2man)
  if(NOT KESTREL_HELP2MAN)
    message(STATUS "help2man not found: no man page for ${target}")
    return()
  endif()
  set(page "${CMAKE_CURRENT_BINARY_DIR}/${target}.1")
  # Compressed, as Debian keeps man pages.
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8
            "${KESTREL_HELP2MAN}" --no-info --locale=C.UTF-8 --section=1 "--name=${summary}"
            "--output=${page}" "$<TARGET_FILE:${target}>"
    COMMAND "${CMAKE_COMMAND}" "-DPAGE=${page}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/portuguese_man_page.cmake"
    COMMAND gzip -n -9 -f "${page}"
    DEPENDS ${target} "${PROJECT_SOURCE_DIR}/cmake/scripts/portuguese_man_page.cmake"
    COMMENT "Man page ${target}.1"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT programs OPTIONAL)
endfunction()

# kestrel_install_desktop_entry(EDITOR): the menu entry and the icon of an editor.
function(kestrel_install_desktop_entry editor)
  set(data "${PROJECT_SOURCE_DIR}/editor-common/desktop")
  install(FILES "${data}/${editor}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
    COMPONENT editors)
  install(FILES "${data}/icons/${editor}.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    COMPONENT editors)
endfunction()
