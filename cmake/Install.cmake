# The installed layout (`cmake --install`, and the Debian package CPack
# builds from it):
#   <prefix>/bin            the main program Zelqo3
#   <prefix>/lib/zelqo      the companion programs it starts (ClusterRelay,
#                           Reload, Calculator, ...), kept off the PATH so
#                           their plain names meet no other package's
#   <prefix>/lib/zelqo/Contests  the contest plug-ins
#   <prefix>/share/zelqo    the program folder: the shipped data, read only,
#                           with links to the programs and plug-ins; the
#                           programs find it from their own folder and keep
#                           what they write in ~/.local/share/Zelqo
#   <prefix>/share/...      desktop entry, icon, log MIME type, AppStream data
# Only what the build tree's program folder holds is installed: no tests,
# benchmarks, fuzzers or build-time generators.

set(ZELQO_INSTALL_COMPANION_DIR "lib/zelqo")
set(ZELQO_INSTALL_PLUGIN_DIR "lib/zelqo/Contests")
set(ZELQO_INSTALL_DATA_DIR "share/zelqo")
set(ZELQO_DESKTOP_ID "org.zelqo.Zelqo")
set(desktop_files "${PROJECT_SOURCE_DIR}/data/desktop")

# The programs: every executable that lands in the build's program folder.
zelqo_program_targets(program_targets)
set(installed_programs "")
foreach(target IN LISTS program_targets)
  get_target_property(type ${target} TYPE)
  get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(type STREQUAL "EXECUTABLE" AND output STREQUAL ZELQO_PROGRAM_DIR)
    list(APPEND installed_programs ${target})
  endif()
endforeach()
install(TARGETS Zelqo3 RUNTIME DESTINATION bin)
set(companion_programs ${installed_programs})
list(REMOVE_ITEM companion_programs Zelqo3)
install(TARGETS ${companion_programs} RUNTIME DESTINATION "${ZELQO_INSTALL_COMPANION_DIR}")
install(TARGETS ${ZELQO_CONTEST_PLUGINS} LIBRARY DESTINATION "${ZELQO_INSTALL_PLUGIN_DIR}")

# The shipped data is the clean copy the build keeps apart (never written by
# a run). The programs look for their companions (ClusterRelay, Reload, ...)
# and the plug-ins' Contests/ in the program folder, as in the build tree:
# there they are links to bin/, lib/zelqo/ and the plug-in folder.
install(DIRECTORY "${ZELQO_SHIPPED_DIR}/" DESTINATION "${ZELQO_INSTALL_DATA_DIR}")
set(program_links "Zelqo3=../../bin/Zelqo3")
foreach(target IN LISTS companion_programs)
  list(APPEND program_links
       "$<TARGET_FILE_NAME:${target}>=../../${ZELQO_INSTALL_COMPANION_DIR}/$<TARGET_FILE_NAME:${target}>")
endforeach()
list(APPEND program_links "Contests=../../${ZELQO_INSTALL_PLUGIN_DIR}")
install(CODE "
  foreach(link IN ITEMS ${program_links})
    string(REPLACE \"=\" \";\" parts \"\${link}\")
    list(GET parts 0 name)
    list(GET parts 1 target)
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZELQO_INSTALL_DATA_DIR}/\${name}\")
    file(REMOVE \"\${path}\")
    file(CREATE_LINK \"\${target}\" \"\${path}\" SYMBOLIC)
    message(STATUS \"Installing: \${path} -> \${target}\")
  endforeach()")

install(FILES "${desktop_files}/${ZELQO_DESKTOP_ID}.desktop" DESTINATION share/applications)
install(FILES "${desktop_files}/${ZELQO_DESKTOP_ID}.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${desktop_files}/${ZELQO_DESKTOP_ID}.mime.xml" DESTINATION share/mime/packages
        RENAME "${ZELQO_DESKTOP_ID}.xml")
install(FILES "${desktop_files}/${ZELQO_DESKTOP_ID}.metainfo.xml" DESTINATION share/metainfo)

# Where the shipped data comes from, and under which licences.
install(FILES "${desktop_files}/copyright" DESTINATION share/doc/zelqo)
install(FILES "${PROJECT_SOURCE_DIR}/data/flags.LICENSE"
              "${PROJECT_SOURCE_DIR}/data/CountryData/DxccIota.LICENSE"
        DESTINATION share/doc/zelqo)
install(FILES "${PROJECT_SOURCE_DIR}/data/Rigs/LICENSE" DESTINATION share/doc/zelqo RENAME Rigs.LICENSE)
install(FILES "${PROJECT_SOURCE_DIR}/data/Maps/README" DESTINATION share/doc/zelqo RENAME Maps.README)

# `make package`: one Debian package of everything above, under /usr. Its
# library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zelqo")
set(CPACK_PACKAGE_VENDOR "Zelqo")
# Who answers for the package: set it when building one for others.
set(ZELQO_PACKAGE_MAINTAINER "Zelqo developers <zelqo@example.org>" CACHE STRING "The Debian package's Maintainer")
set(CPACK_PACKAGE_CONTACT "${ZELQO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "station logbook for amateur-radio operators")
set(CPACK_PACKAGE_DESCRIPTION
    "Zelqo keeps logs of amateur-radio contacts (QSOs) in database files and runs
the station around them: up to two radios, a keyer and a rotator, DX-cluster
spots on band maps, contests through rule plug-ins, links to decoder
programs, online QSL services and callbooks, awards, and ADIF, Cabrillo, EDI,
text and spreadsheet exchange.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "hamradio")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The own CAT engine needs nothing more; rigctld and the desktop's MIME
# database are used where present.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhamlib-utils, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
